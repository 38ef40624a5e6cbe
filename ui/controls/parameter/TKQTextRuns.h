#pragma once

// One line of a control's value text: shaped runs side by side, drawn into a box as one unit (placed
// by alignment, centred vertically, composited once at the line's opacity).

#include "ui/sk/SkCanvas.h"
#include "ui/text/TKQShapedText.h"
#include "ui/text/TKQTextStyle.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct TKQTextRunList
{
    std::atomic<bool> ready { false };
    float opacity = 1.0f; // render thread: lowered for dimmed controls
    std::vector<TKQShapedText> runs;
    TKQTextAlign alignment = TKQTextAlign::centre;
    float total = 0.0f;    // pen position after the last run
};

// The value text of a control: a single line in first, or two lines (sketch controls).
struct TKQValueTextData
{
    TKQTextRunList first;
    TKQTextRunList second;
};

// Shapes text at the list's pen position and appends it; returns the new pen position.
float appendTextRun(TKQTextRunList& list, const std::string& utf8, const TKQTextStyle& style);

// The union of the runs' bounds; all zero without runs.
SkRect textRunsUnion(const TKQTextRunList& list);

// box: (x, y, w, h). Nothing is drawn until the list is ready.
void drawTextRuns(const TKQTextRunList& list, SkCanvas* canvas, const SkRect& box, float scale);
// The rectangle the runs cover when drawn into the box at scale 1.
SkRect textRunsBounds(const TKQTextRunList& list, const SkRect& box);
