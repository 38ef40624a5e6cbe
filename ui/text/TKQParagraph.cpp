#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQFontCollection.h"
#include "ui/text/TKQFontKinds.h"

#include "ui/sk/SkCanvas.h"

using namespace skia::textlayout;

TKQParagraph::TKQParagraph(const TKQParagraph& other)
    : paragraphBuilder(other.paragraphBuilder ? std::make_unique<ParagraphBuilder>(*other.paragraphBuilder) : nullptr),
      alignment(other.alignment), empty(other.empty), drawOffset(other.drawOffset)
{
}

void TKQParagraph::reset(bool withEllipsis)
{
    width = QVNChecked<float>();
    alignment = TKQTextAlign::centre;
    empty = true;
    ParagraphStyle style;
    if (withEllipsis)
        style.setEllipsis(u"\u2026");
    paragraphBuilder = ParagraphBuilder::make(style, sharedFontCollection());
    paragraph.reset();
}

void TKQParagraph::addText(const std::string& utf8, const TKQTextStyle& style)
{
    if (!paragraphBuilder)
        return;
    TextStyle textStyle;
    textStyle.setFontFamilies({ fontFamilyName(style.fontKind) });
    textStyle.setColor(style.colour);
    textStyle.setFontSize(style.size);
    textStyle.addFontFeature(SkString("tnum"), 1);
    alignment = style.alignment;
    paragraphBuilder->pushStyle(textStyle);
    paragraphBuilder->addText(utf8.data(), utf8.size());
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
    const float x = horizontal == TKQTextAlign::left    ? topLeft.fX
                    : horizontal == TKQTextAlign::right ? bottomRight.fX - laidOutWidth
                                                        : topLeft.fX + (bottomRight.fX - topLeft.fX - laidOutWidth) * 0.5f;
    const float height = paragraph->getHeight();
    const float y = vertical == 0   ? topLeft.fY
                    : vertical == 2 ? bottomRight.fY - height
                                    : topLeft.fY + (bottomRight.fY - topLeft.fY - height) * 0.5f;
    paragraph->paint(canvas, x + drawOffset.fX, y + drawOffset.fY);
}

const std::string& TKQParagraph::text() const
{
    static const std::string none;
    return paragraphBuilder ? paragraphBuilder->text() : none;
}
