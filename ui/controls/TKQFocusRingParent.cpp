/*
 * Draws a dashed focus ring whose dashes shift a little with each painted frame. setRingData()
 * swaps the shared record in atomically, syncPainter() hands a changed copy to the painter, and
 * updateAnimations() asks for a repaint as long as a record is set.
 */
#include "ui/controls/TKQFocusRingParent.h"

#include "ui/controls/TKQFocusRingPath.h"
#include "ui/render/sk/SkPaint.h"
#include "ui/render/sk/SkPathEffect.h"

#include <cmath>

namespace
{
constexpr float phaseStep = 0.011111112f; // one dash period per 90 frames
constexpr float ringAlpha = 0.65f;

SkMatrix toSkMatrix(const juce::AffineTransform& t)
{
    return SkMatrix::MakeAll(t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12);
}
} // namespace

TKQFocusRingParent::TKQFocusRingParent() : painter(std::make_shared<Painter>())
{
    cached.index = -1;
    setInterceptsMouseClicks(false, false);
    setPainter(painter);
}

void TKQFocusRingParent::setRingData(std::shared_ptr<juce::TKQFocusRing::Data> ringData)
{
    const juce::TKQFocusRing::Data* next = ringData.get();
    // Records are compared by address, so setting the same one again raises no change.
    if (ring.exchange(std::move(ringData)).get() != next)
        changed.store(true);
}

void TKQFocusRingParent::syncPainter()
{
    const std::shared_ptr<juce::TKQFocusRing::Data> current = ring.load();
    if (current == nullptr || *current == cached)
        return;
    cached = *current;
    painter->setData(cached);
}

bool TKQFocusRingParent::updateAnimations(bool force)
{
    // After the record is taken away, the changed flag still lets one more repaint through.
    if (ring.load() == nullptr && !changed.load() && !force)
        return false;
    scaffold->markPaintDirty();
    changed.store(false);
    return true;
}

void TKQFocusRingParent::Painter::setData(const juce::TKQFocusRing::Data& newData)
{
    data = newData;
    // The path and its length are worked out here, once per new record, so that paint() need not
    // rebuild them each frame.
    path = focusRingPath({ data.shape, data.x, data.y, data.width, data.height, data.cornerRadius, data.outset });
    length = pathLength(path);
}

void TKQFocusRingParent::Painter::paint(SkCanvas* canvas)
{
    if (!data.visible)
        return;
    const int saveCount = canvas->save();
    canvas->translate(margin, margin);
    // fmod() keeps the sign, so a step below zero needs 1 added to return to the 0..1 range: 0.005
    // becomes about -0.006, then 0.994.
    phase = std::fmod(phase - phaseStep, 1.0f);
    if (phase < 0.0f)
        phase += 1.0f;

    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(data.strokeWidth);
    paint.setColor4f({ data.red, data.green, data.blue, data.alpha * ringAlpha });
    const TKQFittedDashes dashes = fitDashes(length, data.dashOn, data.dashOff, phase);
    if (dashes.fitted)
    {
        const SkScalar intervals[] = { dashes.on, dashes.off };
        paint.setPathEffect(SkDashPathEffect::Make(intervals, 2, dashes.phase));
    }
    // Applied to the path before the margin shift above, which therefore stays unscaled.
    canvas->concat(toSkMatrix(data.transform));
    canvas->drawPath(path, paint);
    canvas->restoreToCount(saveCount);
}
