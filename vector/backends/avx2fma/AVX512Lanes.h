#pragma once

// 512-bit loads, stores and lane arithmetic for the family sources compiled for QVNAVX512F,
// beside the 256-bit ones that class also runs. AVX-512 Foundation only (the processor detection checks no
// other subset): halves are taken through the double-precision extract. Internal linkage,
// as in AVX2Lanes.h.

#include "vector/backends/avx2fma/AVX2Lanes.h"

namespace
{
template <>
struct Lanes<512>
{
    static __m512 load(Aligned, const float* p) { return _mm512_load_ps(p); }
    static __m512 load(Unaligned, const float* p) { return _mm512_loadu_ps(p); }
    static __m512d load(Aligned, const double* p) { return _mm512_load_pd(p); }
    static __m512d load(Unaligned, const double* p) { return _mm512_loadu_pd(p); }

    static void store(Aligned, float* p, __m512 v) { _mm512_store_ps(p, v); }
    static void store(Unaligned, float* p, __m512 v) { _mm512_storeu_ps(p, v); }
    static void store(Aligned, double* p, __m512d v) { _mm512_store_pd(p, v); }
    static void store(Unaligned, double* p, __m512d v) { _mm512_storeu_pd(p, v); }

    static __m512 broadcast(float v) { return _mm512_set1_ps(v); }
    static __m512d broadcast(double v) { return _mm512_set1_pd(v); }

    // The first `count` elements at p, zeros after them; the masked lanes are never read.
    static __m512d loadFirst(const double* p, unsigned count)
    {
        return _mm512_maskz_loadu_pd(static_cast<__mmask8>((1u << count) - 1), p);
    }
};

// Elements S .. S + 7 of the sixteen in (low, high): what an unaligned load S elements on would give.
template <unsigned S>
__m512d shiftedBy(__m512d low, __m512d high)
{
    static_assert(S < 8);
    if constexpr (S == 0)
        return low;
    else
        return _mm512_castsi512_pd(_mm512_alignr_epi64(_mm512_castpd_si512(high), _mm512_castpd_si512(low), S));
}

// First operand first, as in AVX2Lanes.h.
QVN_ORDERED_OP(__m512, add, "vaddps")
QVN_ORDERED_OP(__m512d, add, "vaddpd")
QVN_ORDERED_OP(__m512, mul, "vmulps")
QVN_ORDERED_OP(__m512d, mul, "vmulpd")
inline __m512 sub(__m512 a, __m512 b) { return _mm512_sub_ps(a, b); }
inline __m512d sub(__m512d a, __m512d b) { return _mm512_sub_pd(a, b); }
inline __m512 div(__m512 a, __m512 b) { return _mm512_div_ps(a, b); }
inline __m512d div(__m512d a, __m512d b) { return _mm512_div_pd(a, b); }
inline __m512 fmadd(__m512 a, __m512 b, __m512 c) { return _mm512_fmadd_ps(a, b, c); }
inline __m512d fmadd(__m512d a, __m512d b, __m512d c) { return _mm512_fmadd_pd(a, b, c); }
inline __m512 fmsub(__m512 a, __m512 b, __m512 c) { return _mm512_fmsub_ps(a, b, c); }
inline __m512d fmsub(__m512d a, __m512d b, __m512d c) { return _mm512_fmsub_pd(a, b, c); }
inline __m512 fnmadd(__m512 a, __m512 b, __m512 c) { return _mm512_fnmadd_ps(a, b, c); }
inline __m512d fnmadd(__m512d a, __m512d b, __m512d c) { return _mm512_fnmadd_pd(a, b, c); }
inline __m512 max(__m512 a, __m512 b) { return _mm512_max_ps(a, b); }
inline __m512d max(__m512d a, __m512d b) { return _mm512_max_pd(a, b); }
inline __m512 min(__m512 a, __m512 b) { return _mm512_min_ps(a, b); }
inline __m512d min(__m512d a, __m512d b) { return _mm512_min_pd(a, b); }
// Round to scale 0: the same immediates as the 256-bit round instruction.
template <int Mode>
__m512 roundWith(__m512 a)
{
    return _mm512_roundscale_ps(a, Mode);
}
template <int Mode>
__m512d roundWith(__m512d a)
{
    return _mm512_roundscale_pd(a, Mode);
}
// Lane j of the result is q[j] + q[j + half]: the 512-bit partial sums folded into 256 bits.
// Zero-masked extracts: GCC 12's plain forms (and casts) warn of an uninitialised merge source.
inline __m256 foldHalves(__m512 q)
{
    const __m256 low = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xFF, _mm512_castps_pd(q), 0));
    const __m256 high = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xFF, _mm512_castps_pd(q), 1));
    return add(low, high);
}
inline __m256d foldHalves(__m512d q)
{
    return add(_mm512_maskz_extractf64x4_pd(0xFF, q, 0), _mm512_maskz_extractf64x4_pd(0xFF, q, 1));
}
} // namespace
