/*
 * Applies a <cmath> function to n consecutive elements in a plain loop, keeping no state and
 * allocating nothing. Functions of one input with one output hand a lambda to elementwise; those
 * with two inputs or two outputs run their own loop. The std overloads follow T, so float arrays
 * are computed in float.
 */
#pragma once

// Our own stand-ins for the platform's element-wise math routines, with their documented
// results. Nearest-integer rounding follows the processor's current mode (ties to even).

#include <cmath>

namespace qvnplatform
{
// Element i is read before out[i] is written, so out may be a itself; an out starting one element
// after a would feed each result into the next step.
template <typename T, typename F>
void elementwise(const T* a, T* out, unsigned n, F f)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = f(a[i]);
}

template <typename T>
void vvsqrt(const T* a, T* out, unsigned n)
{
    elementwise(a, out, n, [](T v) { return std::sqrt(v); });
}

// 4 gives 0.5, +0 gives +infinity and a value below 0 gives NaN.
template <typename T>
void vvrsqrt(const T* a, T* out, unsigned n)
{
    elementwise(a, out, n, [](T v) { return T(1) / std::sqrt(v); });
}

template <typename T>
void vvexp(const T* a, T* out, unsigned n)
{
    elementwise(a, out, n, [](T v) { return std::exp(v); });
}

template <typename T>
void vvlog(const T* a, T* out, unsigned n)
{
    elementwise(a, out, n, [](T v) { return std::log(v); });
}

template <typename T>
void vvsin(const T* a, T* out, unsigned n)
{
    elementwise(a, out, n, [](T v) { return std::sin(v); });
}

template <typename T>
void vvcos(const T* a, T* out, unsigned n)
{
    elementwise(a, out, n, [](T v) { return std::cos(v); });
}

template <typename T>
void vvatan(const T* a, T* out, unsigned n)
{
    elementwise(a, out, n, [](T v) { return std::atan(v); });
}

template <typename T>
void vvfloor(const T* a, T* out, unsigned n)
{
    elementwise(a, out, n, [](T v) { return std::floor(v); });
}

template <typename T>
void vvnint(const T* a, T* out, unsigned n)
{
    elementwise(a, out, n, [](T v) { return std::nearbyint(v); });
}

template <typename T>
void vvsincos(const T* a, T* outSin, T* outCos, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        // The copy keeps the input for both results: with outSin equal to a, the cosine would
        // otherwise be taken of the sine just written.
        const T v = a[i];
        outSin[i] = std::sin(v);
        outCos[i] = std::cos(v);
    }
}

template <typename T>
void vvatan2(const T* y, const T* x, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = std::atan2(y[i], x[i]);
}

template <typename T>
void vvpow(const T* base, const T* exponent, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = std::pow(base[i], exponent[i]);
}

template <typename T>
void vvcopysign(const T* magnitudes, const T* signs, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = std::copysign(magnitudes[i], signs[i]);
}
} // namespace qvnplatform
