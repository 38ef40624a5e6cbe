// Clipping, thresholds and maxima: selections only, no rounding; the 256-bit code in both
// classes, so both give the same bits.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"
#include "vector/backends/avx2fma/SelectionKernels.h"

// Passes each bound, threshold or maximum to a kernel fixed at 256 bits, leaving only the step to
// choose. Clipping and replacement by a constant take four vectors per pass, 32 floats or 16
// doubles, and the other methods take one. For example, 70 floats clipped at step 32 make two
// whole passes over 64 elements and leave 6. No method keeps state between calls.
void Backend::vClip(const float* a, float lo, float hi, float* out, unsigned n) const
{
    clipKernel<256, 32>(a, lo, hi, out, n);
}
void Backend::vClip(const double* a, double lo, double hi, double* out, unsigned n) const
{
    clipKernel<256, 16>(a, lo, hi, out, n);
}

void Backend::vMax(const float* a, const float* b, float* out, unsigned n) const { maxKernel<256, 8>(a, b, out, n); }
void Backend::vMax(const double* a, const double* b, double* out, unsigned n) const
{
    maxKernel<256, 4>(a, b, out, n);
}
void Backend::vMaxMag(const float* a, const float* b, float* out, unsigned n) const
{
    maxMagnitudeKernel<256, 8>(a, b, out, n);
}
void Backend::vMaxMag(const double* a, const double* b, double* out, unsigned n) const
{
    maxMagnitudeKernel<256, 4>(a, b, out, n);
}

// One vector per pass, against four in vThreshSignedConst.
void Backend::vThreshold(const float* a, float t, float* out, unsigned n) const
{
    thresholdKernel<256, 8>(a, t, out, n);
}
void Backend::vThreshold(const double* a, double t, double* out, unsigned n) const
{
    thresholdKernel<256, 4>(a, t, out, n);
}
// The threshold t and the constant c are separate arguments of the same type, so swapping them
// compiles but changes the result.
void Backend::vThreshSignedConst(const float* a, float t, float c, float* out, unsigned n) const
{
    thresholdToConstantKernel<256, 32>(a, t, c, out, n);
}
void Backend::vThreshSignedConst(const double* a, double t, double c, double* out, unsigned n) const
{
    thresholdToConstantKernel<256, 16>(a, t, c, out, n);
}
void Backend::vSignedThreshold(const float* a, float t, float* out, unsigned n) const
{
    signedThresholdKernel<256, 8>(a, t, out, n);
}
void Backend::vSignedThreshold(const double* a, double t, double* out, unsigned n) const
{
    signedThresholdKernel<256, 4>(a, t, out, n);
}
