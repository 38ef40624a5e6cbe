#pragma once

// Table look-up with linear interpolation (clamped or extrapolated) and quadratic
// interpolation, for any register width. The block part and the tail compute the same
// value in exact arithmetic with different orders, so they may differ in the last bit. No
// step reads outside the table: the upper neighbour of the last entry is the last entry
// itself. Neighbours come either from scalar loads over a scratch array on the stack, or
// (Gather = true) from hardware gathers. Include after the lane headers of the widths used,
// and after ElementwiseKernels.h.

#include <cstdint>

namespace
{
// Truncation toward zero, inexact suppressed, in vectors.
template <typename V>
V truncated(V v)
{
    return roundWith<_MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC>(v);
}

// Neighbours lo = tab[k] and hi = tab[min(k + 1, last)] of the whole-valued index vector kf.
template <unsigned W, typename T, typename V>
void neighboursByLoads(const T* tab, std::int64_t last, V kf, V& lo, V& hi)
{
    constexpr unsigned lanes = kLanes<W, T>;
    alignas(64) T index[lanes];
    alignas(64) T upper[lanes];
    Lanes<W>::store(Aligned {}, index, kf);
    for (unsigned l = 0; l < lanes; ++l)
    {
        const std::int64_t k = static_cast<std::int32_t>(index[l]);
        index[l] = tab[k];
        upper[l] = tab[k + 1 < last ? k + 1 : last];
    }
    lo = Lanes<W>::load(Aligned {}, index);
    hi = Lanes<W>::load(Aligned {}, upper);
}

template <unsigned W, typename T, typename V>
void neighbours(const T* tab, std::int64_t last, V kf, V& lo, V& hi)
{
    if constexpr (W == 512 && sizeof(T) == 4)
    {
        const __m512i k = _mm512_cvttps_epi32(kf);
        const __m512i kUp = _mm512_min_epi32(_mm512_add_epi32(k, _mm512_set1_epi32(1)),
                                             _mm512_set1_epi32(static_cast<std::int32_t>(last)));
        lo = _mm512_i32gather_ps(k, tab, 4);
        hi = _mm512_i32gather_ps(kUp, tab, 4);
    }
    else
        neighboursByLoads<W, T>(tab, last, kf, lo, hi);
}

// Scalar tail shared by both look-ups inside the table, 0 <= t < M − 1.
template <typename T>
T interpolateInside(const T* tab, T t)
{
    const T kf = towardZero(t);
    const std::int64_t k = static_cast<std::int32_t>(kf);
    const T f = t - kf;
    const T g = T(1) - f;
    const T p = f * tab[k + 1];
    return fused(g, tab[k], p);
}

// Index t = A·a + b (fused), clamped to [0, M − 1].
template <unsigned W, unsigned Step, typename T>
void tableKernel(const T* a, T scale, T offset, const T* tab, unsigned length, T* out, unsigned n)
{
    if (length == 0)
    {
        // No entry to read: zeros, as every backend gives.
        for (unsigned i = 0; i < n; ++i)
            out[i] = T(0);
        return;
    }
    using L = Lanes<W>;
    const T lastIndex = static_cast<T>(length - 1u);
    const std::int64_t last = length - 1u;
    const auto vScale = L::broadcast(scale), vOffset = L::broadcast(offset);
    const auto zero = L::broadcast(T(0)), vLast = L::broadcast(lastIndex);
    runBlocks<W, T, Step>(
        n,
        [&](auto al, std::ptrdiff_t i) {
            const auto t = fmadd(L::load(al, a + i), vScale, vOffset);
            const auto c = min(max(t, zero), vLast);
            const auto kf = truncated(c);
            const auto f = sub(c, kf);
            std::remove_const_t<decltype(kf)> lo, hi;
            neighbours<W, T>(tab, last, kf, lo, hi);
            L::store(al, out + i, fmadd(f, sub(hi, lo), lo));
        },
        [&](std::ptrdiff_t i) {
            const T t = fused(a[i], scale, offset);
            if (t < T(0))
                out[i] = tab[0];
            else if (t < lastIndex)
                out[i] = interpolateInside(tab, t);
            else
                out[i] = tab[last];
        },
        a, out);
}

// As tableKernel inside the table; the first and last segments continue as straight lines.
template <unsigned W, unsigned Step, typename T>
void extrapolatingTableKernel(const T* a, T scale, T offset, const T* tab, unsigned length, T* out, unsigned n)
{
    if (length < 2)
    {
        // Too short for an end segment: an empty table gives zeros, one entry that entry.
        const T only = length == 0 ? T(0) : tab[0];
        for (unsigned i = 0; i < n; ++i)
            out[i] = only;
        return;
    }
    using L = Lanes<W>;
    const T lastIndex = static_cast<T>(length - 1u);
    const std::int64_t last = length - 1u;
    const T s0 = tab[1] - tab[0];
    const T s1 = tab[last] - tab[last - 1];
    const auto vScale = L::broadcast(scale), vOffset = L::broadcast(offset);
    const auto zero = L::broadcast(T(0)), vLast = L::broadcast(lastIndex);
    const auto vs0 = L::broadcast(s0), vs1 = L::broadcast(s1);
    runBlocks<W, T, Step>(
        n,
        [&](auto al, std::ptrdiff_t i) {
            const auto t = fmadd(L::load(al, a + i), vScale, vOffset);
            const auto p = max(t, zero);
            const auto c = min(p, vLast);
            const auto kf = truncated(c);
            const auto f = sub(c, kf);
            const auto below = sub(t, p);
            const auto beyond = sub(t, min(t, vLast));
            const auto e = fmadd(vs1, beyond, mul(vs0, below));
            std::remove_const_t<decltype(kf)> lo, hi;
            neighbours<W, T>(tab, last, kf, lo, hi);
            L::store(al, out + i, fmadd(f, sub(hi, lo), add(lo, e)));
        },
        [&](std::ptrdiff_t i) {
            const T t = fused(a[i], scale, offset);
            if (t < T(0))
                out[i] = fused(t, s0, tab[0]);
            else if (t < lastIndex)
                out[i] = interpolateInside(tab, t);
            else
                out[i] = fused(t - lastIndex, s1, tab[last]);
        },
        a, out);
}

// tab[k−1], tab[k], tab[k+1] for the whole-valued index vector kf (kf >= 1).
template <bool Gather, typename T, typename V>
void quadNeighbours(const T* tab, V kf, V& below, V& centre, V& above)
{
    if constexpr (Gather && sizeof(T) == 4)
    {
        const __m256i k = _mm256_cvttps_epi32(kf);
        const __m256i one = _mm256_set1_epi32(1);
        below = _mm256_i32gather_ps(tab, _mm256_sub_epi32(k, one), 4);
        centre = _mm256_i32gather_ps(tab, k, 4);
        above = _mm256_i32gather_ps(tab, _mm256_add_epi32(k, one), 4);
    }
    else
    {
        constexpr unsigned lanes = sizeof(V) / sizeof(T);
        alignas(32) T index[lanes];
        alignas(32) T b[lanes];
        alignas(32) T c[lanes];
        Lanes<256>::store(Aligned {}, index, kf);
        for (unsigned l = 0; l < lanes; ++l)
        {
            const std::int64_t k = static_cast<std::int32_t>(index[l]);
            b[l] = tab[k - 1];
            c[l] = tab[k];
            index[l] = tab[k + 1];
        }
        below = Lanes<256>::load(Aligned {}, b);
        centre = Lanes<256>::load(Aligned {}, c);
        above = Lanes<256>::load(Aligned {}, index);
    }
}

// The parabola through tab[k−1], tab[k], tab[k+1] at x, k = max(trunc(x), 1); 256-bit in
// both backends.
template <bool Gather, unsigned Step, typename T>
void quadraticKernel(const T* tab, const T* x, T* out, unsigned n)
{
    using L = Lanes<256>;
    const auto one = L::broadcast(T(1)), half = L::broadcast(T(0.5));
    runBlocks<256, T, Step>(
        n,
        [&](auto al, std::ptrdiff_t i) {
            const auto xv = L::load(al, x + i);
            const auto kf = max(truncated(xv), one);
            const auto f = sub(xv, kf);
            const auto g = mul(f, f);
            std::remove_const_t<decltype(kf)> below, centre, above;
            quadNeighbours<Gather, T>(tab, kf, below, centre, above);
            const auto p = mul(add(f, g), above);
            const auto s = fmadd(sub(g, f), below, p);
            const auto m = fnmadd(g, centre, centre);
            L::store(al, out + i, fmadd(half, s, m));
        },
        [&](std::ptrdiff_t i) {
            const T xv = x[i];
            const int truncatedIndex = truncateToInt(xv);
            const std::int64_t k = truncatedIndex > 1 ? truncatedIndex : 1;
            const T f = xv - static_cast<T>(k);
            const T g = f * f;
            const T p = (f + g) * tab[k + 1];
            const T s = fused(g - f, tab[k - 1], p);
            const T m = (T(1) - g) * tab[k];
            out[i] = fused(s, T(0.5), m);
        },
        tab, x, out);
}
} // namespace
