#pragma once

// Complex arithmetic and multiply-accumulate, interleaved and split, for any register width.
// The complex product a·b rounds ai·bi and ai·br on their own and fuses the products with
// ar: re = ar·br − ai·bi, im = ar·bi + ai·br. The split multiply-accumulate fuses all four
// products into the accumulator in its block part and uses another order in its tail.
// Include after the lane headers of the widths used, and after ElementwiseKernels.h.

#include "vector/QVNValueTypes.h"

namespace
{
template <typename T>
void complexToRealKernel(const T* interleaved, T* re, T* im, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        re[i] = interleaved[2 * i];
        im[i] = interleaved[2 * i + 1];
    }
}

template <unsigned W, unsigned Step, typename T>
void complexAddKernel(const T* ar, const T* ai, const T* br, const T* bi, T* outR, T* outI, unsigned n)
{
    using L = Lanes<W>;
    runBlocks<W, T, Step>(
        n,
        [=](auto al, std::ptrdiff_t i) {
            const auto r = add(L::load(al, ar + i), L::load(al, br + i));
            const auto m = add(L::load(al, ai + i), L::load(al, bi + i));
            L::store(al, outR + i, r);
            L::store(al, outI + i, m);
        },
        [=](std::ptrdiff_t i) {
            const T r = add(ar[i], br[i]), m = add(ai[i], bi[i]);
            outR[i] = r;
            outI[i] = m;
        },
        ar, ai, br, bi, outR, outI);
}

// One 256-bit vector of interleaved products, in interleaved order: duplicate the real and
// the imaginary parts of a, swap each pair of b, round ai·(bi, br), then one alternating
// fused multiply-subtract/add of (ar, ar)·(br, bi) with it.
inline __m256 interleavedProduct(__m256 a, __m256 b)
{
    const __m256 t = mul(_mm256_movehdup_ps(a), _mm256_permute_ps(b, 0xB1));
    return _mm256_fmaddsub_ps(_mm256_moveldup_ps(a), b, t);
}
inline __m256d interleavedProduct(__m256d a, __m256d b)
{
    const __m256d t = mul(_mm256_permute_pd(a, 0xF), _mm256_permute_pd(b, 0x5));
    return _mm256_fmaddsub_pd(_mm256_movedup_pd(a), b, t);
}

// Interleaved arrays as plain element arrays of twice the length; Step counts complex
// elements (two 256-bit vectors per pass).
template <unsigned Step, typename T>
void interleavedMulKernel(const QVNComplex<T>* a, const QVNComplex<T>* b, QVNComplex<T>* out, unsigned n,
                          bool accumulate)
{
    using L = Lanes<256>;
    const T* pa = reinterpret_cast<const T*>(a);
    const T* pb = reinterpret_cast<const T*>(b);
    T* po = reinterpret_cast<T*>(out);
    constexpr unsigned lanes = kLanes<256, T>;
    const int count = static_cast<int>(n);
    const int blockEnd = count - count % int(Step);
    auto blockPart = [&](auto al) {
        for (int i = 0; i < 2 * blockEnd; i += lanes)
        {
            auto p = interleavedProduct(L::load(al, pa + i), L::load(al, pb + i));
            if (accumulate)
                p = add(p, L::load(al, po + i));
            L::store(al, po + i, p);
        }
    };
    if (allAligned<256>(pa, pb, po))
        blockPart(Aligned {});
    else
        blockPart(Unaligned {});
    for (int i = blockEnd; i < count; ++i)
    {
        const T ar = a[i].re, ai = a[i].im, br = b[i].re, bi = b[i].im;
        const T im = fused(ar, bi, mul(ai, br));
        if (accumulate)
        {
            const T s = fused(ar, br, out[i].re);
            const T oldIm = out[i].im;
            out[i].re = fused(-ai, bi, s);
            out[i].im = add(im, oldIm);
        }
        else
        {
            out[i].re = fused(ar, br, mul(-ai, bi));
            out[i].im = im;
        }
    }
}

// Split operands: out = a·b element by element.
template <unsigned W, unsigned Step, typename T>
void splitMulKernel(const T* ar, const T* ai, const T* br, const T* bi, T* outR, T* outI, unsigned n)
{
    using L = Lanes<W>;
    runBlocks<W, T, Step>(
        n,
        [=](auto al, std::ptrdiff_t i) {
            const auto xr = L::load(al, ar + i), xi = L::load(al, ai + i);
            const auto yr = L::load(al, br + i), yi = L::load(al, bi + i);
            const auto re = fmsub(xr, yr, mul(xi, yi));
            const auto im = fmadd(xr, yi, mul(xi, yr));
            L::store(al, outR + i, re);
            L::store(al, outI + i, im);
        },
        [=](std::ptrdiff_t i) {
            const T xr = ar[i], xi = ai[i], yr = br[i], yi = bi[i];
            outR[i] = fused(xr, yr, -mul(xi, yi));
            outI[i] = fused(xr, yi, mul(xi, yr));
        },
        ar, ai, br, bi, outR, outI);
}

// C ← C + A·B on split arrays. Block: Cr = fma(Ar, Br, fma(−Ai, Bi, Cr)),
// Ci = fma(Ar, Bi, fma(Ai, Br, Ci)); tail: Cr = fma(−Ai, Bi, fma(Ar, Br, Cr)),
// Ci = (fma(Ar, Bi, Ai·Br)) + Ci.
template <typename V>
void macBlock(V ar, V ai, V br, V bi, V& cr, V& ci)
{
    cr = fmadd(ar, br, fnmadd(ai, bi, cr));
    ci = fmadd(ar, bi, fmadd(ai, br, ci));
}

template <typename T>
void macTail(T ar, T ai, T br, T bi, T& cr, T& ci)
{
    const T re = fused(-ai, bi, fused(ar, br, cr));
    const T im = add(fused(ar, bi, mul(ai, br)), ci);
    cr = re;
    ci = im;
}

template <unsigned W, unsigned Step, typename T>
void splitMulAddKernel(const T* ar, const T* ai, const T* br, const T* bi, T* cr, T* ci, unsigned n)
{
    using L = Lanes<W>;
    runBlocks<W, T, Step>(
        n,
        [=](auto al, std::ptrdiff_t i) {
            auto r = L::load(al, cr + i), m = L::load(al, ci + i);
            macBlock(L::load(al, ar + i), L::load(al, ai + i), L::load(al, br + i), L::load(al, bi + i), r, m);
            L::store(al, cr + i, r);
            L::store(al, ci + i, m);
        },
        [=](std::ptrdiff_t i) { macTail(ar[i], ai[i], br[i], bi[i], cr[i], ci[i]); }, ar, ai, br, bi, cr, ci);
}

// C ← C + A·X and D ← D + B·X in one pass; the tail stores C before it computes D.
template <unsigned W, unsigned Step, typename T>
void splitMulAdd2Kernel(const T* ar, const T* ai, const T* br, const T* bi, const T* xr, const T* xi, T* cr, T* ci,
                        T* dr, T* di, unsigned n)
{
    using L = Lanes<W>;
    runBlocks<W, T, Step>(
        n,
        [=](auto al, std::ptrdiff_t i) {
            const auto vxr = L::load(al, xr + i), vxi = L::load(al, xi + i);
            const auto var = L::load(al, ar + i), vai = L::load(al, ai + i);
            const auto vbr = L::load(al, br + i), vbi = L::load(al, bi + i);
            auto vcr = L::load(al, cr + i), vci = L::load(al, ci + i);
            auto vdr = L::load(al, dr + i), vdi = L::load(al, di + i);
            macBlock(var, vai, vxr, vxi, vcr, vci);
            macBlock(vbr, vbi, vxr, vxi, vdr, vdi);
            L::store(al, cr + i, vcr);
            L::store(al, ci + i, vci);
            L::store(al, dr + i, vdr);
            L::store(al, di + i, vdi);
        },
        [=](std::ptrdiff_t i) {
            macTail(ar[i], ai[i], xr[i], xi[i], cr[i], ci[i]);
            macTail(br[i], bi[i], xr[i], xi[i], dr[i], di[i]);
        },
        ar, ai, br, bi, xr, xi, cr, ci, dr, di);
}
} // namespace
