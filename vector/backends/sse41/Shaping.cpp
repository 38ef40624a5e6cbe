// Sign split and triangle waves of the SSE4.1 implementation.
#include "vector/backends/sse41/SSE41Backend.h"

namespace
{
// One comparison with zero yields a mask that is used twice: lanes at or above zero put v in
// positive and 0 in negative, the others 0 in positive and v in negative. With magnitudes, -3
// gives 0 and 3. The outputs must be distinct arrays, as each step writes both at the same index.
template <typename T>
void signSplit(const T* a, T* positive, T* negative, unsigned n, bool magnitudes)
{
    const auto zero = broadcast(T(0));
    // XOR with zero changes nothing, so one loop body serves both modes.
    const auto flip = magnitudes ? signLanes<T>() : zero;
    runBlocks<T, kFour<T>>(
        n,
        [=](auto al, unsigned i) {
            const auto v = load(al, a + i);
            const auto nonNegative = lessEqual(zero, v);
            store(al, positive + i, bitAnd(nonNegative, v));
            store(al, negative + i, bitAndNot(nonNegative, bitXor(v, flip)));
        },
        [=](unsigned i) {
            // Copied first because positive may be a itself, and its write would destroy the value
            // negative still needs.
            const T v = a[i];
            if (v >= T(0))
            {
                positive[i] = v;
                negative[i] = T(0);
            }
            else
            {
                positive[i] = T(0);
                negative[i] = magnitudes ? flipSign(v) : v;
            }
        },
        a, positive, negative);
}

// Halfway cases may round either way: a halfway value is 0.5 from both neighbours.
template <typename T>
void tri(const T* a, T peak, T b, T* out, unsigned n)
{
    // The distance to the nearest integer is at most 0.5, so the doubled peak makes the wave top
    // out at peak: with peak 3 and b 0.25, input 1 gives 0.25 * 6 = 1.5.
    const T height = peak + peak;
    const auto vb = broadcast(b), vh = broadcast(height);
    const auto mag = magnitudeLanes<T>();
    unary<T, kOne<T>>(
        a, out, n,
        [=](auto v) {
            const auto y = mul(v, vb);
            return mul(bitAnd(sub(nearestLanes(y), y), mag), vh);
        },
        [=](T v) {
            const T y = v * b;
            return magnitude(nearestOne(y) - y) * height;
        });
}

// The same wave with period 1 and range 0 to 1: 1.75 is 0.25 from 2, which doubles to 0.5.
template <typename T>
void triNorm(const T* a, T* out, unsigned n)
{
    const auto two = broadcast(T(2));
    const auto mag = magnitudeLanes<T>();
    unary<T, kOne<T>>(
        a, out, n, [=](auto v) { return bitAnd(mul(sub(nearestLanes(v), v), two), mag); },
        [](T v) { return magnitude((nearestOne(v) - v) * T(2)); });
}
} // namespace

void Backend::vSignSplit(const float* a, float* positive, float* negative, unsigned n, bool magnitudes) const
{
    signSplit(a, positive, negative, n, magnitudes);
}
void Backend::vSignSplit(const double* a, double* positive, double* negative, unsigned n, bool magnitudes) const
{
    signSplit(a, positive, negative, n, magnitudes);
}
void Backend::vTri(const float* a, float peak, float b, float* out, unsigned n) const { tri(a, peak, b, out, n); }
void Backend::vTri(const double* a, double peak, double b, double* out, unsigned n) const
{
    tri(a, peak, b, out, n);
}
void Backend::vTriNorm(const float* a, float* out, unsigned n) const { triNorm(a, out, n); }
void Backend::vTriNorm(const double* a, double* out, unsigned n) const { triNorm(a, out, n); }
