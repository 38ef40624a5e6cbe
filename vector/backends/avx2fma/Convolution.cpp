// Convolution and decimation. vConv runs the 256-bit code in both classes (same results); the
// decimators step the wide vectors, L = 8 float or 4 double outputs per block in QVNAVX2FMA,
// 16 or 8 in QVNAVX512F.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/ConvolutionKernels.h"

void Backend::vConv(const float* a, int, const float* f, int strideF, float* out, int, unsigned n,
                    unsigned taps) const
{
    convolutionKernel(a, f, strideF, out, n, taps);
}
void Backend::vConv(const double* a, int, const double* f, int strideF, double* out, int, unsigned n,
                    unsigned taps) const
{
    convolutionKernel(a, f, strideF, out, n, taps);
}

void Backend::vDownsample(const float* a, int factor, const float* f, unsigned taps, float* out, unsigned n) const
{
    decimationKernel<kWideBits, 1, float>({ a }, factor, f, taps, { out }, n);
}
void Backend::vDownsample(const double* a, int factor, const double* f, unsigned taps, double* out,
                          unsigned n) const
{
    decimationKernel<kWideBits, 1, double>({ a }, factor, f, taps, { out }, n);
}
void Backend::vDownsample2(const float* a1, const float* a2, int factor, const float* f, unsigned taps,
                           float* out1, float* out2, unsigned n) const
{
    decimationKernel<kWideBits, 2, float>({ a1, a2 }, factor, f, taps, { out1, out2 }, n);
}
void Backend::vDownsample2(const double* a1, const double* a2, int factor, const double* f, unsigned taps,
                           double* out1, double* out2, unsigned n) const
{
    decimationKernel<kWideBits, 2, double>({ a1, a2 }, factor, f, taps, { out1, out2 }, n);
}
