// Convolution and decimation: L = 8 float or 4 double outputs per block.
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/AVX2Lanes.h"
#include "vector/backends/avx2fma/ConvolutionKernels.h"

void QVNAVX2FMA::vConv(const float* a, int, const float* f, int strideF, float* out, int, unsigned n,
                       unsigned taps) const
{
    convolutionKernel(a, f, strideF, out, n, taps);
}
void QVNAVX2FMA::vConv(const double* a, int, const double* f, int strideF, double* out, int, unsigned n,
                       unsigned taps) const
{
    convolutionKernel(a, f, strideF, out, n, taps);
}

void QVNAVX2FMA::vDownsample(const float* a, int factor, const float* f, unsigned taps, float* out, unsigned n) const
{
    decimationKernel<256, 1, float>({ a }, factor, f, taps, { out }, n);
}
void QVNAVX2FMA::vDownsample(const double* a, int factor, const double* f, unsigned taps, double* out,
                             unsigned n) const
{
    decimationKernel<256, 1, double>({ a }, factor, f, taps, { out }, n);
}
void QVNAVX2FMA::vDownsample2(const float* a1, const float* a2, int factor, const float* f, unsigned taps,
                              float* out1, float* out2, unsigned n) const
{
    decimationKernel<256, 2, float>({ a1, a2 }, factor, f, taps, { out1, out2 }, n);
}
void QVNAVX2FMA::vDownsample2(const double* a1, const double* a2, int factor, const double* f, unsigned taps,
                              double* out1, double* out2, unsigned n) const
{
    decimationKernel<256, 2, double>({ a1, a2 }, factor, f, taps, { out1, out2 }, n);
}
