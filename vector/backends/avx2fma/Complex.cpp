// Complex arithmetic: splitting, sums, products and the interleaved multiply-accumulate.
// QVNAVX512F widens zvAdd and the in-place split product; the rest run the 256-bit code.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"
#include "vector/backends/avx2fma/ComplexKernels.h"

// Adapts two complex layouts to the kernels: interleaved arrays, where each real part is followed
// by its imaginary part, and split arrays, one per part. Splitting turns the first layout into the
// second. Products exist for both, and one interleaved kernel serves zvMul and zvMulAdd through
// its last argument.
void Backend::vComplexToReal(const float* z, float* re, float* im, unsigned n) const
{
    complexToRealKernel(z, re, im, n);
}
void Backend::vComplexToReal(const double* z, double* re, double* im, unsigned n) const
{
    complexToRealKernel(z, re, im, n);
}
// The cast relies on QVNComplex holding re then im with no padding, so that element i sits at
// scalars 2i and 2i + 1.
void Backend::vComplexToReal(const QVNComplex<float>* z, float* re, float* im, unsigned n) const
{
    complexToRealKernel(reinterpret_cast<const float*>(z), re, im, n);
}
void Backend::vComplexToReal(const QVNComplex<double>* z, double* re, double* im, unsigned n) const
{
    complexToRealKernel(reinterpret_cast<const double*>(z), re, im, n);
}

// Both sums are formed before either is stored, so an output array may be the same as an input
// array.
void Backend::zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                    float* outIm, unsigned n) const
{
    complexAddKernel<kWideBits, kWideStep<8, 16>>(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void Backend::zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                    double* outIm, unsigned n) const
{
    complexAddKernel<kWideBits, kWideStep<4, 8>>(aRe, aIm, bRe, bIm, outRe, outIm, n);
}

// With false the old contents of out are not read. (1 + 2i)(3 + 4i) first rounds 2·4 = 8 and 2·3 =
// 6, then fuses 1·3 − 8 = −5 and 1·4 + 6 = 10.
void Backend::zvMul(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out,
                    unsigned n) const
{
    interleavedMulKernel<8>(a, b, out, n, false);
}
void Backend::zvMul(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out,
                    unsigned n) const
{
    interleavedMulKernel<4>(a, b, out, n, false);
}
// Only the struct out points to is const; the arrays behind realp and imagp are written.
void Backend::zvMul(const QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b,
                    const QVNSplitComplex<float>* out, unsigned n) const
{
    splitMulKernel<256, 8>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
void Backend::zvMul(const QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b,
                    const QVNSplitComplex<double>* out, unsigned n) const
{
    splitMulKernel<256, 4>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
// The product replaces a. This works because the kernel loads all four parts before storing;
// writing the real part earlier would corrupt the imaginary one.
void Backend::zvMul(QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, unsigned n) const
{
    splitMulKernel<kWideBits, kWideStep<8, 16>>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}
void Backend::zvMul(QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b, unsigned n) const
{
    splitMulKernel<kWideBits, kWideStep<4, 8>>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}

// With true the product is added to out, which must hold valid values beforehand. Elements past
// the last multiple of 8 fuse the real part into the old value in another order, so their last bit
// can differ from the block result.
void Backend::zvMulAdd(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out,
                       unsigned n) const
{
    interleavedMulKernel<8>(a, b, out, n, true);
}
void Backend::zvMulAdd(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out,
                       unsigned n) const
{
    interleavedMulKernel<4>(a, b, out, n, true);
}
