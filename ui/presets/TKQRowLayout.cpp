/*
 * Shapes a preset's name and note into one paragraph wrapped to the row's free width, and records
 * the inputs that isFor compares before a layout is reused.
 */
#include "ui/presets/TKQRowLayout.h"

#include "ui/presets/TKQRowText.h"

TKQRowLayout TKQRowLayout::make(const TKPresetRecord& record, uint32_t textColour, int32_t barWidth, int32_t rowWidth)
{
    // A row 300 wide with a bar of 10 leaves 300 - 10 - 28 = 262 for the text.
    auto paragraph = TKQRowText::layout(TKQRowText::shapedPart(record.name), TKQRowText::shapedPart(record.note),
                                        textColour, static_cast<float>(rowWidth - barWidth - textLeft));
    const auto* laidOut = paragraph->laidOut();
    TKQRowLayout layout;
    layout.textHeight = laidOut != nullptr ? static_cast<int32_t>(laidOut->getHeight()) : 0;
    layout.paragraph = std::move(paragraph);
    layout.width = rowWidth;
    layout.colour = textColour;
    layout.scrollBarWidth = barWidth;
    return layout;
}
