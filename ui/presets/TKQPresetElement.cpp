#include "ui/presets/TKQPresetElement.h"

#include "ui/presets/TKQPresetLookups.h"
#include "ui/presets/TKQRowText.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/sk/SkPaint.h"
#include "ui/render/text/TKQShapedText.h"

namespace
{
constexpr uint32_t outline = 0xff111111;
const char* const starGlyph = "\xee\xa4\x87";                         // U+E907

// Each of red, green and blue times 0.8333333, truncated; opaque.
uint32_t accentBarColour(uint32_t colour)
{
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

    if (rowIndex == currentIndex.load())
    {
        const uint32_t highlight = scaffold->findColour(juce::TKQLookAndFeel::accentColourId);
        SkPaint paint;
        paint.setColor(highlight);
        canvas->drawRect(SkRect::MakeXYWH(0, 0, w, h), paint);
        paint.setColor(accentBarColour(highlight));
        canvas->drawRect(SkRect::MakeXYWH(0, 0, 4, h), paint);
    }
    if (rowIndex == favoriteIndex.load())
        drawAlignedText(canvas, starGlyph, TKQTextStyle(3, text, 1, outline, 0, 18.0f), 1, { 4, 0 }, { 28, 20 });
    if (auto laidOut = paragraph.load())
        laidOut->draw(canvas, 0, 0, { static_cast<float>(textLeft), 1.25f }, { w, h });
}

TKQPresetElement::TKQPresetElement(std::shared_ptr<TKQPresetController> controllerToUse, const TKPresetRecord& recordToShow,
                                   uint32_t index)
    : controller(std::move(controllerToUse)),
      record(recordToShow),
      listIndex(index),
      painter(std::make_shared<Painter>(static_cast<int32_t>(index)))
{
    painter->favoriteIndex.store(static_cast<int32_t>(controller->defaultPresetIndex));
    const QVNChecked<unsigned int> current = TKQPresetLookups::currentPreset(*controller);
    painter->currentIndex.store(current.isValid() ? static_cast<int32_t>(current.value()) : -1);
    painter->scaffold = scaffold.get();
    setPainter(painter);
    setInterceptsMouseClicks(true, true);
    setWantsKeyboardFocus(true);
    controller->currentPresetIndexChanged.connect(&TKQPresetElement::setCurrentIndex, this);
    controller->defaultPresetChanged.connect(&TKQPresetElement::updateFavorite, this);
}

int TKQPresetElement::heightForWidth(int width)
{
    if (width != layoutWidth)
    {
        const int scrollBarWidth = getLookAndFeel().getDefaultScrollbarWidth();
        const uint32_t text = scaffold->findColour(juce::TKQLookAndFeel::primaryTextColourId);
        auto paragraph = TKQRowText::layout(TKQRowText::shapedPart(record.name), TKQRowText::shapedPart(record.note), text,
                                            static_cast<float>(width - scrollBarWidth - textLeft));
        const auto* laidOut = paragraph->laidOut();
        layoutHeight = laidOut != nullptr ? static_cast<int32_t>(laidOut->getHeight()) : 0;
        layoutWidth = width;
        layoutColour = text;
        layoutScrollBarWidth = scrollBarWidth;
        painter->paragraph.store(std::move(paragraph));
        scaffold->markPaintDirty();
    }
    const int height = layoutHeight + 3;
    // resized() forgets the layout for a size set from outside, not for this one, made to fit it.
    const int32_t laidOutWidth = layoutWidth, laidOutHeight = layoutHeight;
    setBounds(getX(), getY(), width, height);
    layoutWidth = laidOutWidth;
    layoutHeight = laidOutHeight;
    return height;
}

void TKQPresetElement::adoptLayout(const TKQPresetElement& earlier)
{
    auto paragraph = earlier.painter->paragraph.load();
    if (layoutWidth != 0 || earlier.layoutWidth == 0 || paragraph == nullptr || earlier.record.name != record.name
        || earlier.record.note != record.note
        || earlier.layoutColour != scaffold->findColour(juce::TKQLookAndFeel::primaryTextColourId)
        || earlier.layoutScrollBarWidth != getLookAndFeel().getDefaultScrollbarWidth())
        return;
    layoutWidth = earlier.layoutWidth;
    layoutHeight = earlier.layoutHeight;
    layoutColour = earlier.layoutColour;
    layoutScrollBarWidth = earlier.layoutScrollBarWidth;
    // Published paragraphs are never changed, so two painters may share one.
    painter->paragraph.store(std::move(paragraph));
    scaffold->markPaintDirty();
}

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
    presetMouseEvent.emit(record.uuid.toStdString(), event, false);
}

void TKQPresetElement::mouseDrag(const juce::MouseEvent& event)
{
    presetMouseEvent.emit(record.uuid.toStdString(), event, false);
}

void TKQPresetElement::mouseUp(const juce::MouseEvent& event)
{
    presetMouseEvent.emit(record.uuid.toStdString(), event, true);
}

void TKQPresetElement::resized()
{
    layoutWidth = 0;
    layoutHeight = 0;
}
