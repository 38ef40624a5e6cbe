// Complex multiply-accumulate on split arrays, single and with a shared operand, in the wide
// vectors.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"
#include "vector/backends/avx2fma/ComplexKernels.h"

// The double form takes two vectors per pass, as many elements as the float form.
void Backend::zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                       float* outIm, unsigned n) const
{
    splitMulAddKernel<kWideBits, kWideStep<8, 16>>(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void Backend::zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                       double* outIm, unsigned n) const
{
    splitMulAddKernel<kWideBits, kWideStep<8, 16>>(aRe, aIm, bRe, bIm, outRe, outIm, n);
}

void Backend::zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* cRe,
                        const float* cIm, float* out1Re, float* out1Im, float* out2Re, float* out2Im,
                        unsigned n) const
{
    splitMulAdd2Kernel<kWideBits, kWideStep<8, 16>>(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n);
}
void Backend::zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                        const double* cRe, const double* cIm, double* out1Re, double* out1Im, double* out2Re,
                        double* out2Im, unsigned n) const
{
    splitMulAdd2Kernel<kWideBits, kWideStep<4, 8>>(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n);
}
