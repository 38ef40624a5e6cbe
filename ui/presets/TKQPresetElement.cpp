/*
 * Shows one preset as a row and hands its mouse events to the section. The message thread keeps
 * the record, list index and text layout, and passes the painter what it draws through atomics, so
 * the render thread never reads the component's own copies. New text goes through publish, whether
 * it was made here, adopted from an earlier row or given by show. The layout's width doubles as a
 * validity mark: resized sets it to 0 when the size no longer fits, and heightForWidth then makes
 * a new layout.
 */
#include "ui/presets/TKQPresetElement.h"

#include "ui/presets/TKQPresetLookups.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/sk/SkPaint.h"
#include "ui/text/TKQShapedText.h"

namespace
{
constexpr uint32_t outline = 0xff111111;
const char* const starGlyph = "\xee\xa4\x87";                         // U+E907

// Each of red, green and blue times 0.8333333, truncated; opaque.
uint32_t accentBarColour(uint32_t colour)
{
    // For example, 0xff8040ff gives 0xff6a35d4: 128 becomes 106, 64 becomes 53 and 255 becomes
    // 212.
    uint32_t result = 0xff000000u;
    for (int shift = 0; shift <= 16; shift += 8)
        result |= static_cast<uint32_t>(static_cast<float>((colour >> shift) & 0xffu) * 0.8333333f) << shift;
    return result;
}
} // namespace

void TKQPresetElement::Painter::paint(SkCanvas* canvas)
{
    if (scaffold == nullptr)
        return;
    const float w = static_cast<float>(scaffold->bounds.getWidth());
    const float h = static_cast<float>(scaffold->bounds.getHeight());
    const uint32_t text = scaffold->findColour(juce::TKQLookAndFeel::primaryTextColourId);

    // Read once, so that the highlight and the star are decided for the same row even if show
    // gives the component to another preset meanwhile.
    const int32_t row = rowIndex.load();
    if (row == currentIndex.load())
    {
        const uint32_t highlight = scaffold->findColour(juce::TKQLookAndFeel::accentColourId);
        SkPaint paint;
        paint.setColor(highlight);
        canvas->drawRect(SkRect::MakeXYWH(0, 0, w, h), paint);
        paint.setColor(accentBarColour(highlight));
        canvas->drawRect(SkRect::MakeXYWH(0, 0, 4, h), paint);
    }
    if (row == favoriteIndex.load())
        drawAlignedText(canvas, starGlyph, TKQTextStyle(TKQFontKind::symbols, text, TKQTextAlign::centre, outline, 0, 18.0f), 1, { 4, 0 }, { 28, 20 });
    // The local pointer keeps the paragraph alive while it is drawn, even if the message thread
    // publishes another or releases it.
    if (auto laidOut = paragraph.load())
        laidOut->draw(canvas, TKQTextAlign::left, 0, { static_cast<float>(textLeft), 1.25f }, { w, h });
}

TKQPresetElement::TKQPresetElement(std::shared_ptr<TKQPresetController> controllerToUse, const TKPresetRecord& recordToShow,
                                   uint32_t index)
    : controller(std::move(controllerToUse)),
      record(recordToShow),
      listIndex(index),
      painter(std::make_shared<Painter>(static_cast<int32_t>(index)))
{
    // The signals connected below tell only of later changes, so both indexes start from the
    // controller's present state. A current index of -1 matches no row.
    painter->favoriteIndex.store(static_cast<int32_t>(controller->defaultPresetIndex));
    const QVNChecked<unsigned int> current = TKQPresetLookups::currentPreset(*controller);
    painter->currentIndex.store(current.isValid() ? static_cast<int32_t>(current.value()) : -1);
    // Set before the painter is handed over, because paint draws nothing without it.
    painter->scaffold = scaffold.get();
    setPainter(painter);
    setInterceptsMouseClicks(true, true);
    setWantsKeyboardFocus(true);
    controller->currentPresetIndexChanged.connect(&TKQPresetElement::setCurrentIndex, this);
    controller->defaultPresetChanged.connect(&TKQPresetElement::updateFavorite, this);
}

uint32_t TKQPresetElement::textColour() const { return scaffold->findColour(juce::TKQLookAndFeel::primaryTextColourId); }

int32_t TKQPresetElement::scrollBarWidth() const { return getLookAndFeel().getDefaultScrollbarWidth(); }

void TKQPresetElement::publish(TKQRowLayout newLayout)
{
    layout = std::move(newLayout);
    // The paragraph is stored before the repaint is requested, so that repaint finds the new text.
    painter->paragraph.store(layout.paragraph);
    scaffold->markPaintDirty();
}

int TKQPresetElement::heightForWidth(int width)
{
    if (width != layout.width)
        publish(TKQRowLayout::make(record, textColour(), scrollBarWidth(), width));
    // resized() keeps the layout for this size, made to fit it.
    setBounds(getX(), getY(), width, layout.rowHeight());
    return layout.rowHeight();
}

void TKQPresetElement::adoptLayout(const TKQPresetElement& earlier)
{
    // The earlier layout is tested against its own width, so only colour and scroll-bar width
    // decide here. If the width turns out different, heightForWidth lays the text out again.
    if (layout.width != 0 || earlier.layout.paragraph == nullptr || earlier.record.name != record.name
        || earlier.record.note != record.note || !earlier.layout.isFor(earlier.layout.width, textColour(), scrollBarWidth()))
        return;
    publish(earlier.layout);
}

void TKQPresetElement::show(const TKPresetRecord& recordToShow, uint32_t index, const TKQRowLayout& rowLayout, int y)
{
    // The same index with the same paragraph needs no new text or repaint. A row measured again
    // has a new paragraph, so it is published even though its index is unchanged.
    if (index != listIndex || layout.paragraph != rowLayout.paragraph)
    {
        record = recordToShow;
        listIndex = index;
        painter->rowIndex.store(static_cast<int32_t>(index));
        publish(rowLayout);
    }
    // Outside the condition, since a row that keeps its preset still moves when rows above it
    // change height. It follows publish so that resized compares the size with the new layout and
    // keeps it.
    setBounds(0, y, rowLayout.width, rowLayout.rowHeight());
    setVisible(true);
}

// Publishing an empty layout also clears the painter's share, which would otherwise keep the
// paragraph alive.
void TKQPresetElement::releaseLayout() { publish({}); }

void TKQPresetElement::setCurrentIndex(unsigned int index)
{
    painter->currentIndex.store(static_cast<int32_t>(index));
    scaffold->markPaintDirty();
}

void TKQPresetElement::updateFavorite()
{
    painter->favoriteIndex.store(static_cast<int32_t>(controller->defaultPresetIndex));
    scaffold->markPaintDirty();
}

void TKQPresetElement::mouseDown(const juce::MouseEvent& event)
{
    presetMouseEvent.emit(listIndex, event, false);
}

void TKQPresetElement::mouseDrag(const juce::MouseEvent& event)
{
    // A drag is sent with false, just like a press, so the receiver has to tell the two apart from
    // the event itself.
    presetMouseEvent.emit(listIndex, event, false);
}

void TKQPresetElement::mouseUp(const juce::MouseEvent& event)
{
    presetMouseEvent.emit(listIndex, event, true);
}

// Only the width is cleared, so the old paragraph stays on show until a new layout is published.
void TKQPresetElement::resized()
{
    // A size other than the one the layout gives, set from outside, asks for a new layout.
    if (getWidth() != layout.width || getHeight() != layout.rowHeight())
        layout.width = 0;
}
