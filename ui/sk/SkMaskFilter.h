#pragma once

#include "ui/sk/SkRefCnt.h"
#include "ui/sk/SkTypes.h"

enum SkBlurStyle
{
    kNormal_SkBlurStyle,
};

// Blurs the coverage of what is drawn before it is composited (a Gaussian of the given sigma).
// The blur reaches beyond the shape and the clip applies only when it is composited.
class SkMaskFilter : public SkRefCnt
{
public:
    // Null when sigma is not above 0 or not finite. With respectCTM the sigma is in local units
    // and grows with the canvas scale; otherwise it is in device pixels.
    static sk_sp<SkMaskFilter> MakeBlur(SkBlurStyle style, SkScalar sigma, bool respectCTM = true);

    SkScalar sigma() const { return blurSigma; }
    bool respectsCTM() const { return respectCTM; }

private:
    SkMaskFilter(SkScalar s, bool respect) : blurSigma(s), respectCTM(respect) {}

    SkScalar blurSigma;
    bool respectCTM;
};

class SkBlurMask
{
public:
    // sigma = 0.57735 r + 0.5 for r > 0, else 0: the conversion of a blur radius used throughout.
    static SkScalar ConvertRadiusToSigma(SkScalar radius);
};
