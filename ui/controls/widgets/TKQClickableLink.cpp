/*
 * Draws a centred, underlined text and opens its URL on a press. setLink stores the text and then
 * a dirty flag on the message thread; paint takes the flag, shapes the text if it was set and
 * keeps the result for later frames. The URL stays on the message thread, where mouseDown reads
 * it.
 */
#include "ui/controls/widgets/TKQClickableLink.h"

#include "ui/controls/widgets/TKQOpenInBrowser.h"
#include "ui/sk/SkPaint.h"

TKQClickableLink::TKQClickableLink()
{
    painter = std::make_shared<Painter>();
    painter->scaffold = scaffold.get();
    setPainter(painter);
}

void TKQClickableLink::setLink(const std::string& text, const juce::String& urlText)
{
    url = juce::URL(urlText);
    painter->text.store(std::make_shared<const std::string>(text));
    // Set after the text is stored, so a paint that sees the flag also finds the new text.
    painter->textDirty = true;
    scaffold->markPaintDirty();
}

void TKQClickableLink::mouseMove(const juce::MouseEvent&) { setMouseCursor(juce::MouseCursor::PointingHandCursor); }

void TKQClickableLink::mouseDown(const juce::MouseEvent&)
{
    if (url.toString(true).isNotEmpty())
        openInBrowser(url);
}

void TKQClickableLink::Painter::paint(SkCanvas* canvas)
{
    // The flag first: a text stored after this load sets it again for the next frame.
    const bool dirty = textDirty.exchange(false);
    const std::shared_ptr<const std::string> shown = text.load();
    if (dirty && shown)
        shapedText.shape(*shown, TKQTextStyle(TKQFontKind::textBold, 0xffffffff, TKQTextAlign::centre, 0xff111111, 0, 20.0f), { 0.0f, 0.0f });
    if (!shapedText.blob || scaffold == nullptr)
        return;
    const float w = float(scaffold->bounds.getWidth()), h = float(scaffold->bounds.getHeight());
    const auto [l, t, r, b] = shapedText.bounds;
    // Moves the middle of the bounds to w / 2: l = 2, r = 42, w = 100 gives 28, so the text spans
    // 30 to 70.
    const float dx = w * 0.5f - l - (r - l) * 0.5f;
    const float dy = h * 0.5f - t - (b - t) * 0.5f - 2.0f;

    SkPaint underline;
    underline.setAntiAlias(true);
    underline.setStyle(SkPaint::kStroke_Style);
    underline.setStrokeWidth(2.0f);
    underline.setColor(0x55ffffff);
    canvas->drawLine(l + dx, b + dy + 3.0f, r + dx, b + dy + 3.0f, underline);
    shapedText.draw(canvas, { dx, dy }, {}, {});
}
