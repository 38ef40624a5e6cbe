#pragma once

#include "ui/sk/SkColor.h"
#include "ui/sk/SkMatrix.h"
#include "ui/sk/SkRefCnt.h"

#include <vector>

enum class SkTileMode
{
    kClamp,
    kRepeat,
    kMirror,
    kDecal,
};

// A colour source that varies over the plane. Only gradients exist; plain data, read by the
// backend at draw time in the user space of that draw.
class SkShader : public SkRefCnt
{
public:
    enum class GradientKind
    {
        kLinear,
        kRadial,
    };

    struct Gradient
    {
        GradientKind kind = GradientKind::kLinear;
        SkPoint start; // linear: first point; radial: centre
        SkPoint end;   // linear: second point
        SkScalar radius = 0;
        std::vector<SkColor4f> colors;
        std::vector<SkScalar> positions; // 0 .. 1, one per colour
        SkTileMode tileMode = SkTileMode::kClamp;
        SkMatrix localMatrix;
    };

    explicit SkShader(Gradient g) : data(std::move(g)) {}
    const Gradient& gradient() const { return data; }

private:
    Gradient data;
};

class SkGradientShader
{
public:
    // Colours spread evenly when pos is null. Null with fewer than 2 colours or a degenerate geometry.
    static sk_sp<SkShader> MakeLinear(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[], int count,
                                      SkTileMode mode, uint32_t flags = 0, const SkMatrix* localMatrix = nullptr);
    static sk_sp<SkShader> MakeLinear(const SkPoint pts[2], const SkColor4f colors[], std::nullptr_t colorSpace,
                                      const SkScalar pos[], int count, SkTileMode mode, uint32_t flags = 0,
                                      const SkMatrix* localMatrix = nullptr);
    static sk_sp<SkShader> MakeRadial(const SkPoint& center, SkScalar radius, const SkColor colors[],
                                      const SkScalar pos[], int count, SkTileMode mode, uint32_t flags = 0,
                                      const SkMatrix* localMatrix = nullptr);
};
