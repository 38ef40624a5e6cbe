// Complex multiply-accumulate on split arrays, single and with a shared operand; products
// rounded as ComplexProducts.h says. The blocks fold the accumulator in between the two
// products, the tail adds it as the interleaved form does, so the last bits of an element
// depend on which of the two it falls in.
#include "vector/backends/avx/AVXBackend.h"
#include "vector/backends/avx/ComplexProducts.h"

namespace
{
// The blocks of the split-array members fold the accumulator in between the two products.
template <typename V>
V accumulateReal(V ar, V ai, V br, V bi, V cr)
{
    return Products::mulAdd(ar, br, Products::negMulAdd(ai, bi, cr));
}

template <typename V>
V accumulateImag(V ar, V ai, V br, V bi, V ci)
{
    return Products::mulAdd(ar, bi, Products::mulAdd(ai, br, ci));
}

// Blocks of the array form of zvMulAdd: 8 floats (one vector) or 8 doubles (two vectors).
template <typename T>
void mulAddSplit(const T* ar, const T* ai, const T* br, const T* bi, T* cr, T* ci, unsigned n)
{
    runBlocks<T, 8>(
        n,
        [=](auto al, unsigned i) {
            const auto xr = load(al, ar + i), xi = load(al, ai + i), yr = load(al, br + i), yi = load(al, bi + i);
            const auto re = accumulateReal(xr, xi, yr, yi, load(al, cr + i));
            const auto im = accumulateImag(xr, xi, yr, yi, load(al, ci + i));
            store(al, cr + i, re);
            store(al, ci + i, im);
        },
        [=](unsigned i) { accumulateTail(ar[i], ai[i], br[i], bi[i], cr[i], ci[i]); }, ar, ai, br, bi, cr, ci);
}

// C += X·Z and D += Y·Z, each Z element read once for both.
template <typename T>
void mulAdd2(const T* xr, const T* xi, const T* yr, const T* yi, const T* zr, const T* zi, T* cr, T* ci, T* dr,
             T* di, unsigned n)
{
    runBlocks<T, kOne<T>>(
        n,
        [=](auto al, unsigned i) {
            const auto vzr = load(al, zr + i), vzi = load(al, zi + i);
            const auto vxr = load(al, xr + i), vxi = load(al, xi + i), vyr = load(al, yr + i), vyi = load(al, yi + i);
            const auto c1 = accumulateReal(vxr, vxi, vzr, vzi, load(al, cr + i));
            const auto c2 = accumulateImag(vxr, vxi, vzr, vzi, load(al, ci + i));
            const auto d1 = accumulateReal(vyr, vyi, vzr, vzi, load(al, dr + i));
            const auto d2 = accumulateImag(vyr, vyi, vzr, vzi, load(al, di + i));
            store(al, cr + i, c1);
            store(al, ci + i, c2);
            store(al, dr + i, d1);
            store(al, di + i, d2);
        },
        [=](unsigned i) {
            accumulateTail(xr[i], xi[i], zr[i], zi[i], cr[i], ci[i]);
            accumulateTail(yr[i], yi[i], zr[i], zi[i], dr[i], di[i]);
        },
        xr, xi, yr, yi, zr, zi, cr, ci, dr, di);
}
} // namespace

void Backend::zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                       float* outIm, unsigned n) const
{
    mulAddSplit(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void Backend::zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                       double* outIm, unsigned n) const
{
    mulAddSplit(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void Backend::zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* cRe,
                        const float* cIm, float* out1Re, float* out1Im, float* out2Re, float* out2Im,
                        unsigned n) const
{
    mulAdd2(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n);
}
void Backend::zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                        const double* cRe, const double* cIm, double* out1Re, double* out1Im, double* out2Re,
                        double* out2Im, unsigned n) const
{
    mulAdd2(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n);
}
