// Sign split and the triangle shapes: the 256-bit code in both classes.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"
#include "vector/backends/avx2fma/SelectionKernels.h"

// The test 0 <= x decides the side, so −0 goes to positive with its sign kept. A NaN fails the
// test and goes to negative, while positive gets +0 there.
void Backend::vSignSplit(const float* a, float* positive, float* negative, unsigned n, bool magnitudes) const
{
    signSplitKernel<256, 32>(a, positive, negative, n, magnitudes);
}
void Backend::vSignSplit(const double* a, double* positive, double* negative, unsigned n, bool magnitudes) const
{
    signSplitKernel<256, 16>(a, positive, negative, n, magnitudes);
}

// The distance to the nearest integer is at most 0.5, so the doubled peak brings the top to peak:
// peak 3, b 0.25, x 1 gives 6 · 0.25 = 1.5.
void Backend::vTri(const float* a, float peak, float b, float* out, unsigned n) const
{
    triangleKernel<256, 8>(a, peak, b, out, n);
}
void Backend::vTri(const double* a, double peak, double b, double* out, unsigned n) const
{
    triangleKernel<256, 4>(a, peak, b, out, n);
}
void Backend::vTriNorm(const float* a, float* out, unsigned n) const { unitTriangleKernel<256, 8>(a, out, n); }
void Backend::vTriNorm(const double* a, double* out, unsigned n) const { unitTriangleKernel<256, 4>(a, out, n); }
