#pragma once

#include "ui/sk/SkRefCnt.h"
#include "ui/sk/SkTypes.h"

#include <cstdint>
#include <vector>

// A change to the geometry before it is filled or stroked. Immutable plain data, shared across
// threads; the backend applies it at draw time.
class SkPathEffect : public SkRefCnt
{
public:
    enum class Kind
    {
        kDash,
        kDiscrete,
    };

    Kind kind() const { return effectKind; }

    // Dash: on/off lengths (even count) and the distance into the pattern where each contour starts.
    const std::vector<SkScalar>& intervals() const { return dashIntervals; }
    SkScalar phase() const { return dashPhase; }

    // Discrete: contours cut into pieces of segmentLength, each joint moved sideways by up to
    // deviation, from a fixed pseudo-random sequence started by seed.
    SkScalar segmentLength() const { return segLength; }
    SkScalar deviation() const { return maxDeviation; }
    uint32_t seed() const { return seedValue; }

protected:
    explicit SkPathEffect(Kind k) : effectKind(k) {}

    Kind effectKind;
    std::vector<SkScalar> dashIntervals;
    SkScalar dashPhase = 0;
    SkScalar segLength = 0;
    SkScalar maxDeviation = 0;
    uint32_t seedValue = 0;
};

class SkDashPathEffect
{
public:
    // Null when count is odd or below 2, an interval is negative or not finite, or they sum to 0 or less.
    // Applies to fills and strokes alike.
    static sk_sp<SkPathEffect> Make(const SkScalar intervals[], int count, SkScalar phase);
};

class SkDiscretePathEffect
{
public:
    // Null when segLength is not above 0 or either value is not finite.
    static sk_sp<SkPathEffect> Make(SkScalar segLength, SkScalar deviation, uint32_t seed = 0);
};
