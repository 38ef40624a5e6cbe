// Clipping, thresholds and maxima: selections only, no rounding; the 256-bit code and steps
// of QVNAVX2FMA, so both backends give the same bits.
#include "vector/backends/avx512f/QVNAVX512F.h"
#include "vector/backends/avx512f/AVX512Lanes.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"
#include "vector/backends/avx2fma/SelectionKernels.h"

// The lower bound is applied first and the upper one last, so if lo exceeds hi every element
// becomes hi. With lo <= hi a NaN element comes out as lo.
void QVNAVX512F::vClip(const float* a, float lo, float hi, float* out, unsigned n) const
{
    clipKernel<256, 32>(a, lo, hi, out, n);
}
void QVNAVX512F::vClip(const double* a, double lo, double hi, double* out, unsigned n) const
{
    clipKernel<256, 16>(a, lo, hi, out, n);
}

// Operand order matters: if either element is a NaN, or the two are equal, the one from b is
// taken.
void QVNAVX512F::vMax(const float* a, const float* b, float* out, unsigned n) const { maxKernel<256, 8>(a, b, out, n); }
void QVNAVX512F::vMax(const double* a, const double* b, double* out, unsigned n) const
{
    maxKernel<256, 4>(a, b, out, n);
}
// The result is a magnitude without its sign: −5 and 3 give 5.
void QVNAVX512F::vMaxMag(const float* a, const float* b, float* out, unsigned n) const
{
    maxMagnitudeKernel<256, 8>(a, b, out, n);
}
void QVNAVX512F::vMaxMag(const double* a, const double* b, double* out, unsigned n) const
{
    maxMagnitudeKernel<256, 4>(a, b, out, n);
}

// A NaN element fails the comparison and becomes t.
void QVNAVX512F::vThreshold(const float* a, float t, float* out, unsigned n) const
{
    thresholdKernel<256, 8>(a, t, out, n);
}
void QVNAVX512F::vThreshold(const double* a, double t, double* out, unsigned n) const
{
    thresholdKernel<256, 4>(a, t, out, n);
}
void QVNAVX512F::vThreshSignedConst(const float* a, float t, float c, float* out, unsigned n) const
{
    thresholdToConstantKernel<256, 32>(a, t, c, out, n);
}
void QVNAVX512F::vThreshSignedConst(const double* a, double t, double c, double* out, unsigned n) const
{
    thresholdToConstantKernel<256, 16>(a, t, c, out, n);
}
// The sign comes from the sign bit, not from a comparison, so −0 gives −t and +0 gives +t. With t
// = 0.5, −0.2 becomes −0.5 while −3 stays −3.
void QVNAVX512F::vSignedThreshold(const float* a, float t, float* out, unsigned n) const
{
    signedThresholdKernel<256, 8>(a, t, out, n);
}
void QVNAVX512F::vSignedThreshold(const double* a, double t, double* out, unsigned n) const
{
    signedThresholdKernel<256, 4>(a, t, out, n);
}
