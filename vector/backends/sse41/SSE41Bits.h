#pragma once

// Sign-bit lanes, comparisons, selections and rounding for the SSE4.1 op families beyond
// plain arithmetic. Internal linkage and no standard-library templates, as in SSE41Lanes.h: only
// -msse4.1 units include it.

#include "vector/backends/sse41/SSE41Lanes.h"

namespace
{
template <typename T>
auto signLanes()
{
    return broadcast(__builtin_bit_cast(T, kSignBit<T>));
}
template <typename T>
auto magnitudeLanes()
{
    return broadcast(__builtin_bit_cast(T, Bits<T>(~kSignBit<T>)));
}

inline __m128 bitOr(__m128 a, __m128 b) { return _mm_or_ps(a, b); }
inline __m128d bitOr(__m128d a, __m128d b) { return _mm_or_pd(a, b); }
// NOT mask AND v
inline __m128 bitAndNot(__m128 mask, __m128 v) { return _mm_andnot_ps(mask, v); }
inline __m128d bitAndNot(__m128d mask, __m128d v) { return _mm_andnot_pd(mask, v); }

// a where a > b, else b: the second operand on ties and NaNs.
inline __m128 max(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
inline __m128d max(__m128d a, __m128d b) { return _mm_max_pd(a, b); }
// a where a < b, else b.
inline __m128 min(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
inline __m128d min(__m128d a, __m128d b) { return _mm_min_pd(a, b); }

// All-ones lanes where a ≤ b (false for NaNs).
inline __m128 lessEqual(__m128 a, __m128 b) { return _mm_cmple_ps(a, b); }
inline __m128d lessEqual(__m128d a, __m128d b) { return _mm_cmple_pd(a, b); }
// whereSet where the mask is set, else whereClear.
inline __m128 select(__m128 mask, __m128 whereSet, __m128 whereClear)
{
    return _mm_blendv_ps(whereClear, whereSet, mask);
}
inline __m128d select(__m128d mask, __m128d whereSet, __m128d whereClear)
{
    return _mm_blendv_pd(whereClear, whereSet, mask);
}

// Rounding with a fixed direction, whatever the control word says.
inline __m128 floorLanes(__m128 v) { return _mm_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
inline __m128d floorLanes(__m128d v) { return _mm_round_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
inline __m128 truncLanes(__m128 v) { return _mm_round_ps(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
inline __m128d truncLanes(__m128d v) { return _mm_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
// Ties to even.
inline __m128 nearestLanes(__m128 v) { return _mm_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
inline __m128d nearestLanes(__m128d v) { return _mm_round_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }

// The same roundings for one element.
template <int Mode>
float roundOne(float v)
{
    return _mm_cvtss_f32(_mm_round_ss(_mm_setzero_ps(), _mm_set_ss(v), Mode | _MM_FROUND_NO_EXC));
}
template <int Mode>
double roundOne(double v)
{
    return _mm_cvtsd_f64(_mm_round_sd(_mm_setzero_pd(), _mm_set_sd(v), Mode | _MM_FROUND_NO_EXC));
}
template <typename T>
T floorOne(T v)
{
    return roundOne<_MM_FROUND_TO_NEG_INF>(v);
}
template <typename T>
T truncOne(T v)
{
    return roundOne<_MM_FROUND_TO_ZERO>(v);
}
template <typename T>
T nearestOne(T v)
{
    return roundOne<_MM_FROUND_TO_NEAREST_INT>(v);
}

template <typename T>
void fillOutput(T* out, T v, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = v;
}

inline unsigned smaller(unsigned a, unsigned b) { return a < b ? a : b; }
} // namespace
