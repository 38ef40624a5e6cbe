#pragma once

// Our own stand-ins for the platform's conversions between integer and floating-point
// arrays, with their documented results: the "fix" conversions truncate toward zero, the
// "fixr" ones round to the nearest integer (ties to even, the processor's default mode).
// Out-of-range values give the processor's integer-indefinite value for 32 bits and are
// saturated for 16 bits, so no conversion is undefined behaviour.

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

namespace qvnplatform
{
inline int truncateToInt32(float v) { return _mm_cvttss_si32(_mm_set_ss(v)); }
inline int truncateToInt32(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }
inline int roundToInt32(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }
inline int roundToInt32(double v) { return _mm_cvtsd_si32(_mm_set_sd(v)); }

template <typename T>
short saturateToInt16(T v)
{
    if (std::isnan(v))
        return 0;
    if (v <= T(-32768))
        return -32768;
    if (v >= T(32767))
        return 32767;
    return static_cast<short>(v);
}

// Integers to floating point, each converted exactly or rounded to nearest.
template <typename T>
void vflt32(const int* src, long srcStride, T* dst, long dstStride, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[long(i) * dstStride] = static_cast<T>(src[long(i) * srcStride]);
}

template <typename T>
void vfix32(const T* src, long srcStride, int* dst, long dstStride, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[long(i) * dstStride] = truncateToInt32(src[long(i) * srcStride]);
}

// Magnitudes to unsigned 32-bit words, truncated toward zero and saturated to 0 .. 2^32 - 1;
// NaN gives 0. Every input has a defined result, 2^31 included (bit 31 alone).
template <typename T>
void vfixu32s(const T* src, uint32_t* dst, unsigned n)
{
    constexpr double top = 4294967295.0;
    for (unsigned i = 0; i < n; ++i)
    {
        const double v = static_cast<double>(src[i]);
        dst[i] = !(v > 0) ? 0u : (v >= top ? 0xffffffffu : static_cast<uint32_t>(v));
    }
}

template <typename T>
void vfixr32(const T* src, int* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = roundToInt32(src[i]);
}

template <typename T>
void vfix16(const T* src, short* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = saturateToInt16(std::trunc(src[i]));
}

template <typename T>
void vfixr16(const T* src, short* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = saturateToInt16(std::nearbyint(src[i]));
}

inline void vdpsp(const double* src, float* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = static_cast<float>(src[i]);
}

inline void vspdp(const float* src, double* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = static_cast<double>(src[i]);
}

// Strided copy of n elements.
template <typename T>
void copy(unsigned n, const T* src, long srcStride, T* dst, long dstStride)
{
    for (unsigned i = 0; i < n; ++i)
        dst[long(i) * dstStride] = src[long(i) * srcStride];
}
} // namespace qvnplatform
