#pragma once

#include "ui/sk/SkColor.h"
#include "ui/sk/SkRefCnt.h"
#include "ui/sk/SkTypes.h"

// A filter applied to a layer when it is restored. Only the drop shadow exists.
class SkImageFilter : public SkRefCnt
{
public:
    struct DropShadow
    {
        SkScalar dx = 0, dy = 0;
        SkScalar sigmaX = 0, sigmaY = 0;
        SkColor color = 0;
    };

    explicit SkImageFilter(const DropShadow& s) : shadow(s) {}
    const DropShadow& dropShadow() const { return shadow; }

private:
    DropShadow shadow;
};

class SkImageFilters
{
public:
    struct CropRect
    {
    };

    // Draws the layer's alpha, blurred by (sigmaX, sigmaY) and offset by (dx, dy) (local units), in
    // color under the layer. Only inside saveLayer. Null for a negative or non-finite sigma.
    static sk_sp<SkImageFilter> DropShadow(SkScalar dx, SkScalar dy, SkScalar sigmaX, SkScalar sigmaY, SkColor color,
                                           sk_sp<SkImageFilter> input, const CropRect* cropRect = nullptr);
};
