#pragma once

// Helpers that do not depend on the register width, written once and compiled into every
// backend with that backend's instruction-set flags. Internal linkage, and compiler builtins
// in place of inline standard-library functions on floating-point data, so the linker can
// never hand one backend's copy of any of them to another.

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace
{
// ---- Sign bits of one element ----

template <typename T>
using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;

template <typename T>
constexpr Bits<T> kSignBit = Bits<T>(1) << (sizeof(T) * 8 - 1);

template <typename T>
T signBitOf(T v)
{
    return __builtin_bit_cast(T, Bits<T>(__builtin_bit_cast(Bits<T>, v) & kSignBit<T>));
}
template <typename T>
T magnitude(T v)
{
    return __builtin_bit_cast(T, Bits<T>(__builtin_bit_cast(Bits<T>, v) & ~kSignBit<T>));
}
template <typename T>
T flipSign(T v)
{
    return __builtin_bit_cast(T, Bits<T>(__builtin_bit_cast(Bits<T>, v) ^ kSignBit<T>));
}
// The bits of the first with the sign bit of the second ORed in.
template <typename T>
T orSignOf(T v, T signSource)
{
    const Bits<T> sign = __builtin_bit_cast(Bits<T>, signSource) & kSignBit<T>;
    return __builtin_bit_cast(T, Bits<T>(__builtin_bit_cast(Bits<T>, v) | sign));
}
// The magnitude bits of the first, the sign bit of the second.
template <typename T>
T withSignOf(T magnitudeBits, T signSource)
{
    const Bits<T> sign = __builtin_bit_cast(Bits<T>, signSource) & kSignBit<T>;
    return __builtin_bit_cast(T, Bits<T>((__builtin_bit_cast(Bits<T>, magnitudeBits) & ~kSignBit<T>) | sign));
}

// The first where it is greater (smaller), otherwise the second: the second on ties and NaNs,
// as the packed maximum and minimum instructions choose.
template <typename T>
T maxOf(T a, T b)
{
    return a > b ? a : b;
}
template <typename T>
T minOf(T a, T b)
{
    return a < b ? a : b;
}

// ---- The control word ----

// Denormals-are-zero and flush-to-zero in MXCSR.
constexpr long kDAZ = 0x0040;
constexpr long kFTZ = 0x8000;

// ---- Integer data ----

// Truncation toward zero as the conversion instruction does it: out of range and NaN give
// the integer-indefinite value.
inline int truncateToInt(float v) { return _mm_cvttss_si32(_mm_set_ss(v)); }
inline int truncateToInt(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }

// Integer data times a float or double factor, truncated toward zero.
template <typename T>
void mulIntegers(const int* a, const T* b, int* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = truncateToInt(static_cast<T>(a[i]) * b[i]);
}

// Wrapping 32-bit integer arithmetic: computed on unsigned values so nothing overflows.
inline int wrapAdd(int a, int s) { return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(s)); }
inline int wrapMul(int a, int s) { return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(s)); }

// ---- Whole arrays, element by element ----

// +0 in every element, whatever the count.
template <typename T>
void clearElements(T* out, unsigned n)
{
    if (n != 0)
        __builtin_memset(out, 0, sizeof(T) * n);
}

template <typename T>
void swapElements(T* a, T* b, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        const T t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

// The permutation that sorts values, by the standard library's (unstable) introsort over an
// index array; the values are never moved. Equal values keep their index order and NaNs go
// last in either direction, so the order is strict and weak (the sort never walks outside the
// index array) and every backend gives the same permutation. The comparison is a local type,
// so the sort's code stays local to the unit.
template <typename T>
void sortIndex(const T* values, int* indices, unsigned n, bool ascending)
{
    for (unsigned i = 0; i < n; ++i)
        indices[i] = int(i);
    std::sort(indices, indices + n, [values, ascending](int x, int y) {
        const T a = values[x], b = values[y];
        const bool aNaN = a != a, bNaN = b != b;
        if (aNaN || bNaN)
            return aNaN == bNaN ? x < y : bNaN;
        if (a != b)
            return ascending ? a < b : a > b;
        return x < y;
    });
}
} // namespace
