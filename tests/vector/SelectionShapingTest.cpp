// Clipping, thresholds, maxima, sign split and triangle shapes of every backend against a
// scalar reference: selections follow the hardware rule (the first operand only when strictly
// greater or smaller), so NaNs, ties and signed zeros come out the same on every backend.
#include "SupportedBackends.h"
#include "VectorTestSupport.h"

#include <algorithm>
#include <functional>

namespace
{
template <typename T>
using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;

// Clears the top bit, bit 31 of a float or 63 of a double, instead of comparing with zero, so -0
// becomes +0 and a negative NaN becomes a positive one with its payload kept.
template <typename T>
T magnitude(T x)
{
    return std::bit_cast<T>(std::bit_cast<Bits<T>>(x) & ~(Bits<T>(1) << (sizeof(T) * 8 - 1)));
}

// A false comparison yields q, so operand order matters: greaterOf(NaN, 1) is 1, greaterOf(1, NaN)
// is NaN, and greaterOf(+0, -0) is -0. Swapping the arguments would change these cases only.
template <typename T>
T greaterOf(T p, T q)
{
    return p > q ? p : q;
}

// Mirror of greaterOf with the same fallback to q on ties and NaN. vClip chains the two, so a NaN
// replaced by the lower bound in the first step stays an ordinary number in the second.
template <typename T>
T lesserOf(T p, T q)
{
    return p < q ? p : q;
}

// Pairs a vector call with its rule for one element. Both take two inputs so that one loop can
// drive one-operand and two-operand operations; the former leave the second input unnamed and
// unused.
template <typename T>
struct SelectionCase
{
    const char* name;
    std::function<void(const QVNSIMD&, const T*, const T*, T*, unsigned)> run;
    std::function<T(T, T)> expected;
};

template <typename T>
std::vector<SelectionCase<T>> selectionCases()
{
    using S = const QVNSIMD&;
    using P = const T*;
    // Binary fractions that float and double hold exactly. selectionOperand plants lo, hi and thr
    // among its special values, so the comparisons meet exact ties.
    const T lo = T(-0.75), hi = T(0.5), thr = T(0.375), c = T(2.5), amp = T(1.5), rate = T(3.25);
    // The lambdas copy the constants they use, since they outlive this function. In the
    // empty-range case the bounds are swapped: the first step gives at least 0.5, which is never
    // below -0.75, so the expected result is -0.75 for any x, NaN included.
    return {
        { "vClip", [=](S m, P a, P, T* o, unsigned n) { m.vClip(a, lo, hi, o, n); },
          [=](T x, T) { return lesserOf(greaterOf(x, lo), hi); } },
        { "vClip empty range", [=](S m, P a, P, T* o, unsigned n) { m.vClip(a, hi, lo, o, n); },
          [=](T x, T) { return lesserOf(greaterOf(x, hi), lo); } },
        { "vThreshold", [=](S m, P a, P, T* o, unsigned n) { m.vThreshold(a, thr, o, n); },
          [=](T x, T) { return thr <= x ? x : thr; } },
        { "vThreshSignedConst", [=](S m, P a, P, T* o, unsigned n) { m.vThreshSignedConst(a, thr, c, o, n); },
          [=](T x, T) { return thr <= x ? c : -c; } },
        { "vSignedThreshold", [=](S m, P a, P, T* o, unsigned n) { m.vSignedThreshold(a, thr, o, n); },
          [=](T x, T) { return std::copysign(greaterOf(magnitude(x), thr), x); } },
        { "vMax", [](S m, P a, P b, T* o, unsigned n) { m.vMax(a, b, o, n); },
          [](T x, T y) { return greaterOf(x, y); } },
        { "vMaxMag", [](S m, P a, P b, T* o, unsigned n) { m.vMaxMag(a, b, o, n); },
          [](T x, T y) { return greaterOf(magnitude(x), magnitude(y)); } },
        { "vTri", [=](S m, P a, P, T* o, unsigned n) { m.vTri(a, amp, rate, o, n); },
          [=](T x, T) {
              // The product is rounded to T before its nearest integer is taken. For x = 0.5, h is
              // 1.625, the nearest integer is 2, and the result is 3 · 0.375 = 1.125. An infinite
              // h gives infinity minus infinity, hence NaN.
              const T h = rate * x;
              return (amp + amp) * magnitude(T(std::nearbyint(h) - h));
          } },
        { "vTriNorm", [](S m, P a, P, T* o, unsigned n) { m.vTriNorm(a, o, n); },
          [](T x, T) {
              // At most one half, so doubling is exact and the result lies in 0 to 1: -3.5 rounds
              // to -4 and gives 1.
              const T d = magnitude(T(x - std::nearbyint(x)));
              return d + d;
          } },
    };
}

// Values around the thresholds with ties, signed zeros, infinities, NaNs and whole numbers.
template <typename T>
std::vector<T> selectionOperand(unsigned n, unsigned seed)
{
    auto v = randomValues<T>(n, seed);
    const T nan = std::numeric_limits<T>::quiet_NaN(), inf = std::numeric_limits<T>::infinity();
    const T specials[] = { T(0), -T(0), inf, -inf, nan, -nan, T(0.375), T(-0.75), T(0.5), T(2), T(-3.5) };
    // Specials sit three apart, from index 2 for an even seed and 3 for an odd one; those that
    // don't fit are dropped. Operands built with seeds n and n + 1 therefore never hold specials
    // at the same index, and each special meets a random value.
    for (unsigned k = 0; k < std::size(specials); ++k)
        if (2 + 3 * k + seed % 2 < n)
            v[2 + 3 * k + seed % 2] = specials[k];
    return v;
}

// Runs each case over length, offset and in-place use, comparing element by element with the
// scalar rule.
template <typename T>
void checkSelections(const QVNSIMD& simd)
{
    std::vector<unsigned> lengths;
    for (unsigned n = 0; n <= 70; ++n)
        lengths.push_back(n);
    lengths.push_back(1000);
    for (const auto& c : selectionCases<T>())
        for (unsigned n : lengths)
            for (unsigned offset : { 0u, 1u })
                for (bool inPlace : { false, true })
                {
                    SCOPED_TRACE(::testing::Message() << typeName<T>() << " " << c.name << " n=" << n << " offset "
                                                      << offset << (inPlace ? " in place" : ""));
                    const auto va = selectionOperand<T>(n, n), vb = selectionOperand<T>(n, n + 1);
                    // Only out has an extra element, for the guard value at index n. It also
                    // serves as the input when working in place, so it shares the offset of a.
                    OffsetBuffer<T> a(n, offset), b(n, offset), out(n + 1, offset);
                    std::copy(va.begin(), va.end(), a.data());
                    std::copy(vb.begin(), vb.end(), b.data());
                    out[n] = T(99);
                    if (inPlace)
                        std::copy(va.begin(), va.end(), out.data());
                    c.run(simd, inPlace ? out.data() : a.data(), b.data(), out.data(), n);
                    // The expectation reads va and vb, not the buffers, because an in-place call
                    // has already overwritten its input.
                    for (unsigned i = 0; i < n; ++i)
                        ASSERT_TRUE(sameValue(c.expected(va[i], vb[i]), out[i])) << "element " << i;
                    ASSERT_EQ(out[n], T(99)) << "wrote past the end";
                }
}

// Checks that each element goes to one output while the other gets zero there, also when the
// negative output replaces the input.
template <typename T>
void checkSignSplit(const QVNSIMD& simd)
{
    for (unsigned n : { 0u, 7u, 16u, 31u, 33u, 65u, 200u })
        for (bool magnitudes : { false, true })
            for (bool negativeOverInput : { false, true })
            {
                SCOPED_TRACE(::testing::Message() << typeName<T>() << " n=" << n << (magnitudes ? " magnitudes" : "")
                                                  << (negativeOverInput ? " N = A" : ""));
                const auto va = selectionOperand<T>(n, n + 3);
                OffsetBuffer<T> a(n, 1), positive(n, 1), negative(n, 0);
                std::copy(va.begin(), va.end(), a.data());
                // With N = A the positive part must still come from the original element, so an
                // implementation has to load a value before storing over it.
                T* neg = negativeOverInput ? a.data() : negative.data();
                simd.vSignSplit(a.data(), positive.data(), neg, n, magnitudes);
                for (unsigned i = 0; i < n; ++i)
                {
                    const T x = va[i];
                    // -0 passes this test and goes to the positive output with its sign; NaN fails
                    // it and goes to the negative output, leaving 0 in the positive one.
                    const bool nonNegative = T(0) <= x;
                    ASSERT_TRUE(sameValue(nonNegative ? x : T(0), positive[i])) << i;
                    // For x = -3.5 the negative output holds 3.5 with magnitudes and -3.5 without,
                    // and the positive output holds 0.
                    const T expectedNegative = nonNegative ? T(0) : (magnitudes ? -x : x);
                    ASSERT_TRUE(sameValue(expectedNegative, neg[i])) << i;
                }
            }
}
} // namespace

TEST(SelectionShaping, EveryOperationMatchesItsRule)
{
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        checkSelections<float>(*backend.simd);
        checkSelections<double>(*backend.simd);
        checkSignSplit<float>(*backend.simd);
        checkSignSplit<double>(*backend.simd);
    }
}

TEST(SelectionShaping, WorkedValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        const QVNSIMD& simd = *backend.simd;
        float out[8];
        const float clipIn[] = { 2, -3, 0.5f, nan };
        simd.vClip(clipIn, -1, 1, out, 4);
        EXPECT_EQ(out[0], 1);
        EXPECT_EQ(out[1], -1);
        EXPECT_EQ(out[2], 0.5f);
        EXPECT_EQ(out[3], -1) << "a NaN element becomes lo";
        simd.vClip(clipIn, nan, 1, out, 4);
        EXPECT_EQ(out[0], 1) << "a NaN lo gives hi";
        // EXPECT_EQ treats both zeros as equal, so the sign bit is examined. An element equal to
        // lo is not strictly greater, so the zero that comes back has lo's sign.
        const float zeros[] = { -0.0f, 0.0f };
        simd.vClip(zeros, 0.0f, 1, out, 1);
        EXPECT_FALSE(std::signbit(out[0]));
        simd.vClip(zeros + 1, -0.0f, 1, out, 1);
        EXPECT_TRUE(std::signbit(out[0]));

        const float maxA[] = { nan, 1, 0.0f, -0.0f }, maxB[] = { 1, nan, -0.0f, 0.0f };
        simd.vMax(maxA, maxB, out, 4);
        EXPECT_EQ(out[0], 1);
        EXPECT_TRUE(std::isnan(out[1]));
        EXPECT_TRUE(std::signbit(out[2]));
        EXPECT_FALSE(std::signbit(out[3]));
        // The pair (2, -2) ties at magnitude 2. In the last pair 1 is not greater than NaN, so the
        // second operand wins, with its sign bit already cleared.
        const float magA[] = { -3, 2, -2, 1 }, magB[] = { 2, -3, 2, -nan };
        simd.vMaxMag(magA, magB, out, 4);
        EXPECT_EQ(out[0], 3);
        EXPECT_EQ(out[1], 3);
        EXPECT_EQ(out[2], 2);
        EXPECT_TRUE(std::isnan(out[3]) && !std::signbit(out[3]));

        // The sign is copied from the input even for zeros and NaN: -0 gives -0.5, and -NaN first
        // falls back to the threshold 0.5, then takes the minus sign.
        const float signedIn[] = { 0.25f, -0.25f, 0.75f, 0.0f, -0.0f, -nan };
        simd.vSignedThreshold(signedIn, 0.5f, out, 6);
        const float signedExpected[] = { 0.5f, -0.5f, 0.75f, 0.5f, -0.5f, -0.5f };
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(out[i], signedExpected[i]) << i;

        // With peak factor and rate 1 the result is twice the distance to the nearest integer; 2.5
        // is 0.5 from both neighbours, so its tie direction does not matter.
        const float triIn[] = { 0, 0.25f, 0.5f, 0.75f, 1, -0.25f, 2.5f };
        simd.vTri(triIn, 1, 1, out, 7);
        const float triExpected[] = { 0, 0.5f, 1, 0.5f, 0, 0.5f, 1 };
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(out[i], triExpected[i]) << i;
        // The first input is the largest float below one half; adding 0.5 to it would round up to
        // 1 and lose the exact distance. 8388609 is 2^23 + 1, where floats have no fractional
        // part, so the distance must be 0.
        const float normIn[] = { 0.5f - std::ldexp(1.0f, -25), 8388609.0f, -0.5f, 3, inf };
        simd.vTriNorm(normIn, out, 5);
        EXPECT_EQ(out[0], 1 - std::ldexp(1.0f, -24));
        EXPECT_EQ(out[1], 0);
        EXPECT_EQ(out[2], 1);
        EXPECT_EQ(out[3], 0);
        EXPECT_TRUE(std::isnan(out[4]));
    }
}
