#pragma once

#include "ui/text/TKQParagraph.h"

#include "plugin/TKPresetRecord.h"

#include <cstdint>
#include <memory>

// A preset row's text laid out for one row width, with what the layout depends on besides the texts:
// it is reused only while all of it still holds. A published paragraph is never changed, so rows and
// painters may share one. Message thread.
struct TKQRowLayout
{
    // Where the text starts in the row: the star column before it.
    static constexpr int textLeft = 28;

    std::shared_ptr<const TKQParagraph> paragraph;
    int32_t width = 0; // the row width; 0 until laid out
    int32_t textHeight = 0;
    uint32_t colour = 0;
    int32_t scrollBarWidth = 0;

    bool isFor(int32_t rowWidth, uint32_t textColour, int32_t barWidth) const
    {
        return width != 0 && width == rowWidth && colour == textColour && scrollBarWidth == barWidth;
    }
    // The row is as high as its text + 3.
    int32_t rowHeight() const { return textHeight + 3; }

    // The name and note wrapped to the row width less the scroll bar and the star column.
    static TKQRowLayout make(const TKPresetRecord& record, uint32_t textColour, int32_t barWidth, int32_t rowWidth);
};
