// Clipping, thresholds and sign operations of every backend against a scalar reference.
#include "ElementwiseCases.h"

namespace
{
// The formulas are written as comparisons rather than std::min and std::max, because the order of
// the operands decides what a NaN or a zero of the other sign gives.
template <typename T>
std::vector<ElementCase<T>> clippingCases()
{
    using S = const QVNSIMD&;
    using In = const ElementInputs<T>&;
    using E = const Element<T>&;
    const T lo = T(-1.25), hi = T(0.75), t = T(0.5), c = T(3);
    return {
        { "vCopySign", 2, [](S m, In in, T* o, unsigned n) { m.vCopySign(in.a, in.b, o, n); },
          [](E e) { return signBitSet(e.a, std::signbit(e.b)); } },
        { "vClip", 1, [=](S m, In in, T* o, unsigned n) { m.vClip(in.a, lo, hi, o, n); },
          [=](E e) {
              // A NaN fails e.a > lo and becomes lo. When the bounds are crossed, the upper one
              // wins: with a lower bound of 0.75 and an upper one of −1.25, x is at least 0.75,
              // fails the second test and yields −1.25.
              const T x = e.a > lo ? e.a : lo;
              return x < hi ? x : hi;
          } },
        { "vClip crossed bounds", 1, [=](S m, In in, T* o, unsigned n) { m.vClip(in.a, hi, lo, o, n); },
          [=](E) { return lo; } },
        { "vThreshold", 1, [=](S m, In in, T* o, unsigned n) { m.vThreshold(in.a, t, o, n); },
          [=](E e) { return t <= e.a ? e.a : t; } },
        { "vThreshSignedConst", 1, [=](S m, In in, T* o, unsigned n) { m.vThreshSignedConst(in.a, t, c, o, n); },
          [=](E e) { return e.a >= t ? c : -c; } },
        { "vThreshSignedConst zero", 1,
          [=](S m, In in, T* o, unsigned n) { m.vThreshSignedConst(in.a, T(0), T(0), o, n); },
          [=](E e) { return e.a >= T(0) ? T(0) : -T(0); } },
        { "vSignedThreshold", 1, [=](S m, In in, T* o, unsigned n) { m.vSignedThreshold(in.a, t, o, n); },
          [=](E e) {
              // The magnitude is raised to t and the input's sign is put back, so −0.2 with t =
              // 0.5 gives −0.5. A NaN fails mag > t and gives t with the sign of the NaN.
              const T mag = std::fabs(e.a);
              return signBitSet(mag > t ? mag : t, std::signbit(e.a));
          } },
        { "vSignedThreshold zero", 1, [=](S m, In in, T* o, unsigned n) { m.vSignedThreshold(in.a, T(0), o, n); },
          [=](E e) { return std::isnan(e.a) ? signBitSet(T(0), std::signbit(e.a)) : e.a; } },
    };
}

// vSignSplit writes two outputs and so does not fit the single-output case table; this runs it
// over lengths, offsets, both magnitude settings and a negative part written over its own input.
template <typename T>
void checkSignSplit(const QVNSIMD& simd)
{
    const unsigned lanes = simd.getNumParallel(static_cast<const T*>(nullptr));
    for (bool magnitudes : { false, true })
        for (unsigned n : testLengths(4 * lanes))
            for (unsigned offset : { 0u, 1u })
                for (bool negativeOnInput : { false, true })
                {
                    SCOPED_TRACE(::testing::Message() << typeName<T>() << " n=" << n << " offset " << offset
                                                      << (magnitudes ? " magnitudes" : "")
                                                      << (negativeOnInput ? " N=A" : ""));
                    // The original values stay in va, because a is overwritten when the negative
                    // part goes to the input array.
                    const auto va = edgyOperand<T>(n, n);
                    OffsetBuffer<T> a(n, offset), p(n + 1, offset), neg(n + 1, 0);
                    std::copy(va.begin(), va.end(), a.data());
                    // One extra element per output holds 99, so a write past n becomes visible.
                    p[n] = neg[n] = T(99);
                    T* negative = negativeOnInput ? a.data() : neg.data();
                    simd.vSignSplit(a.data(), p.data(), negative, n, magnitudes);
                    for (unsigned i = 0; i < n; ++i)
                    {
                        const T x = va[i];
                        // −0 satisfies x >= 0, so it goes to P with its sign and N gets +0. A NaN
                        // fails the test, so P gets +0 and N the NaN. With magnitudes on, the sign
                        // bit in N is flipped, turning −2 into 2.
                        const T expectedP = x >= T(0) ? x : T(0);
                        const T expectedN = x >= T(0) ? T(0) : (magnitudes ? signBitSet(x, !std::signbit(x)) : x);
                        ASSERT_TRUE(sameValue(expectedP, p[i])) << "P " << i << " of " << x;
                        ASSERT_TRUE(sameValue(expectedN, negative[i])) << "N " << i << " of " << x;
                    }
                    EXPECT_EQ(p[n], T(99));
                    // When the negative part goes to the input array, neg is not passed to the
                    // call, so its marker would show nothing.
                    if (!negativeOnInput)
                    {
                        EXPECT_EQ(neg[n], T(99));
                    }
                }
}
} // namespace

class Clipping : public PerBackend
{
};
QVN_INSTANTIATE_PER_BACKEND(Clipping);

TEST_P(Clipping, EveryOperationMatchesItsFormula)
{
    checkElementCases<float>(backend, clippingCases<float>());
    checkElementCases<double>(backend, clippingCases<double>());
    checkSignSplit<float>(simd);
    checkSignSplit<double>(simd);
}

TEST_P(Clipping, EdgesOfTheFormulas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    float out[21];

    // 21 elements: a vector part of 16 and a tail of 5 on the reference backend.
    const float clipIn[] = { 2, -3, 0.5f, nan, -0.0f, 2, -3, 0.5f, nan, -0.0f, 2, -3, 0.5f, nan, -0.0f, 1, 2,
                             -3, 0.5f, nan, -0.0f };
    simd.vClip(clipIn, -1.0f, 1.0f, out, 21);
    // Indices 0 and 5 lie in the vector part and 16 in the tail, so both code paths must clip 2 to
    // 1. The NaN positions below are spread in the same way.
    for (unsigned i : { 0u, 5u, 16u })
        EXPECT_EQ(out[i], 1.0f);
    for (unsigned i : { 3u, 8u, 13u, 19u })
        EXPECT_EQ(out[i], -1.0f) << "a NaN gives the lower bound, at " << i;
    // −0 > +0 is false, so the lower bound replaces the input.
    simd.vClip(clipIn, 0.0f, 1.0f, out, 21);
    EXPECT_TRUE(isPositiveZero(out[4]) && isPositiveZero(out[20])) << "−0 against +0 gives +0";

    const float thrIn[] = { 0.2f, 0.5f, 3, nan, -0.0f };
    simd.vThreshold(thrIn, 0.5f, out, 4);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_EQ(out[2], 3.0f);
    EXPECT_EQ(out[3], 0.5f);
    // Unlike the clip, the threshold keeps its input on a tie: +0 <= −0 holds, so −0 comes
    // through.
    simd.vThreshold(thrIn + 4, 0.0f, out, 1);
    EXPECT_TRUE(isNegativeZero(out[0]));

    const float scIn[] = { 0, -0.0f, -0.1f, 5, nan };
    // Both zeros count as reaching the threshold and give +1, while a NaN fails the comparison and
    // gives −1.
    simd.vThreshSignedConst(scIn, 0.0f, 1.0f, out, 5);
    const float scWant[] = { 1, 1, -1, 1, -1 };
    EXPECT_TRUE(sameValues(scWant, out, 5));

    // Zeros are raised to the threshold but keep their sign, so +0 gives 0.5 and −0 gives −0.5.
    const float stIn[] = { 0.2f, -0.2f, 0.0f, -0.0f, 0.5f, -3 };
    simd.vSignedThreshold(stIn, 0.5f, out, 6);
    const float stWant[] = { 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -3 };
    EXPECT_TRUE(sameValues(stWant, out, 6));

    // The sign source is read from its sign bit, so even a zero passes on its sign; a test such as
    // b < 0 would miss −0.
    const float mags[] = { 2, -2 }, signs[] = { -0.0f, 0.0f };
    simd.vCopySign(mags, signs, out, 2);
    EXPECT_EQ(out[0], -2.0f);
    EXPECT_EQ(out[1], 2.0f);

    const float split[] = { 3, -2, -0.0f, inf, nan };
    float p[5], n[5];
    simd.vSignSplit(split, p, n, 5, false);
    EXPECT_EQ(p[0], 3.0f);
    EXPECT_TRUE(isPositiveZero(p[1]) && isNegativeZero(p[2]) && p[3] == inf && isPositiveZero(p[4]));
    EXPECT_TRUE(isPositiveZero(n[0]) && n[1] == -2.0f && isPositiveZero(n[2]) && isPositiveZero(n[3]));
    EXPECT_TRUE(std::isnan(n[4]));
    // Only the negative part changes with the flag: −2 is now stored as 2.
    simd.vSignSplit(split, p, n, 5, true);
    EXPECT_EQ(n[1], 2.0f);
}
