// Complex-vector operations of the SSE4.1 implementation: splitting, sums, products and the
// interleaved multiply-accumulate; plain products, never conjugated, every product and sum
// rounded on its own in the groupings below.
#include "vector/backends/sse41/SSE41Backend.h"

#include <pmmintrin.h>

namespace
{
// Interleaved products: duplicate the real (and the imaginary) parts of a, swap the lanes of
// b, and combine with one alternating subtract-add.
inline __m128 interleavedProduct(__m128 a, __m128 b)
{
    // Each pair (br, bi) becomes (bi, br), which lines up the factors of ai: bi in the real lane,
    // br in the imaginary one.
    const __m128 swapped = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1));
    // Subtracts in the even lanes and adds in the odd ones. For (1 + 2i)(3 + 4i) the products are
    // (3, 4) and (8, 6), giving (-5, 10).
    return _mm_addsub_ps(_mm_mul_ps(_mm_moveldup_ps(a), b), _mm_mul_ps(_mm_movehdup_ps(a), swapped));
}

inline __m128d interleavedProduct(__m128d a, __m128d b)
{
    const __m128d swapped = _mm_shuffle_pd(b, b, 1);
    // A register holds one complex double here; unpackhi of a with itself supplies the doubled
    // imaginary part.
    return _mm_addsub_pd(_mm_mul_pd(_mm_movedup_pd(a), b), _mm_mul_pd(_mm_unpackhi_pd(a, a), swapped));
}

// Interleaved arrays in blocks of Block complex elements; a step covers one register
// (two float or one double complex element).
template <typename T, unsigned Block, typename VectorStep, typename ScalarStep, typename... P>
void runInterleaved(unsigned n, VectorStep vectorStep, ScalarStep scalarStep, const P*... operands)
{
    constexpr unsigned perRegister = kLanes<T> / 2;
    // Block must be a multiple of perRegister, or the last vector step would run past main. With
    // floats, Block 4 and n = 7, the vector steps start at elements 0 and 2 and the scalar steps
    // handle 4, 5 and 6.
    const unsigned main = n - n % Block;
    auto vectorPart = [&](auto alignment) {
        for (unsigned i = 0; i < main; i += perRegister)
            vectorStep(alignment, 2 * i);
    };
    // Aligned loads and stores fault on other addresses, so one unaligned operand moves the whole
    // vector part to the unaligned form. main is the same in both cases, so alignment does not
    // affect which elements the tail handles.
    if (allAligned16(operands...))
        vectorPart(Aligned {});
    else
        vectorPart(Unaligned {});
    for (unsigned i = main; i < n; ++i)
        scalarStep(2 * i);
}

// z holds 2 * n scalars, real parts at even and imaginary parts at odd indexes; re and im receive
// n each.
template <typename T>
void complexToReal(const T* z, T* re, T* im, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        re[i] = z[2 * i];
        im[i] = z[2 * i + 1];
    }
}

// Both sums read their inputs before either store, so the outputs may be the input arrays
// themselves.
template <typename T>
void addSplit(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* outRe, T* outIm, unsigned n)
{
    runBlocks<T, kOne<T>>(
        n,
        [=](auto al, unsigned i) {
            const auto ar = load(al, aRe + i), ai = load(al, aIm + i);
            const auto br = load(al, bRe + i), bi = load(al, bIm + i);
            store(al, outRe + i, add(ar, br));
            store(al, outIm + i, add(ai, bi));
        },
        [=](unsigned i) {
            const T ar = aRe[i], ai = aIm[i], br = bRe[i], bi = bIm[i];
            outRe[i] = ar + br;
            outIm[i] = ai + bi;
        },
        aRe, aIm, bRe, bIm, outRe, outIm);
}

template <typename T>
void mulInterleaved(const QVNComplex<T>* a, const QVNComplex<T>* b, QVNComplex<T>* out, unsigned n)
{
    // Views the structs as flat arrays, so that x[i + 1] is the imaginary part; this relies on
    // that part directly following re.
    const T* x = &a->re;
    const T* y = &b->re;
    T* o = &out->re;
    runInterleaved<T, kTwo<T> / 2>(
        n, [=](auto al, unsigned i) { store(al, o + i, interleavedProduct(load(al, x + i), load(al, y + i))); },
        [=](unsigned i) {
            // Copied first because o may be x or y: writing o[i] would otherwise change a real
            // part that the imaginary sum still needs.
            const T ar = x[i], ai = x[i + 1], br = y[i], bi = y[i + 1];
            o[i] = ar * br - ai * bi;
            o[i + 1] = ar * bi + ai * br;
        },
        x, y, o);
}

// Each step loads all four inputs before its first store. The in-place zvMul depends on this, as
// it passes the arrays of a as outputs too.
template <typename T>
void mulSplit(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* outRe, T* outIm, unsigned n)
{
    runBlocks<T, kOne<T>>(
        n,
        [=](auto al, unsigned i) {
            const auto ar = load(al, aRe + i), ai = load(al, aIm + i);
            const auto br = load(al, bRe + i), bi = load(al, bIm + i);
            store(al, outRe + i, sub(mul(ar, br), mul(ai, bi)));
            store(al, outIm + i, add(mul(ar, bi), mul(ai, br)));
        },
        [=](unsigned i) {
            const T ar = aRe[i], ai = aIm[i], br = bRe[i], bi = bIm[i];
            outRe[i] = ar * br - ai * bi;
            outIm[i] = ar * bi + ai * br;
        },
        aRe, aIm, bRe, bIm, outRe, outIm);
}

// Adds each product to what out already holds, so the caller must have filled out beforehand.
template <typename T>
void mulAddInterleaved(const QVNComplex<T>* a, const QVNComplex<T>* b, QVNComplex<T>* out, unsigned n)
{
    const T* x = &a->re;
    const T* y = &b->re;
    T* o = &out->re;
    runInterleaved<T, kTwo<T> / 2>(
        n,
        [=](auto al, unsigned i) {
            const auto product = interleavedProduct(load(al, x + i), load(al, y + i));
            store(al, o + i, add(load(al, o + i), product));
        },
        [=](unsigned i) {
            const T ar = x[i], ai = x[i + 1], br = y[i], bi = y[i + 1];
            // The tail adds the old real part between the two products, while the vector step adds
            // it after the subtraction. Rounding can therefore differ slightly between an element
            // in a block and the same element in the tail; the imaginary part uses the same
            // grouping in both.
            o[i] = (ar * br + o[i]) - ai * bi;
            o[i + 1] = (ar * bi + ai * br) + o[i + 1];
        },
        x, y, o);
}
} // namespace

void Backend::vComplexToReal(const float* z, float* re, float* im, unsigned n) const { complexToReal(z, re, im, n); }
void Backend::vComplexToReal(const double* z, double* re, double* im, unsigned n) const
{
    complexToReal(z, re, im, n);
}
void Backend::vComplexToReal(const QVNComplex<float>* z, float* re, float* im, unsigned n) const
{
    // The address of the first real part serves as the flat array z.
    complexToReal(&z->re, re, im, n);
}
void Backend::vComplexToReal(const QVNComplex<double>* z, double* re, double* im, unsigned n) const
{
    complexToReal(&z->re, re, im, n);
}
void Backend::zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                    float* outIm, unsigned n) const
{
    addSplit(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void Backend::zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                    double* outIm, unsigned n) const
{
    addSplit(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void Backend::zvMul(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out, unsigned n) const
{
    mulInterleaved(a, b, out, n);
}
void Backend::zvMul(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out,
                    unsigned n) const
{
    mulInterleaved(a, b, out, n);
}
void Backend::zvMul(const QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b,
                    const QVNSplitComplex<float>* out, unsigned n) const
{
    mulSplit<float>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
void Backend::zvMul(const QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b,
                    const QVNSplitComplex<double>* out, unsigned n) const
{
    mulSplit<double>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
// The result overwrites the arrays of a; passing the same arrays as b squares a.
void Backend::zvMul(QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, unsigned n) const
{
    mulSplit<float>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}
void Backend::zvMul(QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b, unsigned n) const
{
    mulSplit<double>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}
void Backend::zvMulAdd(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out,
                       unsigned n) const
{
    mulAddInterleaved(a, b, out, n);
}
void Backend::zvMulAdd(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out,
                       unsigned n) const
{
    mulAddInterleaved(a, b, out, n);
}
