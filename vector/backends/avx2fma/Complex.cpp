// Complex arithmetic: splitting, sums, products and the interleaved multiply-accumulate.
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/AVX2Lanes.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"
#include "vector/backends/avx2fma/ComplexKernels.h"

void QVNAVX2FMA::vComplexToReal(const float* z, float* re, float* im, unsigned n) const
{
    complexToRealKernel(z, re, im, n);
}
void QVNAVX2FMA::vComplexToReal(const double* z, double* re, double* im, unsigned n) const
{
    complexToRealKernel(z, re, im, n);
}
void QVNAVX2FMA::vComplexToReal(const QVNComplex<float>* z, float* re, float* im, unsigned n) const
{
    complexToRealKernel(reinterpret_cast<const float*>(z), re, im, n);
}
void QVNAVX2FMA::vComplexToReal(const QVNComplex<double>* z, double* re, double* im, unsigned n) const
{
    complexToRealKernel(reinterpret_cast<const double*>(z), re, im, n);
}

void QVNAVX2FMA::zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                       float* outIm, unsigned n) const
{
    complexAddKernel<256, 8>(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void QVNAVX2FMA::zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                       double* outIm, unsigned n) const
{
    complexAddKernel<256, 4>(aRe, aIm, bRe, bIm, outRe, outIm, n);
}

void QVNAVX2FMA::zvMul(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out,
                       unsigned n) const
{
    interleavedMulKernel<8>(a, b, out, n, false);
}
void QVNAVX2FMA::zvMul(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out,
                       unsigned n) const
{
    interleavedMulKernel<4>(a, b, out, n, false);
}
void QVNAVX2FMA::zvMul(const QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b,
                       const QVNSplitComplex<float>* out, unsigned n) const
{
    splitMulKernel<256, 8>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
void QVNAVX2FMA::zvMul(const QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b,
                       const QVNSplitComplex<double>* out, unsigned n) const
{
    splitMulKernel<256, 4>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
void QVNAVX2FMA::zvMul(QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, unsigned n) const
{
    splitMulKernel<256, 8>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}
void QVNAVX2FMA::zvMul(QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b, unsigned n) const
{
    splitMulKernel<256, 4>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}

void QVNAVX2FMA::zvMulAdd(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out,
                          unsigned n) const
{
    interleavedMulKernel<8>(a, b, out, n, true);
}
void QVNAVX2FMA::zvMulAdd(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out,
                          unsigned n) const
{
    interleavedMulKernel<4>(a, b, out, n, true);
}
