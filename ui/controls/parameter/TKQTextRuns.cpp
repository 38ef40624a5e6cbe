/*
 * Builds a line by shaping each run where the previous one ended, then treats the line as one
 * block: the union of its bounds is what gets placed in the box, for drawing and measuring alike.
 */
#include "ui/controls/parameter/TKQTextRuns.h"

#include "ui/controls/parameter/TKQTextRunPlacement.h"
#include "ui/sk/SkPaint.h"

#include <algorithm>

float appendTextRun(TKQTextRunList& list, const std::string& utf8, const TKQTextStyle& style)
{
    TKQShapedText run;
    run.shape(utf8, style, { list.total, 0.0f });
    // The pen advances by the width of the run's bounds, right minus left, so the next run starts
    // after it.
    list.total += run.bounds[2] - run.bounds[0];
    list.runs.push_back(std::move(run));
    return list.total;
}

SkRect textRunsUnion(const TKQTextRunList& list)
{
    if (list.runs.empty())
        return SkRect::MakeEmpty();
    // Starts from the first run, since an empty rectangle would pull the origin into the union.
    SkRect u = SkRect::MakeLTRB(list.runs.front().bounds[0], list.runs.front().bounds[1], list.runs.front().bounds[2],
                                list.runs.front().bounds[3]);
    for (const TKQShapedText& run : list.runs)
        u = SkRect::MakeLTRB(std::min(u.fLeft, run.bounds[0]), std::min(u.fTop, run.bounds[1]),
                             std::max(u.fRight, run.bounds[2]), std::max(u.fBottom, run.bounds[3]));
    return u;
}

void drawTextRuns(const TKQTextRunList& list, SkCanvas* canvas, const SkRect& box, float scale)
{
    if (!list.ready.load())
        return;
    const int saveCount = canvas->save();
    canvas->concat(placeTextRunsTransform(textRunsUnion(list), list.alignment, box, scale));
    // The opacity is applied to a layer holding the whole line, so overlapping parts of runs do
    // not show through each other. At full opacity the layer is saved.
    if (list.opacity != 1.0f)
    {
        SkPaint layer;
        layer.setAntiAlias(true);
        layer.setAlphaf(list.opacity);
        canvas->saveLayer(nullptr, &layer);
    }
    for (const TKQShapedText& run : list.runs)
        run.draw(canvas, { 0.0f, 0.0f }, {}, {});
    canvas->restoreToCount(saveCount);
}

SkRect textRunsBounds(const TKQTextRunList& list, const SkRect& box)
{
    return placedTextRunsBounds(textRunsUnion(list), list.alignment, box);
}
