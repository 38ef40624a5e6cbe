// Sign split and triangle waves. The sign split selects by comparison and bit operations.
// The triangle blocks find the nearest integer with the processor's fixed
// round-to-nearest-even; the tail rounds halves away from zero (adding the largest value
// below one half with the sign, then truncating). Both give the same distance to it.
#include "vector/backends/avx/AVXBackend.h"

#include <limits>

namespace
{
// 0 ≤ a: positive part a, negative part +0; otherwise +0 and a (or −a for magnitudes).
template <typename T>
void signSplit(const T* a, T* positive, T* negative, unsigned n, bool magnitudes)
{
    const auto zero = zeros<T>();
    const auto flip = magnitudes ? signLanes<T>() : zeros<T>();
    runBlocks<T, kFour<T>>(
        n,
        [=](auto al, unsigned i) {
            const auto v = load(al, a + i);
            const auto nonNegative = lessEqual(zero, v);
            store(al, positive + i, bitAnd(nonNegative, v));
            store(al, negative + i, bitAndNot(nonNegative, bitXor(v, flip)));
        },
        [=](unsigned i) {
            const T v = a[i];
            const bool nonNegative = T(0) <= v;
            positive[i] = nonNegative ? v : T(0);
            negative[i] = nonNegative ? T(0) : (magnitudes ? flipSign(v) : v);
        },
        a, positive, negative);
}

template <typename T>
T roundHalfAway(T v)
{
    constexpr T belowHalf = T(0.5) - std::numeric_limits<T>::epsilon() / 4; // the largest value below ½
    return truncOf(v + withSignOf(belowHalf, v));
}

// out = 2·peak · |round(b·x) − b·x|
template <typename T>
void tri(const T* a, T peak, T b, T* out, unsigned n)
{
    const T height = peak + peak;
    const auto vb = broadcast(b), vh = broadcast(height);
    const auto mag = magnitudeLanes<T>();
    unary<T, kOne<T>>(
        a, out, n,
        [=](auto x) {
            const auto p = mul(vb, x);
            return mul(vh, bitAnd(sub(p, nearestLanes(p)), mag));
        },
        [=](T x) {
            const T p = b * x;
            return height * magnitude(p - roundHalfAway(p));
        });
}

// Twice the distance to the nearest integer, by two formulas with a fixed split: whole
// vectors take x − floor(x + 0.5), the last n mod lanes elements round halves away from
// zero. Just below one half x + 0.5 rounds up to 1, so the vectors give 1 where the tail
// gives 0.99999994. From 2^23 (float) or 2^52 (double) up every value is an integer, but
// x + 0.5 is a tie there that rounds odd integers up: the vectors give 0 for all of them
// rather than the 2 the formula would, which lies outside the triangle's range.
template <typename T>
void triNorm(const T* a, T* out, unsigned n)
{
    constexpr T allIntegers = T(1) / std::numeric_limits<T>::epsilon(); // 2^23 or 2^52
    const unsigned main = n & ~(kLanes<T> - 1);
    const auto half = broadcast(T(0.5)), integers = broadcast(allIntegers);
    const auto infinity = broadcast(std::numeric_limits<T>::infinity());
    const auto mag = magnitudeLanes<T>();
    auto result = [=](auto al, unsigned i) {
        const auto x = load(al, a + i);
        const auto d = sub(x, floorLanes(add(x, half)));
        const auto size = bitAnd(x, mag);
        const auto integral = bitAnd(lessEqual(integers, size), lessThan(size, infinity));
        return bitAndNot(integral, bitAnd(add(d, d), mag));
    };
    auto run = [&](auto al) {
        unsigned i = 0;
        for (; i + 2 * kLanes<T> <= main; i += 2 * kLanes<T>)
        {
            const auto r0 = result(al, i), r1 = result(al, i + kLanes<T>);
            store(al, out + i, r0);
            store(al, out + i + kLanes<T>, r1);
        }
        if (i < main)
            store(al, out + i, result(al, i));
    };
    if (allAligned32(a, out))
        run(Aligned {});
    else
        run(Unaligned {});
    for (unsigned i = main; i < n; ++i)
        out[i] = magnitude((roundHalfAway(a[i]) - a[i]) * T(2));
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
