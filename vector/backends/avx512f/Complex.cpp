// Complex arithmetic: splitting, sums, products and the interleaved multiply-accumulate.
// zvAdd and the in-place split product step 512 bits; the rest run the 256-bit code of
// QVNAVX2FMA.
#include "vector/backends/avx512f/QVNAVX512F.h"
#include "vector/backends/avx512f/AVX512Lanes.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"
#include "vector/backends/avx2fma/ComplexKernels.h"

// Forwards the complex-vector operations to shared kernel templates; the methods themselves keep
// no state. The template arguments choose the step, and the element counts for double are half
// those for float because a double is twice as wide. Interleaved data goes to one product kernel
// whose last argument separates plain products from accumulating ones. Split data passes as
// separate real and imaginary pointers, so the in-place product hands over the pointers of a as
// its outputs too.
void QVNAVX512F::vComplexToReal(const float* z, float* re, float* im, unsigned n) const
{
    complexToRealKernel(z, re, im, n);
}
void QVNAVX512F::vComplexToReal(const double* z, double* re, double* im, unsigned n) const
{
    complexToRealKernel(z, re, im, n);
}
void QVNAVX512F::vComplexToReal(const QVNComplex<float>* z, float* re, float* im, unsigned n) const
{
    // The cast lets the flat-array kernel read the structs, which needs the two parts of
    // QVNComplex to lie side by side without padding.
    complexToRealKernel(reinterpret_cast<const float*>(z), re, im, n);
}
void QVNAVX512F::vComplexToReal(const QVNComplex<double>* z, double* re, double* im, unsigned n) const
{
    complexToRealKernel(reinterpret_cast<const double*>(z), re, im, n);
}

void QVNAVX512F::zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                       float* outIm, unsigned n) const
{
    // 512 bits hold 16 floats of 32 bits; width and count have to change together.
    complexAddKernel<512, 16>(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void QVNAVX512F::zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                       double* outIm, unsigned n) const
{
    complexAddKernel<512, 8>(aRe, aIm, bRe, bIm, outRe, outIm, n);
}

void QVNAVX512F::zvMul(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out,
                       unsigned n) const
{
    // With false the product replaces out; zvMulAdd passes true to the same kernel.
    interleavedMulKernel<8>(a, b, out, n, false);
}
void QVNAVX512F::zvMul(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out,
                       unsigned n) const
{
    interleavedMulKernel<4>(a, b, out, n, false);
}
void QVNAVX512F::zvMul(const QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b,
                       const QVNSplitComplex<float>* out, unsigned n) const
{
    // out is const only as a pair of pointers; the arrays behind realp and imagp are written.
    splitMulKernel<256, 8>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
void QVNAVX512F::zvMul(const QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b,
                       const QVNSplitComplex<double>* out, unsigned n) const
{
    splitMulKernel<256, 4>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
void QVNAVX512F::zvMul(QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, unsigned n) const
{
    // Both parts of an element of a enter both results, so the kernel must read them before it
    // stores either.
    splitMulKernel<512, 16>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}
void QVNAVX512F::zvMul(QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b, unsigned n) const
{
    splitMulKernel<512, 8>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}

void QVNAVX512F::zvMulAdd(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out,
                          unsigned n) const
{
    interleavedMulKernel<8>(a, b, out, n, true);
}
void QVNAVX512F::zvMulAdd(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out,
                          unsigned n) const
{
    interleavedMulKernel<4>(a, b, out, n, true);
}
