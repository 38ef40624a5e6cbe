/*
 * Checks the parameters of dashes, jittered paths, gradients, blurs and drop shadows and packs the
 * accepted ones into shared objects; no drawing happens here. Each factory answers bad input with
 * a null pointer, so callers must test the result before using it. The gradient factories do their
 * own checks, fill in the geometry and colours, and then hand over to one helper that completes
 * the stops and the local matrix. That helper relies on their checks and makes none itself.
 */
#include "ui/sk/SkImageFilter.h"
#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkPathEffect.h"
#include "ui/sk/SkShader.h"

#include <algorithm>
#include <cmath>

namespace
{
class DashEffect final : public SkPathEffect
{
public:
    // Stores everything in members inherited from SkPathEffect, tagged with the kind, so nothing
    // is lost when the object is handled through a base pointer. The intervals are copied, so the
    // caller's array need not outlive the call.
    DashEffect(const SkScalar intervals[], int count, SkScalar phase) : SkPathEffect(Kind::kDash)
    {
        dashIntervals.assign(intervals, intervals + count);
        dashPhase = phase;
    }
};

class DiscreteEffect final : public SkPathEffect
{
public:
    DiscreteEffect(SkScalar segLength, SkScalar deviation, uint32_t seed) : SkPathEffect(Kind::kDiscrete)
    {
        // The parameter hides the inherited member of the same name, hence the explicit this.
        this->segLength = segLength;
        maxDeviation = deviation;
        seedValue = seed;
    }
};

sk_sp<SkShader> makeGradient(SkShader::Gradient g, const SkScalar pos[], const SkMatrix* localMatrix)
{
    const size_t count = g.colors.size();
    // Without given positions the stops are spread evenly: three colours get 0, 0.5 and 1. The
    // division needs at least two colours, which the callers guarantee. Given positions are
    // clamped to 0..1, so -0.2 becomes 0.
    for (size_t i = 0; i < count; ++i)
        g.positions.push_back(pos ? std::clamp(pos[i], 0.0f, 1.0f) : float(i) / float(count - 1));
    if (localMatrix)
        g.localMatrix = *localMatrix;
    return sk_make_sp<SkShader>(std::move(g));
}
}

sk_sp<SkPathEffect> SkDashPathEffect::Make(const SkScalar intervals[], int count, SkScalar phase)
{
    // Intervals come in on/off pairs, so an odd count is refused.
    if (intervals == nullptr || count < 2 || count % 2 != 0 || !std::isfinite(phase))
        return nullptr;
    double sum = 0;
    for (int i = 0; i < count; ++i)
    {
        // Written as a negated comparison so that NaN is refused along with negative lengths.
        if (!(intervals[i] >= 0) || !std::isfinite(intervals[i]))
            return nullptr;
        sum += intervals[i];
    }
    // Single zeros are fine, as in {0, 5}, but {0, 0} would give a pattern that never advances
    // along the path.
    if (!(sum > 0))
        return nullptr;
    return sk_sp<SkPathEffect>(new DashEffect(intervals, count, phase));
}

sk_sp<SkPathEffect> SkDiscretePathEffect::Make(SkScalar segLength, SkScalar deviation, uint32_t seed)
{
    if (!(segLength > 0) || !std::isfinite(segLength) || !std::isfinite(deviation))
        return nullptr;
    return sk_sp<SkPathEffect>(new DiscreteEffect(segLength, deviation, seed));
}

sk_sp<SkShader> SkGradientShader::MakeLinear(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[],
                                             int count, SkTileMode mode, uint32_t flags, const SkMatrix* localMatrix)
{
    if (pts == nullptr || colors == nullptr || count < 2)
        return nullptr;
    SkShader::Gradient g;
    g.kind = SkShader::GradientKind::kLinear;
    g.start = pts[0];
    g.end = pts[1];
    g.tileMode = mode;
    for (int i = 0; i < count; ++i)
        g.colors.push_back(SkColor4f::FromColor(colors[i]));
    return makeGradient(std::move(g), pos, localMatrix);
}

sk_sp<SkShader> SkGradientShader::MakeLinear(const SkPoint pts[2], const SkColor4f colors[], std::nullptr_t,
                                             const SkScalar pos[], int count, SkTileMode mode, uint32_t flags,
                                             const SkMatrix* localMatrix)
{
    if (pts == nullptr || colors == nullptr || count < 2)
        return nullptr;
    SkShader::Gradient g;
    g.kind = SkShader::GradientKind::kLinear;
    g.start = pts[0];
    g.end = pts[1];
    g.tileMode = mode;
    g.colors.assign(colors, colors + count);
    return makeGradient(std::move(g), pos, localMatrix);
}

sk_sp<SkShader> SkGradientShader::MakeRadial(const SkPoint& center, SkScalar radius, const SkColor colors[],
                                             const SkScalar pos[], int count, SkTileMode mode, uint32_t flags,
                                             const SkMatrix* localMatrix)
{
    // The negated test also turns away a NaN radius.
    if (colors == nullptr || count < 2 || !(radius > 0))
        return nullptr;
    SkShader::Gradient g;
    g.kind = SkShader::GradientKind::kRadial;
    g.start = center;
    g.radius = radius;
    g.tileMode = mode;
    for (int i = 0; i < count; ++i)
        g.colors.push_back(SkColor4f::FromColor(colors[i]));
    return makeGradient(std::move(g), pos, localMatrix);
}

sk_sp<SkMaskFilter> SkMaskFilter::MakeBlur(SkBlurStyle style, SkScalar sigma, bool respectCTM)
{
    // A sigma of 0 yields null, that is, no filter at all, rather than a filter that does nothing.
    if (!(sigma > 0) || !std::isfinite(sigma))
        return nullptr;
    return sk_sp<SkMaskFilter>(new SkMaskFilter(sigma, respectCTM));
}

// A radius of 10 gives 5.7735 + 0.5 = 6.2735. Zero, negative and NaN radii give 0, which MakeBlur
// then refuses.
SkScalar SkBlurMask::ConvertRadiusToSigma(SkScalar radius)
{
    return radius > 0 ? 0.57735f * radius + 0.5f : 0.0f;
}

sk_sp<SkImageFilter> SkImageFilters::DropShadow(SkScalar dx, SkScalar dy, SkScalar sigmaX, SkScalar sigmaY,
                                                SkColor color, sk_sp<SkImageFilter> input, const CropRect* cropRect)
{
    // Unlike in MakeBlur, a sigma of 0 is allowed here: a shadow without blur is still a visible
    // shadow.
    if (!(sigmaX >= 0) || !(sigmaY >= 0) || !std::isfinite(sigmaX) || !std::isfinite(sigmaY) || !std::isfinite(dx)
        || !std::isfinite(dy))
        return nullptr;
    return sk_make_sp<SkImageFilter>(SkImageFilter::DropShadow { dx, dy, sigmaX, sigmaY, color });
}
