/*
 * Carries a focus ring's description from the message thread to the render thread and strokes it
 * as moving dashes. setRingData swaps an atomic pointer, syncPainter copies the description into
 * the painter when its values differ from the cached copy, and each paint moves the dash phase on.
 * Path and dash lengths depend on the description alone, so they are worked out in setData and
 * reused between changes.
 */
#include "ui/controls/overlays/TKQFocusRingParent.h"

#include "ui/controls/overlays/TKQFocusRingPath.h"
#include "ui/sk/SkPaint.h"

#include <cmath>

namespace
{
constexpr float phaseStep = 0.011111112f; // one dash period per 90 frames
constexpr float ringAlpha = 0.65f;

// A dash effect whose phase the ring's painter moves each frame. Shared effects are immutable, so the
// phase changes only while the painter holds the one reference (no paint or device keeps it).
class MarchingDash final : public SkPathEffect
{
public:
    MarchingDash(float on, float off, float phase) : SkPathEffect(Kind::kDash)
    {
        dashIntervals = { on, off };
        dashPhase = phase;
    }

    void setPhase(float p) { dashPhase = p; }
};

SkMatrix toSkMatrix(const juce::AffineTransform& t)
{
    return SkMatrix::MakeAll(t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12);
}
} // namespace

TKQFocusRingParent::TKQFocusRingParent() : painter(std::make_shared<Painter>())
{
    cached.index = -1;
    // The overlay lies on top of the focused component, so clicks have to pass through it.
    setInterceptsMouseClicks(false, false);
    setPainter(painter);
}

void TKQFocusRingParent::setRingData(std::shared_ptr<juce::TKQFocusRing::Data> ringData)
{
    // The address is taken before the move empties ringData. Handing over the same object again
    // raises no flag; edits inside that object are found by the value comparison in syncPainter.
    const juce::TKQFocusRing::Data* next = ringData.get();
    if (ring.exchange(std::move(ringData)).get() != next)
        changed.store(true);
}

void TKQFocusRingParent::syncPainter(const juce::TKQFocusRing::Data* frameRing)
{
    const std::shared_ptr<juce::TKQFocusRing::Data> current = ring.load();
    const juce::TKQFocusRing::Data next = current != nullptr && current.get() == frameRing ? *current : juce::TKQFocusRing::Data {};
    // Without this test each frame would rebuild the path and drop the dash effect.
    if (next == cached)
        return;
    cached = next;
    painter->setData(cached);
    scaffold->markPaintDirty();
}

bool TKQFocusRingParent::updateAnimations(bool force)
{
    // A ring that is present repaints on every call. After it is set to null, the change flag
    // gives one more repaint, which removes the old ring.
    if (ring.load() == nullptr && !changed.load() && !force)
        return false;
    scaffold->markPaintDirty();
    changed.store(false);
    return true;
}

void TKQFocusRingParent::Painter::setData(const juce::TKQFocusRing::Data& newData)
{
    data = newData;
    path = focusRingPath({ data.shape, data.x, data.y, data.width, data.height, data.cornerRadius, data.outset });
    const TKQFittedDashes dashes = fitDashes(pathLength(path), data.dashOn, data.dashOff, 0.0f);
    dashOn = dashes.on;
    dashOff = dashes.off;
    // The same intervals a dash effect accepts; any other ring is drawn solid.
    dashed = dashes.fitted && std::isfinite(dashOn) && std::isfinite(dashOff) && dashOn >= 0.0f && dashOff >= 0.0f
             && dashOn + dashOff > 0.0f;
    // The next marchDash must make a new effect, since setPhase cannot change the intervals of an
    // old one.
    dash = nullptr;
}

void TKQFocusRingParent::Painter::marchDash()
{
    // The phase is a fraction of one period: with 6 on, 4 off and phase 0.25 the offset is 2.5.
    const float dashPhase = (dashOn + dashOff) * phase;
    if (dash != nullptr && dash->unique())
        static_cast<MarchingDash*>(dash.get())->setPhase(dashPhase);
    else
        dash = sk_make_sp<MarchingDash>(dashOn, dashOff, dashPhase);
}

void TKQFocusRingParent::Painter::paint(SkCanvas* canvas)
{
    if (!data.visible)
        return;
    const int saveCount = canvas->save();
    canvas->translate(margin, margin);
    phase = std::fmod(phase - phaseStep, 1.0f);
    // fmod keeps the sign, so 0.005 less one step is about -0.006 and wraps to 0.994.
    if (phase < 0.0f)
        phase += 1.0f;

    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(data.strokeWidth);
    paint.setColor4f({ data.red, data.green, data.blue, data.alpha * ringAlpha });
    if (dashed)
    {
        // Runs before the paint takes its reference, which would otherwise make the effect shared
        // and force a new one each frame.
        marchDash();
        paint.setPathEffect(dash);
    }
    canvas->concat(toSkMatrix(data.transform));
    canvas->drawPath(path, paint);
    canvas->restoreToCount(saveCount);
}
