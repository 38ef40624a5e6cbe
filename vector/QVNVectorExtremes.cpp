// Element-wise extremes, thresholds, clipping and fractional parts of the exported API.
#include "vector/QVNVector.h"

#include "vector/platform/QVNPlatformVector.h"

// Forwards each extreme, threshold, clip and fractional part to a single platform call and keeps
// no state. Empty input, NaN and overlapping arrays are therefore handled as the routine called
// handles them. The scalar maximum and the plain threshold end in the same routine, as do the two
// fractional-part functions, so a change to either routine reaches both of its users.
void vQVN_vMax(const float* a, const float* b, float* out, unsigned n) { qvnplatform::vmax(a, b, out, n); }
void vQVN_vMax(const double* a, const double* b, double* out, unsigned n) { qvnplatform::vmax(a, b, out, n); }
void vQVN_vMin(const float* a, const float* b, float* out, unsigned n) { qvnplatform::vmin(a, b, out, n); }
void vQVN_vMin(const double* a, const double* b, double* out, unsigned n) { qvnplatform::vmin(a, b, out, n); }
void vQVN_vMaxMag(const float* a, const float* b, float* out, unsigned n) { qvnplatform::vmaxmg(a, b, out, n); }
void vQVN_vMaxMag(const double* a, const double* b, double* out, unsigned n) { qvnplatform::vmaxmg(a, b, out, n); }

void vQVN_vsMax(const float* a, float s, float* out, unsigned n) { qvnplatform::vthr(a, s, out, n); }
void vQVN_vsMax(const double* a, double s, double* out, unsigned n) { qvnplatform::vthr(a, s, out, n); }

// toZero chooses what replaces a value below t: with t = 0.5, an input of 0.2 becomes 0 when it is
// set and 0.5 otherwise.
void vQVN_vThreshold(const float* a, float t, float* out, unsigned n, bool toZero)
{
    if (toZero)
        qvnplatform::vthres(a, t, out, n);
    else
        qvnplatform::vthr(a, t, out, n);
}
void vQVN_vThreshold(const double* a, double t, double* out, unsigned n, bool toZero)
{
    if (toZero)
        qvnplatform::vthres(a, t, out, n);
    else
        qvnplatform::vthr(a, t, out, n);
}

// t decides only the sign and c the size of the output, which is c at or above t and -c below it.
void vQVN_vThreshSignedConst(const float* a, float t, float c, float* out, unsigned n)
{
    qvnplatform::vthrsc(a, t, c, out, n);
}

// lo must not exceed hi, otherwise the range is empty.
void vQVN_vClip(const float* a, float lo, float hi, float* out, unsigned n) { qvnplatform::vclip(a, lo, hi, out, n); }
void vQVN_vClip(const double* a, double lo, double hi, double* out, unsigned n)
{
    qvnplatform::vclip(a, lo, hi, out, n);
}
// Without explicit limits the range is -1 to 1: 1.5 becomes 1 and -3 becomes -1.
void vQVN_vClip(const float* a, float* out, unsigned n) { qvnplatform::vclip(a, -1.0f, 1.0f, out, n); }
void vQVN_vClip(const double* a, double* out, unsigned n) { qvnplatform::vclip(a, -1.0, 1.0, out, n); }

void vQVN_vFrac(const float* a, float* out, unsigned n) { qvnplatform::vfrac(a, out, n); }
void vQVN_vFrac(const double* a, double* out, unsigned n) { qvnplatform::vfrac(a, out, n); }
// Same routine as vQVN_vFrac: 2.75 gives 0.75, and a whole number gives 0, not 1.
void vQVN_vClipWrapI(const float* a, float* out, unsigned n) { qvnplatform::vfrac(a, out, n); }
void vQVN_vClipWrapI(const double* a, double* out, unsigned n) { qvnplatform::vfrac(a, out, n); }

void vQVN_vDist(const float* a, const float* b, float* out, unsigned n) { qvnplatform::vdist(a, b, out, n); }
void vQVN_vDist(const double* a, const double* b, double* out, unsigned n) { qvnplatform::vdist(a, b, out, n); }
