// Sign split and the triangle shapes.
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/AVX2Lanes.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"
#include "vector/backends/avx2fma/SelectionKernels.h"

void QVNAVX2FMA::vSignSplit(const float* a, float* positive, float* negative, unsigned n, bool magnitudes) const
{
    signSplitKernel<256, 32>(a, positive, negative, n, magnitudes);
}
void QVNAVX2FMA::vSignSplit(const double* a, double* positive, double* negative, unsigned n, bool magnitudes) const
{
    signSplitKernel<256, 16>(a, positive, negative, n, magnitudes);
}

void QVNAVX2FMA::vTri(const float* a, float peak, float b, float* out, unsigned n) const
{
    triangleKernel<256, 8>(a, peak, b, out, n);
}
void QVNAVX2FMA::vTri(const double* a, double peak, double b, double* out, unsigned n) const
{
    triangleKernel<256, 4>(a, peak, b, out, n);
}
void QVNAVX2FMA::vTriNorm(const float* a, float* out, unsigned n) const { unitTriangleKernel<256, 8>(a, out, n); }
void QVNAVX2FMA::vTriNorm(const double* a, double* out, unsigned n) const { unitTriangleKernel<256, 4>(a, out, n); }
