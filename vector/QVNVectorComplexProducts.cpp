// Complex-vector functions of the exported API that forward to the current implementation,
// and the packed forms of the multiply-accumulates.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

namespace
{
// Element 0 of a packed real spectrum holds two real values (zero frequency in the real
// part, the highest frequency in the imaginary part); each is multiplied on its own.
template <typename T>
void mulAddPacked(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* outRe, T* outIm, unsigned n, bool packed)
{
    // Element 0 is read below, so an empty packed call has to leave by this branch as well.
    if (!packed || n == 0)
    {
        gQVNSIMD->zvMulAdd(aRe, aIm, bRe, bIm, outRe, outIm, n);
        return;
    }
    // The complex product adds aRe·bRe - aIm·bIm to the real part, while a packed element 0 needs
    // aRe·bRe there and aIm·bIm in the imaginary part. p is the term that has to be moved from one
    // to the other.
    const T p = aIm[0] * bIm[0];
    // Taken before the call, because zvMulAdd overwrites outIm[0] with the ordinary cross terms
    // and the old sum would be lost.
    const T q = outIm[0] + p;
    gQVNSIMD->zvMulAdd(aRe, aIm, bRe, bIm, outRe, outIm, n);
    // Adding p cancels the subtraction made by the complex product, and q replaces the cross
    // terms. With a = (2, 3), b = (5, 7) and out = (1, 1), p is 21 and q is 22; the call leaves
    // (-10, 30) and the correction turns it into (11, 22).
    outRe[0] += p;
    outIm[0] = q;
}

template <typename T>
void mulAdd2Packed(const T* aRe, const T* aIm, const T* bRe, const T* bIm, const T* cRe, const T* cIm, T* o1Re,
                   T* o1Im, T* o2Re, T* o2Im, unsigned n, bool packed)
{
    // Same guard as in mulAddPacked: without packing, or without any element, there is nothing to
    // correct.
    if (!packed || n == 0)
    {
        gQVNSIMD->zvMulAdd2(aRe, aIm, bRe, bIm, cRe, cIm, o1Re, o1Im, o2Re, o2Im, n);
        return;
    }
    // c is the factor shared by both products, a·c going to o1 and b·c to o2, so each output needs
    // its own correction term.
    const T p1 = aIm[0] * cIm[0];
    const T p2 = bIm[0] * cIm[0];
    // Both imaginary sums are saved before the call changes o1Im[0] and o2Im[0].
    const T q1 = o1Im[0] + p1;
    const T q2 = o2Im[0] + p2;
    gQVNSIMD->zvMulAdd2(aRe, aIm, bRe, bIm, cRe, cIm, o1Re, o1Im, o2Re, o2Im, n);
    // Each output is repaired independently. For a = (1, 2), c = (3, 4) and o1 starting at zero,
    // the call leaves (-5, 10) and p1 = 8 brings it to (3, 8), the two separate products.
    o1Re[0] += p1;
    o1Im[0] = q1;
    o2Re[0] += p2;
    o2Im[0] = q2;
}
} // namespace

// Every function from here on reaches gQVNSIMD, directly or through the packed helpers, so it must
// refer to an implementation before the first call. The argument types select the overload that
// runs.
void vQVN_vComplexToReal(const float* z, float* re, float* im, unsigned n) { gQVNSIMD->vComplexToReal(z, re, im, n); }
void vQVN_vComplexToReal(const double* z, double* re, double* im, unsigned n)
{
    gQVNSIMD->vComplexToReal(z, re, im, n);
}
void vQVN_vComplexToReal(const QVNComplex<float>* z, float* re, float* im, unsigned n)
{
    gQVNSIMD->vComplexToReal(z, re, im, n);
}
void vQVN_vComplexToReal(const QVNComplex<double>* z, double* re, double* im, unsigned n)
{
    gQVNSIMD->vComplexToReal(z, re, im, n);
}
// The split form only carries pointers, so realp and imagp must already refer to storage for the
// result.
void vQVN_vComplexToReal(const QVNComplex<float>* z, QVNSplitComplex<float>* out, unsigned n)
{
    gQVNSIMD->vComplexToReal(z, out->realp, out->imagp, n);
}
void vQVN_vComplexToReal(const QVNComplex<double>* z, QVNSplitComplex<double>* out, unsigned n)
{
    gQVNSIMD->vComplexToReal(z, out->realp, out->imagp, n);
}

void vQVN_zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe, float* outIm,
                unsigned n)
{
    gQVNSIMD->zvAdd(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void vQVN_zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                double* outIm, unsigned n)
{
    gQVNSIMD->zvAdd(aRe, aIm, bRe, bIm, outRe, outIm, n);
}

void vQVN_zvMul(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out, unsigned n)
{
    gQVNSIMD->zvMul(a, b, out, n);
}
void vQVN_zvMul(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out, unsigned n)
{
    gQVNSIMD->zvMul(a, b, out, n);
}
// Split operands are passed on whole here, unlike the split conversions above, which unpack them
// into two pointers.
void vQVN_zvMul(const QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b,
                const QVNSplitComplex<double>* out, unsigned n)
{
    gQVNSIMD->zvMul(a, b, out, n);
}
void vQVN_zvMul(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                double* outIm, unsigned n)
{
    // QVNSplitComplex holds non-const pointers, so const input needs a cast to fit into it. The
    // inputs are then handed on only through pointers to const structs. These wrappers live on the
    // stack and are valid only during the call.
    const QVNSplitComplex<double> a { const_cast<double*>(aRe), const_cast<double*>(aIm) };
    const QVNSplitComplex<double> b { const_cast<double*>(bRe), const_cast<double*>(bIm) };
    const QVNSplitComplex<double> out { outRe, outIm };
    gQVNSIMD->zvMul(&a, &b, &out, n);
}
// In-place form: a is the only operand that is not const and receives the product.
void vQVN_zvMul(QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, unsigned n) { gQVNSIMD->zvMul(a, b, n); }
void vQVN_zvMul(QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b, unsigned n)
{
    gQVNSIMD->zvMul(a, b, n);
}

// Interleaved data has no packed option, so element 0 is treated as an ordinary complex number
// like the rest.
void vQVN_zvMulAdd(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out, unsigned n)
{
    gQVNSIMD->zvMulAdd(a, b, out, n);
}
void vQVN_zvMulAdd(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out, unsigned n)
{
    gQVNSIMD->zvMulAdd(a, b, out, n);
}
// packed changes the result for element 0 only; the other elements get the plain complex
// multiply-accumulate either way.
void vQVN_zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                   float* outIm, unsigned n, bool packed)
{
    mulAddPacked(aRe, aIm, bRe, bIm, outRe, outIm, n, packed);
}
void vQVN_zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                   double* outIm, unsigned n, bool packed)
{
    mulAddPacked(aRe, aIm, bRe, bIm, outRe, outIm, n, packed);
}
void vQVN_zvMulAdd(const QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, QVNSplitComplex<float>* out,
                   unsigned n, bool packed)
{
    mulAddPacked<float>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n, packed);
}
void vQVN_zvMulAdd(const QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b, QVNSplitComplex<double>* out,
                   unsigned n, bool packed)
{
    mulAddPacked<double>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n, packed);
}

// out1 accumulates a·c and out2 accumulates b·c. The packed flag applies to both outputs together.
void vQVN_zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* cRe,
                    const float* cIm, float* out1Re, float* out1Im, float* out2Re, float* out2Im, unsigned n,
                    bool packed)
{
    mulAdd2Packed(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n, packed);
}
void vQVN_zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm, const double* cRe,
                    const double* cIm, double* out1Re, double* out1Im, double* out2Re, double* out2Im, unsigned n,
                    bool packed)
{
    mulAdd2Packed(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n, packed);
}
