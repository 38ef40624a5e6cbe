/*
 * Wraps a Skia paragraph and its builder. A reset starts a new builder, addText appends styled
 * runs, layout builds and measures at a width, and draw places the result in a box; calls have to
 * come in that order. The width is remembered so that a repeated layout costs nothing, and adding
 * text clears it. partBetween makes a separate paragraph from a horizontal slice of one that is
 * laid out.
 */
#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQFontCollection.h"
#include "ui/text/TKQFontKinds.h"
#include "ui/text/TKQTextCharacters.h"

#include "ui/sk/SkCanvas.h"

using namespace skia::textlayout;

// The laid-out paragraph and its width are not copied, so a copy draws nothing until layout is
// called on it.
TKQParagraph::TKQParagraph(const TKQParagraph& other)
    : paragraphBuilder(other.paragraphBuilder ? std::make_unique<ParagraphBuilder>(*other.paragraphBuilder) : nullptr),
      alignment(other.alignment), empty(other.empty), drawOffset(other.drawOffset), paragraphStyle(other.paragraphStyle)
{
}

namespace
{
ParagraphStyle styleOf(bool withEllipsis)
{
    ParagraphStyle style;
    if (withEllipsis)
        style.setEllipsis(u"\u2026");
    return style;
}
} // namespace

void TKQParagraph::reset(bool withEllipsis) { startOver(styleOf(withEllipsis)); }

void TKQParagraph::reset(bool withEllipsis, const TKQTextStyle& lineStyle, float inkTop, float inkBottom)
{
    StrutStyle strut;
    strut.setFontFamilies({ fontFamilyName(lineStyle.fontKind) });
    strut.setFontSize(lineStyle.size);
    // Enabling and forcing the strut makes line height follow lineStyle's font and size, whatever
    // glyphs the text brings in.
    strut.setStrutEnabled(true);
    strut.setForceStrutHeight(true);
    strut.setInkBox(inkTop, inkBottom);
    ParagraphStyle style = styleOf(withEllipsis);
    style.setStrutStyle(strut);
    startOver(style);
}

void TKQParagraph::setRightToLeft(bool rightToLeft)
{
    // Keeps the style of the last reset, strut and ellipsis included, but drops any text already
    // added, so it belongs between reset and addText.
    ParagraphStyle style = paragraphStyle;
    style.setTextDirection(rightToLeft ? TextDirection::kRtl : TextDirection::kLtr);
    startOver(style);
}

void TKQParagraph::startOver(const ParagraphStyle& style)
{
    paragraphStyle = style;
    // Without clearing the width, a layout at the same width as before would be skipped and the
    // new text never built.
    width = QVNChecked<float>();
    alignment = TKQTextAlign::centre;
    empty = true;
    paragraphBuilder = ParagraphBuilder::make(style, sharedFontCollection());
    paragraph.reset();
}

void TKQParagraph::addText(const std::string& utf8, const TKQTextStyle& style)
{
    // Before the first reset there is no builder, and text is silently dropped.
    if (!paragraphBuilder)
        return;
    TextStyle textStyle;
    textStyle.setFontFamilies({ fontFamilyName(style.fontKind) });
    textStyle.setColor(style.colour);
    textStyle.setFontSize(style.size);
    // Tabular figures give digits equal widths, so a changing number does not shift its
    // neighbours.
    textStyle.addFontFeature(SkString("tnum"), 1);
    // Alignment applies to the whole paragraph, so the last run added decides it.
    alignment = style.alignment;
    paragraphBuilder->pushStyle(textStyle);
    // The builder holds this drawn form, not the caller's string, so text() and byte offsets refer
    // to it.
    const std::string shown = TKQTextCharacters::drawn(utf8);
    paragraphBuilder->addText(shown.data(), shown.size());
    paragraphBuilder->pop();
    width = QVNChecked<float>();
    empty = false;
}

void TKQParagraph::layout(float newWidth)
{
    if (empty || (width.isValid() && width.value() == newWidth))
        return;
    width = newWidth;
    paragraph = paragraphBuilder->Build();
    // Alignment is set between Build and layout because layout is what positions the lines.
    paragraph->updateTextAlign(alignment == TKQTextAlign::left    ? TextAlign::kLeft
                               : alignment == TKQTextAlign::right ? TextAlign::kRight
                                                                  : TextAlign::kCenter);
    paragraph->layout(newWidth);
}

void TKQParagraph::draw(SkCanvas* canvas, TKQTextAlign horizontal, int32_t vertical, SkPoint topLeft,
                        SkPoint bottomRight) const
{
    if (!paragraph || empty)
        return;
    const float laidOutWidth = width.value();
    // Places the laid-out width, not the ink, in the box: a width of 60 centred between 10 and 110
    // starts at 30.
    const float x = horizontal == TKQTextAlign::left    ? topLeft.fX
                    : horizontal == TKQTextAlign::right ? bottomRight.fX - laidOutWidth
                                                        : topLeft.fX + (bottomRight.fX - topLeft.fX - laidOutWidth) * 0.5f;
    const float height = paragraph->getHeight();
    // 0 is top and 2 is bottom; any other value centres.
    const float y = vertical == 0   ? topLeft.fY
                    : vertical == 2 ? bottomRight.fY - height
                                    : topLeft.fY + (bottomRight.fY - topLeft.fY - height) * 0.5f;
    paragraph->paint(canvas, x + drawOffset.fX, y + drawOffset.fY);
}

std::shared_ptr<TKQParagraph> TKQParagraph::partBetween(float left, float right) const
{
    // Copying first carries over alignment, style and offset. If nothing has been laid out, the
    // result is a full copy still waiting for layout.
    auto part = std::make_shared<TKQParagraph>(*this);
    if (!paragraph || !paragraphBuilder)
        return part;
    part->paragraph = paragraph->partBetween(left, right);
    // With the width already set, layout at that width returns early and keeps the slice instead
    // of rebuilding it.
    part->width = width;
    // Code points of the drawn range to UTF-8 offsets of the builder's text, which is the paragraph's.
    const SkRange<size_t> drawn = part->paragraph->getDrawnRange();
    const std::string& whole = paragraphBuilder->text();
    // Both start at the size, because a range that ends with the text has no code point there to
    // match.
    size_t codePoint = 0, begin = whole.size(), end = whole.size();
    // In "aéb", with bytes 0, 1 to 2 and 3, the drawn range 1 to 2 gives begin 1 and end 3.
    for (size_t i = 0; i < whole.size(); ++i)
        if ((uint8_t(whole[i]) & 0xc0) != 0x80)
        {
            if (codePoint == drawn.start)
                begin = i;
            if (codePoint == drawn.end)
            {
                end = i;
                break;
            }
            ++codePoint;
        }
    // The part gets a builder of its own text only, so a later layout at another width rebuilds
    // just the slice.
    part->paragraphBuilder = std::make_unique<ParagraphBuilder>(paragraphBuilder->part(begin, end));
    return part;
}

const std::string& TKQParagraph::text() const
{
    // Static because the function returns a reference, which must stay valid when there is no
    // builder.
    static const std::string none;
    return paragraphBuilder ? paragraphBuilder->text() : none;
}
