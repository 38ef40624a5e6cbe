// Element-wise arithmetic of every backend against a scalar reference of each formula.
#include "ElementwiseCases.h"

#include <algorithm>

namespace
{
// x·y + z rounded once where the backend fuses, the product rounded first where it does not.
template <typename T>
T mulAdd(bool fused, T x, T y, T z)
{
    // std::fma rounds x·y + z a single time, while the plain expression rounds x·y before adding
    // z. The callers below pass z already computed, so a second product inside z carries its own
    // rounding on either path.
    return fused ? std::fma(x, y, z) : x * y + z;
}

// Builds the table for one sample type. An entry holds a name, the number of operand arrays it
// reads, a lambda that calls the backend, a lambda that gives the expected value of one element
// and, for some, a shape. A formula has to group its sums and products as the operation does,
// because (a + b)·c and a·c + b·c round differently. Lambdas that use s or s2 capture them by
// value, since they outlive this function.
template <typename T>
std::vector<ElementCase<T>> arithmeticCases()
{
    // Both values are short sums of powers of two (1 + 1/2 + 1/4 and −3/8), so float and double
    // hold them exactly and the scalar operands add no rounding of their own.
    const T s = T(1.75), s2 = T(-0.375);
    using S = const QVNSIMD&;
    using In = const ElementInputs<T>&;
    using E = const Element<T>&;
    // The in-place overloads read an operand from the output array, so their cases load it with
    // this before the call.
    auto copyInto = [](const T* from, T* to, unsigned n) { std::copy(from, from + n, to); };
    return {
        { "svDiv", 1, [=](S m, In in, T* o, unsigned n) { m.svDiv(s, in.a, o, n); }, [=](E e) { return s / e.a; } },
        { "vAbs", 1, [](S m, In in, T* o, unsigned n) { m.vAbs(in.a, o, n); },
          [](E e) { return signBitSet(e.a, false); } },
        { "vAdd in place", 2,
          [=](S m, In in, T* o, unsigned n) {
              // The two-pointer vAdd is expected to leave a + o in o. Without b in o beforehand,
              // the formula a + b would be compared with whatever the buffer held.
              copyInto(in.b, o, n);
              m.vAdd(in.a, o, n);
          },
          [](E e) { return e.a + e.b; }, kInPlace },
        { "vAdd", 2, [](S m, In in, T* o, unsigned n) { m.vAdd(in.a, in.b, o, n); }, [](E e) { return e.a + e.b; } },
        { "vAddMul", 3, [](S m, In in, T* o, unsigned n) { m.vAddMul(in.a, in.b, in.c, o, n); },
          [](E e) { return (e.a + e.b) * e.c; } },
        { "vCrossfade", 3, [](S m, In in, T* o, unsigned n) { m.vCrossfade(in.a, in.b, in.c, o, n); },
          [](E e) {
              // The weight f moves the result from b at 0 to a at 1. All four groupings agree when
              // nothing rounds: a = 4, b = 2, f = 0.25 gives (1 + 2) − 0.5 = 2.5 in a block and (1
              // − 0.5) + 2 = 2.5 in the tail. They are kept apart because they differ in the last
              // bits otherwise.
              const T a = e.a, b = e.b, f = e.c;
              // The fused tail rounds f·b by itself and fuses f·a, whereas the fused block fuses
              // both products, adding b before it takes b·f away.
              if (e.fused)
                  return e.inTail ? b + std::fma(f, a, -(f * b)) : std::fma(-b, f, std::fma(a, f, b));
              return e.inTail ? (f * a - f * b) + b : (a * f + b) - b * f;
          },
          CaseShape { false, 2, true } },
        { "vDiv", 2, [](S m, In in, T* o, unsigned n) { m.vDiv(in.a, in.b, o, n); }, [](E e) { return e.a / e.b; } },
        { "vClr", 0, [](S m, In, T* o, unsigned n) { m.vClr(o, n); }, [](E) { return T(0); } },
        { "vFill", 0, [=](S m, In, T* o, unsigned n) { m.vFill(o, s2, n); }, [=](E) { return s2; } },
        { "vMul in place", 2,
          [=](S m, In in, T* o, unsigned n) {
              // As for the in-place sum, o starts as b and is expected to end as a·b.
              copyInto(in.b, o, n);
              m.vMul(in.a, o, n);
          },
          [](E e) { return e.a * e.b; }, kInPlace },
        { "vMul", 2, [](S m, In in, T* o, unsigned n) { m.vMul(in.a, in.b, o, n); }, [](E e) { return e.a * e.b; } },
        { "vMulAdd", 3, [](S m, In in, T* o, unsigned n) { m.vMulAdd(in.a, in.b, in.c, o, n); },
          [](E e) { return mulAdd(e.fused, e.a, e.b, e.c); }, kFusable },
        { "vMulMul", 3, [](S m, In in, T* o, unsigned n) { m.vMulMul(in.a, in.b, in.c, o, n); },
          [](E e) { return (e.a * e.b) * e.c; } },
        { "vMulMulAdd", 4, [](S m, In in, T* o, unsigned n) { m.vMulMulAdd(in.a, in.b, in.c, in.d, o, n); },
          [](E e) { return mulAdd(e.fused, e.a, e.b, e.c * e.d); }, kFusable },
        { "vMulMulSub", 4, [](S m, In in, T* o, unsigned n) { m.vMulMulSub(in.a, in.b, in.c, in.d, o, n); },
          [](E e) { return mulAdd(e.fused, e.a, e.b, -(e.c * e.d)); }, kFusable },
        { "vMulSub", 3, [](S m, In in, T* o, unsigned n) { m.vMulSub(in.a, in.b, in.c, o, n); },
          [](E e) { return mulAdd(e.fused, e.a, e.b, -e.c); }, kFusable },
        { "vNeg", 1, [](S m, In in, T* o, unsigned n) { m.vNeg(in.a, o, n); },
          [](E e) { return signBitSet(e.a, !std::signbit(e.a)); } },
        { "vRec", 1, [](S m, In in, T* o, unsigned n) { m.vRec(in.a, o, n); }, [](E e) { return T(1) / e.a; } },
        { "vsDiv", 1, [=](S m, In in, T* o, unsigned n) { m.vsDiv(in.a, s, o, n); }, [=](E e) { return e.a / s; } },
        { "vSub", 2, [](S m, In in, T* o, unsigned n) { m.vSub(in.a, in.b, o, n); }, [](E e) { return e.a - e.b; } },
        { "vsAdd", 1, [=](S m, In in, T* o, unsigned n) { m.vsAdd(in.a, s, o, n); }, [=](E e) { return e.a + s; } },
        { "vsMul", 1, [=](S m, In in, T* o, unsigned n) { m.vsMul(in.a, s, o, n); }, [=](E e) { return e.a * s; } },
        { "vsMulAdd", 2, [=](S m, In in, T* o, unsigned n) { m.vsMulAdd(in.a, s, in.b, o, n); },
          [=](E e) { return mulAdd(e.fused, e.a, s, e.b); }, kFusable },
        { "vsMulsAdd", 1, [=](S m, In in, T* o, unsigned n) { m.vsMulsAdd(in.a, s, s2, o, n); },
          [=](E e) { return mulAdd(e.fused, e.a, s, s2); }, kFusable },
        { "vsMulsMulAdd", 2, [=](S m, In in, T* o, unsigned n) { m.vsMulsMulAdd(in.a, s, in.b, s2, o, n); },
          [=](E e) { return mulAdd(e.fused, s, e.a, s2 * e.b); }, kFusable },
        { "vSubMul", 3, [](S m, In in, T* o, unsigned n) { m.vSubMul(in.a, in.b, in.c, o, n); },
          [](E e) { return (e.a - e.b) * e.c; } },
        { "vSubsMul", 2, [=](S m, In in, T* o, unsigned n) { m.vSubsMul(in.a, in.b, s, o, n); },
          [=](E e) { return (e.a - e.b) * s; } },
        { "vSq in place", 1,
          [=](S m, In in, T* o, unsigned n) {
              // The two-argument vSq squares o itself, so its single operand is copied there
              // first.
              copyInto(in.a, o, n);
              m.vSq(o, n);
          },
          [](E e) { return e.a * e.a; }, kInPlace },
        { "vSq", 1, [](S m, In in, T* o, unsigned n) { m.vSq(in.a, o, n); }, [](E e) { return e.a * e.a; } },
    };
}
} // namespace

// The fixture adds no members; it gives the suite its own name, while the backend, simd and
// reference() used in the tests come from the base class.
class Arithmetic : public PerBackend
{
};
QVN_INSTANTIATE_PER_BACKEND(Arithmetic);

// Each table is built for its own sample type, so the expected values are computed in the
// precision under test instead of being narrowed from double.
TEST_P(Arithmetic, EveryOperationMatchesItsFormula)
{
    checkElementCases<float>(backend, arithmeticCases<float>());
    checkElementCases<double>(backend, arithmeticCases<double>());
}

// Against the reference backend, and the fused classes also against the first fused one.
TEST_P(Arithmetic, AgreesBitForBitWhereTheFormulasMatch)
{
    checkElementAgreement<float>(reference(), backend, arithmeticCases<float>());
    checkElementAgreement<double>(reference(), backend, arithmeticCases<double>());
    // The break ends the search at the first fused entry. Bitwise agreement is transitive, so
    // comparing each fused backend with that one covers the pairs among them. The first fused
    // backend meets itself here, and an unfused one leaves the loop without a comparison.
    for (const auto& other : theSupportedBackends())
        if (other.fused && backend.fused)
        {
            checkElementAgreement<float>(other, backend, arithmeticCases<float>());
            checkElementAgreement<double>(other, backend, arithmeticCases<double>());
            break;
        }
}

// Inputs whose exact product-and-sum differs from the rounded one in the last bit.
TEST_P(Arithmetic, FusionShowsInTheLastBitOfTheFusedProductOnly)
{
    // a² is 1 + 2^-12 + 2^-26. Float steps are 2^-23 just above 1, so a rounded product drops the
    // 2^-26 and adding c gives exactly 0, while a fused one keeps it and leaves 2^-26.
    const float a = 1 + std::ldexp(1.0f, -13), c = -(1 + std::ldexp(1.0f, -12));
    // The same construction for double: a² is 1 + 2^-26 + 2^-54, and the last term lies below half
    // of the 2^-52 step.
    const double ad = 1 + std::ldexp(1.0, -27), cd = -(1 + std::ldexp(1.0, -26));
    const float fusedOrZero = backend.fused ? std::ldexp(1.0f, -26) : 0.0f;
    const double fusedOrZeroD = backend.fused ? std::ldexp(1.0, -54) : 0.0;
    // One element cannot fill a vector of several lanes, while 40 fill two vectors of 16 and leave
    // 8 over. Checking the first and last output therefore looks at both ends of the longer run.
    for (unsigned n : { 1u, 40u })
    {
        std::vector<float> av(n, a), cv(n, c), one(n, 1.0f), out(n);
        std::vector<double> adv(n, ad), cdv(n, cd), outd(n);
        simd.vMulAdd(av.data(), av.data(), cv.data(), out.data(), n);
        EXPECT_EQ(out[n - 1], fusedOrZero);
        EXPECT_EQ(out[0], fusedOrZero);
        simd.vMulAdd(adv.data(), adv.data(), cdv.data(), outd.data(), n);
        EXPECT_EQ(outd[n - 1], fusedOrZeroD);
        // The second product is c·1, which is exact, so the only rounding that can show is that of
        // a·a in first place.
        simd.vMulMulAdd(av.data(), av.data(), cv.data(), one.data(), out.data(), n);
        EXPECT_EQ(out[n - 1], fusedOrZero) << "the first product is fused";
        // With the pairs exchanged, a·a is rounded to 1 + 2^-12 before the sum. Fusing c·1 then
        // has nothing left to reveal, so fused and unfused backends both give 0.
        simd.vMulMulAdd(cv.data(), one.data(), av.data(), av.data(), out.data(), n);
        EXPECT_EQ(out[n - 1], 0.0f) << "the second product is rounded on its own";
        // The scalar form computes a·av + 1·cv, so the product of the first array with the first
        // scalar has to be the fused one.
        simd.vsMulsMulAdd(av.data(), a, cv.data(), 1.0f, out.data(), n);
        EXPECT_EQ(out[n - 1], fusedOrZero);
    }
}

// Comparisons with == treat −0 and +0 as equal and fail for NaN, so these checks go through
// std::signbit and std::isnan.
TEST_P(Arithmetic, SignBitsAndDivisionByZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float in[] = { 0.0f, -0.0f, -nan, 2.0f, 0.0f };
    float out[5];
    // Negating by 0 − x would give +0 for an input of +0; the sign bit itself has to be flipped.
    simd.vNeg(in, out, 1);
    EXPECT_TRUE(std::signbit(out[0]) && out[0] == 0.0f) << "-(+0) is -0";
    // Starting at in + 1 feeds −0 and the negative NaN; both must lose their sign bit, and the NaN
    // must remain a NaN.
    simd.vAbs(in + 1, out, 2);
    EXPECT_FALSE(std::signbit(out[0]));
    EXPECT_TRUE(std::isnan(out[1]) && !std::signbit(out[1])) << "|negative NaN| is a positive NaN";
    // The sign of a zero divisor decides the sign of the infinity: 1/+0 is +inf and 1/−0 is −inf.
    simd.vRec(in, out, 2);
    EXPECT_EQ(out[0], inf);
    EXPECT_EQ(out[1], -inf);
    const float num[] = { 3.0f, -3.0f, 0.0f };
    // Dividing by zero gives an infinity with the sign of a nonzero numerator, and 0/0 gives NaN.
    simd.vsDiv(num, 0.0f, out, 3);
    EXPECT_EQ(out[0], inf);
    EXPECT_EQ(out[1], -inf);
    EXPECT_TRUE(std::isnan(out[2]));
    // With the scalar as numerator, 0/3 is +0, 0/−3 is −0 and 0/0 is NaN.
    simd.svDiv(0.0f, num, out, 3);
    EXPECT_TRUE(out[0] == 0.0f && !std::signbit(out[0]));
    EXPECT_TRUE(out[1] == 0.0f && std::signbit(out[1]));
    EXPECT_TRUE(std::isnan(out[2]));
}

// These two settings are exact in every grouping of the formula: f = 0 makes both products zero
// and leaves b, and f = 1 with b = 0 leaves a.
TEST_P(Arithmetic, CrossfadeEndsOnEitherSignal)
{
    for (unsigned n : { 3u, 8u, 11u, 1000u })
    {
        auto a = randomValues<float>(n, 1), b = randomValues<float>(n, 2);
        // bZero stands in for b at f = 1, because a nonzero b is added and subtracted again and
        // may cost a its low bits.
        std::vector<float> zero(n, 0.0f), one(n, 1.0f), bZero(n, 0.0f), out(n);
        simd.vCrossfade(a.data(), b.data(), zero.data(), out.data(), n);
        EXPECT_TRUE(sameValues(b.data(), out.data(), n));
        simd.vCrossfade(a.data(), bZero.data(), one.data(), out.data(), n);
        EXPECT_TRUE(sameValues(a.data(), out.data(), n));
    }
}

// A factor of 1 gives the first signal only up to rounding: with a = 1 and b = 2^24 the
// blocks' (b + a) − b loses a where the tail's b + (a − b) keeps it.
TEST_P(Arithmetic, CrossfadeBlocksAndTailGroupTheirSumsApart)
{
    // The typed null pointer carries no data; its type selects the float overload. A crossfade
    // block spans two vectors, so n = block + 1 puts exactly one element in the tail.
    const unsigned block = 2 * simd.getNumParallel(static_cast<const float*>(nullptr));
    const unsigned n = block + 1;
    // Floats are 2 apart from 2^24 upwards, so 2^24 + 1 is a tie that rounds back to 2^24. In the
    // other direction 1 − 2^24 = −16777215 is exact, which is why the tail returns 1.
    std::vector<float> a(n, 1.0f), b(n, 16777216.0f), one(n, 1.0f), out(n);
    simd.vCrossfade(a.data(), b.data(), one.data(), out.data(), n);
    for (unsigned i = 0; i < block; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(out[block], 1.0f);
}

// Integer sums and products are expected to wrap modulo 2^32, and products with a floating-point
// array to be truncated back to int.
TEST_P(Arithmetic, IntegerForms)
{
    const int big = std::numeric_limits<int>::max();
    const int smallest = std::numeric_limits<int>::min();
    for (unsigned n : testLengths(4))
        for (unsigned offset : { 0u, 1u })
        {
            SCOPED_TRACE(::testing::Message() << "n=" << n << " offset " << offset);
            OffsetBuffer<int> a(n, offset), out(n, offset);
            // The unsigned product wraps, which spreads the inputs over the whole int range: i = 1
            // gives −1640531535. Overflow in the operations below is thus common.
            for (unsigned i = 0; i < n; ++i)
                a[i] = int(i * 2654435761u);
            simd.vsAdd(a.data(), 123456789, out.data(), n);
            // The expectation is computed in uint32_t because signed overflow is undefined in C++,
            // while the unsigned sum wraps to the same 32 bits.
            for (unsigned i = 0; i < n; ++i)
                ASSERT_EQ(out[i], int(std::uint32_t(a[i]) + 123456789u)) << i;
            simd.vsMul(a.data(), -77777, out.data(), n);
            // The low 32 bits of a product are the same for signed and unsigned factors, so the
            // unsigned product also serves for the negative scalar.
            for (unsigned i = 0; i < n; ++i)
                ASSERT_EQ(out[i], int(std::uint32_t(a[i]) * std::uint32_t(-77777))) << i;
            // Input and output are the same array here. The expectation is rebuilt from i, since
            // the original a[i] has been overwritten.
            simd.vsMul(a.data(), 3, a.data(), n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_EQ(a[i], int(std::uint32_t(i * 2654435761u) * 3u)) << "in place " << i;
        }

    const int maxIn[] = { big };
    int out[4];
    simd.vsAdd(maxIn, 1, out, 1);
    EXPECT_EQ(out[0], smallest);
    // 65536 · 65536 is 2^32, whose low 32 bits are all zero.
    const int square[] = { 65536 };
    simd.vsMul(square, 65536, out, 1);
    EXPECT_EQ(out[0], 0);

    // 7 · 0.5 = 3.5 becomes 3 and −3.5 becomes −3, so the conversion truncates towards zero.
    // 16777217 is 2^24 + 1, which float cannot hold; the double case further down keeps it. The
    // largest int times 2 is far beyond the int range.
    const int ints[] = { 7, -7, 16777217, big };
    const float halves[] = { 0.5f, 0.5f, 1.0f, 2.0f };
    simd.vMul(ints, halves, out, 4);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], -3);
    EXPECT_EQ(out[2], 16777216) << "converted to float first";
    EXPECT_EQ(out[3], smallest) << "out of range gives the integer-indefinite value";
    // The NaN has no integer value and is expected to give the smallest int, as the out-of-range
    // float product does.
    const double dHalves[] = { 0.5, 0.5, 1.0, std::numeric_limits<double>::quiet_NaN() };
    simd.vMul(ints, dHalves, out, 4);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], -3);
    EXPECT_EQ(out[2], 16777217);
    EXPECT_EQ(out[3], smallest);
}

TEST_P(Arithmetic, SwapExchangesAndSelfSwapKeeps)
{
    for (unsigned n : testLengths(2))
    {
        // The swap runs on the copies a2 and b2, so a and b stay available as the expected
        // contents.
        auto a = randomValues<double>(n, 5), b = randomValues<double>(n, 6);
        auto a2 = a, b2 = b;
        simd.vSwap(a2.data(), b2.data(), n);
        EXPECT_EQ(a2, b);
        EXPECT_EQ(b2, a);
        // Both pointers are the same here, so each value must come back unchanged; a2 still holds
        // b from the first swap.
        simd.vSwap(a2.data(), a2.data(), n);
        EXPECT_EQ(a2, b);
        std::vector<float> f = randomValues<float>(n, 7), g = f;
        simd.vSwap(f.data(), f.data(), n);
        EXPECT_EQ(f, g);
    }
}

TEST_P(Arithmetic, ClearLeavesPositiveZeros)
{
    // Starting from −0 makes the sign bit the evidence that vClr wrote an element, as −0 == 0
    // holds even for one left alone. Nine elements leave one over after vectors of 2, 4 or 8
    // lanes.
    std::vector<double> d(9, -0.0);
    simd.vClr(d.data(), 9);
    for (double v : d)
        EXPECT_TRUE(v == 0.0 && !std::signbit(v));
    // A count of zero must return without touching the pointer, which is null; the cast selects
    // the float overload.
    simd.vClr(static_cast<float*>(nullptr), 0);
}
