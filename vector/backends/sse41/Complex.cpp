// Complex-vector operations of the SSE4.1 implementation: plain products, never conjugated,
// every product and sum rounded on its own in the groupings below.
#include "vector/backends/sse41/QVNSSE41.h"
#include "vector/backends/sse41/SSE41Bits.h"

#include <pmmintrin.h>

namespace
{
// Interleaved products: duplicate the real (and the imaginary) parts of a, swap the lanes of
// b, and combine with one alternating subtract-add.
inline __m128 interleavedProduct(__m128 a, __m128 b)
{
    const __m128 swapped = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_addsub_ps(_mm_mul_ps(_mm_moveldup_ps(a), b), _mm_mul_ps(_mm_movehdup_ps(a), swapped));
}
inline __m128d interleavedProduct(__m128d a, __m128d b)
{
    const __m128d swapped = _mm_shuffle_pd(b, b, 1);
    return _mm_addsub_pd(_mm_mul_pd(_mm_movedup_pd(a), b), _mm_mul_pd(_mm_unpackhi_pd(a, a), swapped));
}

// Interleaved arrays in blocks of Block complex elements; a step covers one register
// (two float or one double complex element).
template <typename T, unsigned Block, typename VectorStep, typename ScalarStep, typename... P>
void runInterleaved(unsigned n, VectorStep vectorStep, ScalarStep scalarStep, const P*... operands)
{
    constexpr unsigned perRegister = kLanes<T> / 2;
    const unsigned main = n - n % Block;
    auto vectorPart = [&](auto alignment) {
        for (unsigned i = 0; i < main; i += perRegister)
            vectorStep(alignment, 2 * i);
    };
    if (allAligned16(operands...))
        vectorPart(Aligned{});
    else
        vectorPart(Unaligned{});
    for (unsigned i = main; i < n; ++i)
        scalarStep(2 * i);
}

template <typename T>
void complexToReal(const T* z, T* re, T* im, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        re[i] = z[2 * i];
        im[i] = z[2 * i + 1];
    }
}

template <typename T>
void addSplit(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* outRe, T* outIm, unsigned n)
{
    runBlocks<T, kRegs1<T>>(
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
    const T* x = &a->re;
    const T* y = &b->re;
    T* o = &out->re;
    runInterleaved<T, kRegs2<T> / 2>(
        n, [=](auto al, unsigned i) { store(al, o + i, interleavedProduct(load(al, x + i), load(al, y + i))); },
        [=](unsigned i) {
            const T ar = x[i], ai = x[i + 1], br = y[i], bi = y[i + 1];
            o[i] = ar * br - ai * bi;
            o[i + 1] = ar * bi + ai * br;
        },
        x, y, o);
}

template <typename T>
void mulSplit(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* outRe, T* outIm, unsigned n)
{
    runBlocks<T, kRegs1<T>>(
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

template <typename T>
void mulAddInterleaved(const QVNComplex<T>* a, const QVNComplex<T>* b, QVNComplex<T>* out, unsigned n)
{
    const T* x = &a->re;
    const T* y = &b->re;
    T* o = &out->re;
    runInterleaved<T, kRegs2<T> / 2>(
        n,
        [=](auto al, unsigned i) {
            const auto product = interleavedProduct(load(al, x + i), load(al, y + i));
            store(al, o + i, add(load(al, o + i), product));
        },
        [=](unsigned i) {
            const T ar = x[i], ai = x[i + 1], br = y[i], bi = y[i + 1];
            o[i] = (ar * br + o[i]) - ai * bi;
            o[i + 1] = (ar * bi + ai * br) + o[i + 1];
        },
        x, y, o);
}

// out += a · b on split arrays; the main part and the tail group the sums differently.
template <typename T>
struct SplitMulAdd
{
    template <typename V>
    static void lanes(V ar, V ai, V br, V bi, V& outRe, V& outIm)
    {
        const V r = add(mul(ar, br), sub(outRe, mul(ai, bi)));
        const V m = add(mul(ar, bi), add(mul(ai, br), outIm));
        outRe = r;
        outIm = m;
    }
    static void scalar(T ar, T ai, T br, T bi, T& outRe, T& outIm)
    {
        const T r = (ar * br + outRe) - ai * bi;
        const T m = (ar * bi + ai * br) + outIm;
        outRe = r;
        outIm = m;
    }
};

template <typename T, unsigned Block>
void mulAddSplit(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* outRe, T* outIm, unsigned n)
{
    runBlocks<T, Block>(
        n,
        [=](auto al, unsigned i) {
            auto orv = load(al, outRe + i), oiv = load(al, outIm + i);
            SplitMulAdd<T>::lanes(load(al, aRe + i), load(al, aIm + i), load(al, bRe + i), load(al, bIm + i), orv,
                                  oiv);
            store(al, outRe + i, orv);
            store(al, outIm + i, oiv);
        },
        [=](unsigned i) { SplitMulAdd<T>::scalar(aRe[i], aIm[i], bRe[i], bIm[i], outRe[i], outIm[i]); }, aRe, aIm,
        bRe, bIm, outRe, outIm);
}

template <typename T>
void mulAdd2Split(const T* aRe, const T* aIm, const T* bRe, const T* bIm, const T* cRe, const T* cIm, T* o1Re,
                  T* o1Im, T* o2Re, T* o2Im, unsigned n)
{
    runBlocks<T, kRegs1<T>>(
        n,
        [=](auto al, unsigned i) {
            const auto cr = load(al, cRe + i), ci = load(al, cIm + i);
            const auto ar = load(al, aRe + i), ai = load(al, aIm + i);
            const auto br = load(al, bRe + i), bi = load(al, bIm + i);
            auto r1 = load(al, o1Re + i), i1 = load(al, o1Im + i);
            auto r2 = load(al, o2Re + i), i2 = load(al, o2Im + i);
            SplitMulAdd<T>::lanes(ar, ai, cr, ci, r1, i1);
            SplitMulAdd<T>::lanes(br, bi, cr, ci, r2, i2);
            store(al, o1Re + i, r1);
            store(al, o1Im + i, i1);
            store(al, o2Re + i, r2);
            store(al, o2Im + i, i2);
        },
        [=](unsigned i) {
            const T cr = cRe[i], ci = cIm[i], br = bRe[i], bi = bIm[i];
            SplitMulAdd<T>::scalar(aRe[i], aIm[i], cr, ci, o1Re[i], o1Im[i]);
            SplitMulAdd<T>::scalar(br, bi, cr, ci, o2Re[i], o2Im[i]);
        },
        aRe, aIm, bRe, bIm, cRe, cIm, o1Re, o1Im, o2Re, o2Im);
}
} // namespace

void QVNSSE41::vComplexToReal(const float* z, float* re, float* im, unsigned n) const { complexToReal(z, re, im, n); }
void QVNSSE41::vComplexToReal(const double* z, double* re, double* im, unsigned n) const
{
    complexToReal(z, re, im, n);
}
void QVNSSE41::vComplexToReal(const QVNComplex<float>* z, float* re, float* im, unsigned n) const
{
    complexToReal(&z->re, re, im, n);
}
void QVNSSE41::vComplexToReal(const QVNComplex<double>* z, double* re, double* im, unsigned n) const
{
    complexToReal(&z->re, re, im, n);
}

void QVNSSE41::zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                     float* outIm, unsigned n) const
{
    addSplit(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void QVNSSE41::zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                     double* outIm, unsigned n) const
{
    addSplit(aRe, aIm, bRe, bIm, outRe, outIm, n);
}

void QVNSSE41::zvMul(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out, unsigned n) const
{
    mulInterleaved(a, b, out, n);
}
void QVNSSE41::zvMul(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out,
                     unsigned n) const
{
    mulInterleaved(a, b, out, n);
}
void QVNSSE41::zvMul(const QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b,
                     const QVNSplitComplex<float>* out, unsigned n) const
{
    mulSplit<float>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
void QVNSSE41::zvMul(const QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b,
                     const QVNSplitComplex<double>* out, unsigned n) const
{
    mulSplit<double>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
void QVNSSE41::zvMul(QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, unsigned n) const
{
    mulSplit<float>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}
void QVNSSE41::zvMul(QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b, unsigned n) const
{
    mulSplit<double>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}

void QVNSSE41::zvMulAdd(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out,
                        unsigned n) const
{
    mulAddInterleaved(a, b, out, n);
}
void QVNSSE41::zvMulAdd(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out,
                        unsigned n) const
{
    mulAddInterleaved(a, b, out, n);
}
void QVNSSE41::zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                        float* outIm, unsigned n) const
{
    mulAddSplit<float, 4>(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void QVNSSE41::zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                        double* outIm, unsigned n) const
{
    mulAddSplit<double, 4>(aRe, aIm, bRe, bIm, outRe, outIm, n);
}

void QVNSSE41::zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* cRe,
                         const float* cIm, float* out1Re, float* out1Im, float* out2Re, float* out2Im,
                         unsigned n) const
{
    mulAdd2Split(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n);
}
void QVNSSE41::zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                         const double* cRe, const double* cIm, double* out1Re, double* out1Im, double* out2Re,
                         double* out2Im, unsigned n) const
{
    mulAdd2Split(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n);
}
