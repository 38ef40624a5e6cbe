// Running maxima, denormal flushing, scalar minimum and circular shifts of the exported API.
#include "vector/QVNVector.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace
{
// Each step compares with the neighbour already written to out; a NaN loses every comparison.
template <typename T, typename Key>
void runningMax(const T* a, T* out, unsigned n, bool backward, Key key)
{
    // Without this return, n - 1 would wrap around in the backward branch and a[0] would be read
    // from an empty array.
    if (n == 0)
        return;
    if (!backward)
    {
        out[0] = key(a[0]);
        for (unsigned i = 1; i < n; ++i)
        {
            // The input is read before out[i] is written, so a and out may be the same array. For
            // 2, 5, 3 the forward result is 2, 5, 5 and the backward result 5, 5, 3.
            const T v = key(a[i]);
            out[i] = v > out[i - 1] ? v : out[i - 1];
        }
        return;
    }
    out[n - 1] = key(a[n - 1]);
    // The test comes before the decrement, so the body runs from n - 2 down to 0 without the
    // unsigned index going below zero: n = 3 visits 1, then 0.
    for (unsigned i = n - 1; i-- > 0;)
    {
        const T v = key(a[i]);
        out[i] = v > out[i + 1] ? v : out[i + 1];
    }
}

template <typename T>
T identity(T v)
{
    return v;
}

template <typename T>
T magnitude(T v)
{
    return std::fabs(v);
}

// min() is the smallest normal value, so denormals and both zeros become +0. NaN fails the
// comparison and passes through unchanged.
template <typename T>
void undenormalize(const T* a, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = std::fabs(a[i]) < std::numeric_limits<T>::min() ? T(0) : a[i];
}

// A NaN element fails the comparison and yields s.
template <typename T>
void scalarMin(const T* a, T s, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] < s ? a[i] : s;
}
} // namespace

void vQVN_vRunningMax(const float* a, float* out, unsigned n, bool backward)
{
    runningMax(a, out, n, backward, identity<float>);
}
void vQVN_vRunningMax(const double* a, double* out, unsigned n, bool backward)
{
    runningMax(a, out, n, backward, identity<double>);
}
// Compares and stores absolute values, so -4, 3 gives 4, 4.
void vQVN_vRunningMaxMag(const float* a, float* out, unsigned n, bool backward)
{
    runningMax(a, out, n, backward, magnitude<float>);
}
void vQVN_vRunningMaxMag(const double* a, double* out, unsigned n, bool backward)
{
    runningMax(a, out, n, backward, magnitude<double>);
}

void vQVN_vUndenormalize(const float* a, float* out, unsigned n) { undenormalize(a, out, n); }
void vQVN_vUndenormalize(const double* a, double* out, unsigned n) { undenormalize(a, out, n); }

void vQVN_vsMin(const float* a, float s, float* out, unsigned n) { scalarMin(a, s, out, n); }
void vQVN_vsMin(const double* a, double s, double* out, unsigned n) { scalarMin(a, s, out, n); }

template <typename T>
void vQVN_vCircShift(const T* src, unsigned shift, T* dst, unsigned length)
{
    // Only identical pointers are detected; the caller must also rule out partial overlap, which
    // memcpy does not allow.
    if (src == dst)
        throw std::runtime_error("Overlapping arrays in vQVN_vCircShift");
    // Leaves dst untouched, also for length 0, and keeps length - shift from wrapping.
    if (shift >= length)
        return;
    // The front part moves up by shift, then the tail wraps to the start: 1 2 3 4 5 shifted by 2
    // becomes 4 5 1 2 3.
    std::memcpy(dst + shift, src, sizeof(T) * (length - shift));
    if (shift != 0)
        std::memcpy(dst, src + (length - shift), sizeof(T) * shift);
}

// The template body is local to this source file, so other translation units can link only to the
// types instantiated here.
template void vQVN_vCircShift<float>(const float*, unsigned, float*, unsigned);
template void vQVN_vCircShift<double>(const double*, unsigned, double*, unsigned);
