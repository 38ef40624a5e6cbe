/*
 * Shows the diagnostic text inside a menu item and replaces it with a confirmation after a click.
 * The constructor builds the text once to fix the component's size; each paint builds it again, so
 * the loads are current, and draws it on a Skia canvas. A click sets the flag that draw uses to
 * choose between the two pictures.
 */
#include "ui/editor/diagnostics/TKQDiagnosticTextCaches.h"

#include "ui/render/drawSkiaIntoGraphics.h"
#include "ui/sk/SkPaint.h"
#include "ui/text/TKQParagraph.h"

#include <algorithm>

namespace
{
uint32_t withAlpha(uint32_t argb, uint32_t alpha)
{
    // Replaces the alpha byte: 0xff112233 with 0x26 gives 0x26112233, about 15% opaque.
    return (argb & 0x00ffffffu) | (alpha << 24);
}
} // namespace

TKQDiagnosticTextCaches::TKQDiagnosticTextCaches(TKQDiagnostic::Info infoToShow,
                                                 const std::shared_ptr<juce::TKQCPUUsage>& dsp,
                                                 const std::shared_ptr<juce::TKQCPUUsage>& gpu,
                                                 std::function<void()> copy)
    : info(std::move(infoToShow)), dspUsage(dsp), gpuUsage(gpu), onCopy(std::move(copy))
{
    runs = TKQDiagnostic::buildInfoText(info, dsp, gpu, true);

    std::vector<TKQParagraph> paragraphs;
    buildParagraphsFromRuns(runs, paragraphs, 0);
    float width = 0.0f;
    float height = 0.0f;
    for (auto& paragraph : paragraphs)
    {
        // The 8 pixel gap goes between paragraphs only, matching the step in drawText: two of
        // height 20 make 48.
        if (height != 0.0f)
            height += 8.0f;
        // Wide enough that ordinary rows stay unwrapped, so the longest line gives the natural
        // width.
        paragraph.layout(1000.0f);
        width = std::max(width, paragraph.laidOut()->getLongestLine());
        height += paragraph.laidOut()->getHeight();
    }
    contentWidth = width + 20.0f;
    contentHeight = height;
    // The extra 4 pixels make up for the shift of the origin in drawText.
    setSize(static_cast<int>(contentWidth) + 4, static_cast<int>(contentHeight) + 4);
}

void TKQDiagnosticTextCaches::mouseDown(const juce::MouseEvent& event)
{
    // onCopy must hold a function, since calling an empty std::function throws.
    onCopy();
    copied = true;
    repaint();
    // The click is passed on in the parent's coordinates, so the enclosing item gets it too.
    if (auto* parent = getParentComponent())
        parent->mouseDown(event.getEventRelativeTo(parent));
}

void TKQDiagnosticTextCaches::paint(juce::Graphics& g)
{
    // The records are held weakly; once one is gone, lock gives null and its load reads
    // "Loading...".
    runs = TKQDiagnostic::buildInfoText(info, dspUsage.lock(), gpuUsage.lock(), true);
    drawSkiaIntoGraphics(
        g, [this](SkCanvas* canvas) { draw(canvas); }, getLocalBounds().toFloat());
}

void TKQDiagnosticTextCaches::draw(SkCanvas* canvas)
{
    const auto textColour = findColour(juce::PopupMenu::textColourId, false).getARGB();
    if (copied)
        drawConfirmation(canvas, getWidth(), getHeight(), textColour,
                         findColour(juce::PopupMenu::backgroundColourId, false).getARGB());
    else
        drawText(canvas, getWidth(), textColour);
}

void TKQDiagnosticTextCaches::drawConfirmation(SkCanvas* canvas, int w, int h, uint32_t textColour,
                                               uint32_t background)
{
    SkPaint fill;
    fill.setAntiAlias(true);
    fill.setColor(withAlpha(background, 0xe6));
    canvas->drawRect(SkRect::MakeWH(static_cast<float>(w), static_cast<float>(h)), fill);

    TKQParagraph confirmation;
    confirmation.reset(false);
    confirmation.addText("Diagnostics copied to clipboard", TKQTextStyle(TKQFontKind::textItalic, textColour, TKQTextAlign::centre, 0xff111111, 0, 18));
    confirmation.layout(static_cast<float>(w - 20));
    confirmation.draw(canvas, TKQTextAlign::centre, 1, { 0, 0 }, { static_cast<float>(w), static_cast<float>(h) });
}

void TKQDiagnosticTextCaches::drawText(SkCanvas* canvas, int w, uint32_t textColour)
{
    std::vector<TKQParagraph> paragraphs;
    buildParagraphsFromRuns(runs, paragraphs, textColour);
    // front() below needs at least one paragraph.
    if (paragraphs.empty())
        return;
    for (auto& paragraph : paragraphs)
        paragraph.layout(contentWidth);

    SkPaint rule;
    rule.setAntiAlias(true);
    rule.setStyle(SkPaint::kStroke_Style);
    rule.setStrokeWidth(1.0f);
    rule.setColor(withAlpha(textColour, 0x26));

    canvas->save();
    canvas->translate(4.0f, 4.0f);
    const float right = static_cast<float>(w - 4);
    // y is the bottom of the last paragraph drawn. With heights 20 and 30 the rule lies at 24, the
    // second paragraph runs from 28 to 58, and y becomes 58.
    float y = paragraphs.front().laidOut()->getHeight();
    paragraphs.front().draw(canvas, TKQTextAlign::centre, 1, { 0, 0 }, { right, y });
    for (size_t i = 1; i < paragraphs.size(); ++i)
    {
        const float height = paragraphs[i].laidOut()->getHeight();
        canvas->drawLine(0, y + 4, static_cast<float>(w - 8), y + 4, rule);
        paragraphs[i].draw(canvas, TKQTextAlign::centre, 1, { 0, y + 8 }, { right, y + 8 + height });
        y += 8 + height;
    }
    canvas->restore();
}

void restartLoadMeasurement(juce::TKQCPUUsage* dsp, juce::TKQCPUUsage* gpu)
{
    for (auto* usage : { dsp, gpu })
        if (usage != nullptr)
        {
            usage->enabled.exchange(true);
            // -1 marks "no reading yet" for dspLoadText and gpuLoadText.
            usage->mean.exchange(-1.0f);
        }
}
