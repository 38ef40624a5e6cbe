// Convolution and decimation. vConv runs the 256-bit code of QVNAVX2FMA (same results); the
// decimators step 512 bits, L = 16 float or 8 double outputs per block.
#include "vector/backends/avx512f/QVNAVX512F.h"
#include "vector/backends/avx512f/AVX512Lanes.h"
#include "vector/backends/avx2fma/ConvolutionKernels.h"

// Routes convolution and decimation to two kernel templates. Convolution takes whatever width its
// kernel uses, while the decimators fix 512 bits and a channel count of one or two. The
// two-channel form runs both inputs with the same factor and filter in one kernel call.
void QVNAVX512F::vConv(const float* a, int, const float* f, int strideF, float* out, int, unsigned n,
                       unsigned taps) const
{
    // The two unnamed int parameters are dropped, so whatever the caller passes there has no
    // effect; strideF is the one stride that reaches the kernel.
    convolutionKernel(a, f, strideF, out, n, taps);
}
void QVNAVX512F::vConv(const double* a, int, const double* f, int strideF, double* out, int, unsigned n,
                       unsigned taps) const
{
    convolutionKernel(a, f, strideF, out, n, taps);
}

void QVNAVX512F::vDownsample(const float* a, int factor, const float* f, unsigned taps, float* out, unsigned n) const
{
    decimationKernel<512, 1, float>({ a }, factor, f, taps, { out }, n);
}
void QVNAVX512F::vDownsample(const double* a, int factor, const double* f, unsigned taps, double* out,
                             unsigned n) const
{
    decimationKernel<512, 1, double>({ a }, factor, f, taps, { out }, n);
}
void QVNAVX512F::vDownsample2(const float* a1, const float* a2, int factor, const float* f, unsigned taps,
                              float* out1, float* out2, unsigned n) const
{
    // The 2 has to match the number of pointers in both brace lists.
    decimationKernel<512, 2, float>({ a1, a2 }, factor, f, taps, { out1, out2 }, n);
}
void QVNAVX512F::vDownsample2(const double* a1, const double* a2, int factor, const double* f, unsigned taps,
                              double* out1, double* out2, unsigned n) const
{
    decimationKernel<512, 2, double>({ a1, a2 }, factor, f, taps, { out1, out2 }, n);
}
