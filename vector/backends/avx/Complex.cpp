// Complex arithmetic: splitting, sums, products and the interleaved multiply-accumulate;
// plain products, never conjugated, rounded as ComplexProducts.h says. The multiply-accumulate
// groups its tail differently from its blocks, so the last bits of an element depend on
// which of the two it falls in.
#include "vector/backends/avx/AVXBackend.h"
#include "vector/backends/avx/ComplexProducts.h"

namespace
{
// Interleaved lanes (re, im, re, im, ...): duplicate A's parts, swap B's pairs, and one
// alternating subtract/add gives the product in interleaved order.
inline __m256 duplicateReal(__m256 v) { return _mm256_moveldup_ps(v); }

inline __m256d duplicateReal(__m256d v) { return _mm256_movedup_pd(v); }

inline __m256 duplicateImag(__m256 v) { return _mm256_movehdup_ps(v); }

// Each of the four mask bits picks the upper double of its 128-bit half, so (re0, im0, re1, im1)
// becomes (im0, im0, im1, im1).
inline __m256d duplicateImag(__m256d v) { return _mm256_permute_pd(v, 0xF); }

// 0xB1 holds the selectors 1, 0, 3, 2 from the lowest lane up, which exchanges the neighbours
// within each pair.
inline __m256 swapPairs(__m256 v) { return _mm256_permute_ps(v, 0xB1); }

// One bit per output lane: 1, 0, 1, 0 from the lowest up, so each pair takes its upper double
// first and then its lower one.
inline __m256d swapPairs(__m256d v) { return _mm256_permute_pd(v, 0x5); }

template <typename V>
V interleavedProduct(V a, V b)
{
    // Even lanes subtract and odd lanes add. For (1 + 2i)(3 + 4i), the duplicated real part times
    // b gives (3, 4), the duplicated imaginary part times swapped b gives (8, 6), and the result
    // is (3 − 8, 4 + 6) = (−5, 10).
    return Products::mulAddSub(duplicateReal(a), b, mul(duplicateImag(a), swapPairs(b)));
}

template <typename T>
void complexToReal(const T* z, T* re, T* im, unsigned n)
{
    // n counts complex values, so z holds 2n scalars.
    for (unsigned k = 0; k < n; ++k)
    {
        re[k] = z[2 * k];
        im[k] = z[2 * k + 1];
    }
}

template <typename T>
void add(const T* ar, const T* ai, const T* br, const T* bi, T* outRe, T* outIm, unsigned n)
{
    runBlocks<T, kOne<T>>(
        n,
        [=](auto al, unsigned i) {
            // Both sums are formed before either store, so an output array may coincide with an
            // input, even outRe with ai.
            const auto sumRe = ::add(load(al, ar + i), load(al, br + i));
            const auto sumIm = ::add(load(al, ai + i), load(al, bi + i));
            store(al, outRe + i, sumRe);
            store(al, outIm + i, sumIm);
        },
        [=](unsigned i) {
            const T sumRe = ar[i] + br[i], sumIm = ai[i] + bi[i];
            outRe[i] = sumRe;
            outIm[i] = sumIm;
        },
        ar, ai, br, bi, outRe, outIm);
}

// Interleaved blocks: 8 float or 4 double values, two vectors per array.
template <typename T>
constexpr unsigned kInterleavedBlock = sizeof(T) == 4 ? 8 : 4;

template <typename T, typename VectorStep, typename ScalarStep>
void interleaved(unsigned n, VectorStep vectorStep, ScalarStep scalarStep, const T* a, const T* b, const T* out)
{
    // main counts complex values while the vector loop's i counts scalars, hence the bound 2 *
    // main. For 19 float values main is 16, i takes 0, 8, 16 and 24, and the tail handles values
    // 16 to 18.
    const unsigned main = wholeBlocks(n, kInterleavedBlock<T>);
    // The generic parameter al carries the alignment as a type, so one loop body serves both kinds
    // of load and store.
    auto run = [&](auto al) {
        for (unsigned i = 0; i < 2 * main; i += kLanes<T>)
            vectorStep(al, i);
    };
    // A single array that fails the check sends all three through the unaligned loop.
    if (allAligned32(a, b, out))
        run(Aligned {});
    else
        run(Unaligned {});
    // The scalar step receives the offset of the real part; the imaginary part is at the next
    // index.
    for (unsigned k = main; k < n; ++k)
        scalarStep(2 * k);
}

template <typename T>
void mulInterleaved(const QVNComplex<T>* a, const QVNComplex<T>* b, QVNComplex<T>* out, unsigned n)
{
    // Treats the array of structs as one flat run of scalars, which relies on QVNComplex holding
    // re directly followed by im, without padding.
    const T* x = &a->re;
    const T* y = &b->re;
    T* z = &out->re;
    interleaved<T>(
        n, [=](auto al, unsigned i) { store(al, z + i, interleavedProduct(load(al, x + i), load(al, y + i))); },
        [=](unsigned i) {
            // Both parts are computed before z is written because out may be a or b. Squaring i in
            // place would otherwise store re = −1 first and then compute im as −2 instead of 0.
            const T re = productReal(x[i], x[i + 1], y[i], y[i + 1]);
            const T im = productImag(x[i], x[i + 1], y[i], y[i + 1]);
            z[i] = re;
            z[i + 1] = im;
        },
        x, y, z);
}

template <typename T>
void mulAddInterleaved(const QVNComplex<T>* a, const QVNComplex<T>* b, QVNComplex<T>* acc, unsigned n)
{
    const T* x = &a->re;
    const T* y = &b->re;
    T* c = &acc->re;
    interleaved<T>(
        n,
        [=](auto al, unsigned i) {
            // The product is complete and rounded before the accumulator is added. For 19 float
            // values, elements 0 to 15 take this path and 16 to 18 go through accumulateTail, so a
            // different n can change an element's last bits.
            store(al, c + i, ::add(interleavedProduct(load(al, x + i), load(al, y + i)), load(al, c + i)));
        },
        [=](unsigned i) { accumulateTail(x[i], x[i + 1], y[i], y[i + 1], c[i], c[i + 1]); }, x, y, c);
}

template <typename T>
void mulSplit(const T* ar, const T* ai, const T* br, const T* bi, T* outRe, T* outIm, unsigned n)
{
    runBlocks<T, kOne<T>>(
        n,
        [=](auto al, unsigned i) {
            // All four inputs are loaded before the first store. The in-place zvMul depends on
            // this: its outRe is ar, which the imaginary part still needs.
            const auto xr = load(al, ar + i), xi = load(al, ai + i), yr = load(al, br + i), yi = load(al, bi + i);
            store(al, outRe + i, productRealLanes<T>(xr, xi, yr, yi));
            store(al, outIm + i, productImagLanes<T>(xr, xi, yr, yi));
        },
        [=](unsigned i) {
            // Keeps the same order as the blocks: both parts first, then the writes.
            const T re = productReal(ar[i], ai[i], br[i], bi[i]);
            const T im = productImag(ar[i], ai[i], br[i], bi[i]);
            outRe[i] = re;
            outIm[i] = im;
        },
        ar, ai, br, bi, outRe, outIm);
}
} // namespace

void Backend::vComplexToReal(const float* z, float* re, float* im, unsigned n) const { complexToReal(z, re, im, n); }
void Backend::vComplexToReal(const double* z, double* re, double* im, unsigned n) const
{
    complexToReal(z, re, im, n);
}
void Backend::vComplexToReal(const QVNComplex<float>* z, float* re, float* im, unsigned n) const
{
    // The address of the first re turns the struct array into the interleaved scalars that
    // complexToReal reads.
    complexToReal(&z->re, re, im, n);
}
void Backend::vComplexToReal(const QVNComplex<double>* z, double* re, double* im, unsigned n) const
{
    complexToReal(&z->re, re, im, n);
}
void Backend::zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                    float* outIm, unsigned n) const
{
    ::add(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void Backend::zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                    double* outIm, unsigned n) const
{
    ::add(aRe, aIm, bRe, bIm, outRe, outIm, n);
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
    // The const on out covers the struct and its two pointers, not the arrays they point to, which
    // receive the product.
    mulSplit<float>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
void Backend::zvMul(const QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b,
                    const QVNSplitComplex<double>* out, unsigned n) const
{
    mulSplit<double>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
void Backend::zvMul(QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, unsigned n) const
{
    // a is both first factor and destination, so its old values are lost; b is only read unless it
    // shares a's arrays.
    mulSplit<float>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}
void Backend::zvMul(QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b, unsigned n) const
{
    mulSplit<double>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}
void Backend::zvMulAdd(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out,
                       unsigned n) const
{
    // out is read as well as written: the product is added to what it already holds, so the caller
    // has to initialise it before the first call.
    mulAddInterleaved(a, b, out, n);
}
void Backend::zvMulAdd(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out,
                       unsigned n) const
{
    mulAddInterleaved(a, b, out, n);
}
