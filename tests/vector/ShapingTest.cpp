// Rounding, extremes, mid/side, polynomials and triangle waves of every backend against a
// scalar reference.
#include "ElementwiseCases.h"

#include "vector/backends/avx/QVNAVX.h"
#include "vector/backends/avx/QVNAVXFMA.h"

namespace
{
// The polynomial summed from the constant term up, each power one multiplication more.
// A fused backend adds each term with one rounding; the powers are plain products.
template <typename T>
T polyReference(T x, const std::vector<T>& c, bool fused = false)
{
    // Needs at least one coefficient, since c[k - 1] is read as the constant term; the highest
    // power comes first. For {2, 0, -1} at x = 3, acc goes -1, -1, 17 while p goes 3, 9.
    const unsigned k = unsigned(c.size());
    if (k == 1)
        return c[0];
    T acc = c[k - 1], p = x;
    // The decrement happens inside the test, so the body sees k - 2 down to 0 and the unsigned
    // index never wraps while in use.
    for (unsigned j = k - 1; j-- > 0;)
    {
        // The order and the number of roundings are part of the expectation: Horner's scheme would
        // be equal in algebra but could differ in the last bits.
        acc = fused ? std::fma(p, c[j], acc) : acc + p * c[j];
        p = p * x;
    }
    return acc;
}

// Builds the table that checkElementCases runs; each entry holds a call on whole arrays and the
// formula for one element. Only the polynomials carry kFusable and consult e.fused.
template <typename T>
std::vector<ElementCase<T>> shapingCases()
{
    using S = const QVNSIMD&;
    using In = const ElementInputs<T>&;
    using E = const Element<T>&;
    std::vector<ElementCase<T>> cases = {
        { "vFloor", 1, [](S m, In in, T* o, unsigned n) { m.vFloor(in.a, o, n); },
          [](E e) { return std::floor(e.a); } },
        { "vFrac", 1, [](S m, In in, T* o, unsigned n) { m.vFrac(in.a, o, n); },
          [](E e) { return e.a - std::trunc(e.a); } },
        { "vMax", 2, [](S m, In in, T* o, unsigned n) { m.vMax(in.a, in.b, o, n); },
          [](E e) { return e.a > e.b ? e.a : e.b; } },
        { "vMaxMag", 2, [](S m, In in, T* o, unsigned n) { m.vMaxMag(in.a, in.b, o, n); },
          [](E e) {
              // The magnitudes are compared strictly, so a tie or a NaN on either side gives y.
              const T x = signBitSet(e.a, false), y = signBitSet(e.b, false);
              return x > y ? x : y;
          } },
        { "vTri", 1, [](S m, In in, T* o, unsigned n) { m.vTri(in.a, T(0.75), T(1.5), o, n); },
          [](E e) {
              // The two factors of 1.5 differ in role: this one is the rate, the one below is
              // twice the peak 0.75.
              const T y = e.a * T(1.5);
              return std::fabs(std::nearbyint(y) - y) * T(1.5);
          } },
        { "vTri inverted", 1, [](S m, In in, T* o, unsigned n) { m.vTri(in.a, T(-2), T(-0.5), o, n); },
          [](E e) {
              // A negative rate only mirrors the input and leaves the distance unchanged; the
              // negative peak turns the wave downwards. For e.a = 1, y is -0.5, the distance 0.5
              // and the result -2.
              const T y = e.a * T(-0.5);
              return std::fabs(std::nearbyint(y) - y) * T(-4);
          } },
        { "vTriNorm", 1, [](S m, In in, T* o, unsigned n) { m.vTriNorm(in.a, o, n); },
          [](E e) { return std::fabs((std::nearbyint(e.a) - e.a) * T(2)); } },
    };
    // Covers a lone constant, a zero coefficient in the middle, an even count and a long
    // polynomial of nine coefficients.
    const std::vector<std::vector<T>> polys = { { T(4) }, { T(2), T(0), T(-1) }, { T(0.5), T(-1.25), T(2), T(0.125) }, { T(1), T(-1), T(1), T(-1), T(1), T(-1), T(1), T(0.5), T(3) } };
    // Both lambdas capture c by value, because polys is destroyed on return while the cases live
    // on.
    for (const auto& c : polys)
        cases.push_back({ "vPoly", 1,
                          [c](S m, In in, T* o, unsigned n) { m.vPoly(in.a, c.data(), unsigned(c.size()), o, n); },
                          [c](E e) { return polyReference(e.a, c, e.fused); }, kFusable });
    return cases;
}

// vMidSide has two outputs, which checkElementCases' single-output calls don't cover, so it gets
// its own loop over halving, length, offset and in-place use.
template <typename T>
void checkMidSide(const QVNSIMD& simd)
{
    const unsigned lanes = simd.getNumParallel(static_cast<const T*>(nullptr));
    for (bool half : { false, true })
        for (unsigned n : testLengths(2 * lanes))
            for (unsigned offset : { 0u, 1u })
                for (bool inPlace : { false, true })
                {
                    SCOPED_TRACE(::testing::Message() << typeName<T>() << " n=" << n << " offset " << offset
                                                      << (half ? " halving" : "") << (inPlace ? " in place" : ""));
                    const auto va = edgyOperand<T>(n, n), vb = edgyOperand<T>(n, n + 3);
                    // o1 stays at offset 0 while the others follow the loop, so at offset 1 the
                    // two outputs are placed differently. All four have room for a guard, since a
                    // and b become the outputs when working in place.
                    OffsetBuffer<T> a(n + 1, offset), b(n + 1, offset), o1(n + 1, 0), o2(n + 1, offset);
                    std::copy(va.begin(), va.end(), a.data());
                    std::copy(vb.begin(), vb.end(), b.data());
                    a[n] = b[n] = o1[n] = o2[n] = T(99);
                    T* out1 = inPlace ? a.data() : o1.data();
                    T* out2 = inPlace ? b.data() : o2.data();
                    simd.vMidSide(a.data(), b.data(), out1, out2, n, half);
                    for (unsigned i = 0; i < n; ++i)
                    {
                        // Taken from the untouched copies. In place, both results must be formed
                        // before either is stored, or the difference would be computed from the
                        // sum.
                        const T sum = va[i] + vb[i], diff = va[i] - vb[i];
                        // Halving comes after the addition, so a sum that overflows to infinity
                        // stays infinite. For 3 and 1 the outputs are 4 and 2, or 2 and 1 when
                        // halving.
                        ASSERT_TRUE(sameValue(half ? sum * T(0.5) : sum, out1[i])) << i;
                        ASSERT_TRUE(sameValue(half ? diff * T(0.5) : diff, out2[i])) << i;
                    }
                    EXPECT_EQ(out1[n], T(99));
                    EXPECT_EQ(out2[n], T(99));
                }
}
} // namespace

class Shaping : public PerBackend
{
};
QVN_INSTANTIATE_PER_BACKEND(Shaping);

TEST_P(Shaping, EveryOperationMatchesItsFormula)
{
    checkElementCases<float>(backend, shapingCases<float>());
    checkElementCases<double>(backend, shapingCases<double>());
    checkMidSide<float>(simd);
    checkMidSide<double>(simd);
}

TEST_P(Shaping, EdgesOfTheFormulas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    float out[8];

    // Floor rounds towards minus infinity, so -1.5 gives -2, and -0 must keep its sign.
    const float floorIn[] = { -1.5f, -0.0f, 2.7f, inf };
    simd.vFloor(floorIn, out, 4);
    EXPECT_EQ(out[0], -2.0f);
    EXPECT_TRUE(isNegativeZero(out[1]));
    EXPECT_EQ(out[2], 2.0f);
    EXPECT_EQ(out[3], inf);
    // The fraction is taken from the truncated value, so it keeps the sign of the input: -1.25
    // gives -0.25, not 0.75. Subtracting -0 from itself gives +0, and infinity minus infinity
    // gives NaN.
    const float fracIn[] = { 2.75f, -1.25f, -0.0f, inf };
    simd.vFrac(fracIn, out, 4);
    EXPECT_EQ(out[0], 0.75f);
    EXPECT_EQ(out[1], -0.25f);
    EXPECT_TRUE(isPositiveZero(out[2]));
    EXPECT_TRUE(std::isnan(out[3]));

    const float maxA[] = { 1, 0.0f, nan, 3 }, maxB[] = { 2, -0.0f, 5, nan };
    simd.vMax(maxA, maxB, out, 4);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_TRUE(isNegativeZero(out[1])) << "ties give the second operand";
    EXPECT_EQ(out[2], 5.0f);
    EXPECT_TRUE(std::isnan(out[3]));
    const float magA[] = { -3, 1 }, magB[] = { 2, -1 };
    simd.vMaxMag(magA, magB, out, 2);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(out[1], 1.0f);

    const float triIn[] = { 0, 0.25f, 0.5f, 0.75f, 1, -0.25f };
    simd.vTri(triIn, 1.0f, 1.0f, out, 6);
    const float triWant[] = { 0, 0.5f, 1, 0.5f, 0, 0.5f };
    EXPECT_TRUE(sameValues(triWant, out, 6));
    // Here the rate brings 1 to 0.5, halfway between integers, where the wave reaches its peak of
    // 2.
    const float one = 1.0f;
    simd.vTri(&one, 2.0f, 0.5f, out, 1);
    EXPECT_EQ(out[0], 2.0f);

    // Exact at every magnitude, in the vector part and in the tail alike.
    const float normIn[] = { 0.49999997f, 8388609.0f, 8388611.0f, 1.5f, 0.49999997f, 8388609.0f, 8388611.0f };
    // The first three inputs recur from index 4, so with four lanes they fall once in the vector
    // and once in the tail. The odd integers just above 2^23 have neighbours one apart, and 1.5
    // lies at the peak.
    simd.vTriNorm(normIn, out, 7);
    for (unsigned i : { 0u, 4u })
        EXPECT_EQ(out[i], 0.99999994f);
    for (unsigned i : { 1u, 2u, 5u, 6u })
        EXPECT_EQ(out[i], 0.0f);
    EXPECT_EQ(out[3], 1.0f);

    // Coefficients run from the highest power down, so this is 2x² - 1: 17 at 3 and 1 at -1.
    const float polyC[] = { 2, 0, -1 };
    const float polyIn[] = { 3, -1 };
    simd.vPoly(polyIn, polyC, 3, out, 2);
    EXPECT_EQ(out[0], 17.0f);
    EXPECT_EQ(out[1], 1.0f);
}

// The coefficient table holds 64: other counts would read or write past it, so they are
// refused without touching the output.
TEST_P(Shaping, PolynomialOrderOutsideTheTableIsRefused)
{
    std::vector<double> coefficients(65, 1.0);
    for (unsigned k : { 0u, 65u, 1000u })
    {
        // The 7s reveal any write, because a polynomial of ones at 0.5 stays below 2.
        std::vector<double> in(9, 0.5), out(9, 7.0);
        simd.vPoly(in.data(), coefficients.data(), k, out.data(), 9);
        EXPECT_EQ(out, std::vector<double>(9, 7.0)) << "k=" << k;
    }
    // At x = 1 with unit coefficients each term adds exactly 1, so the result counts the terms
    // used and 64 means none was dropped or repeated.
    std::vector<float> in(9, 1.0f), out(9, 7.0f), c(64, 1.0f);
    simd.vPoly(in.data(), c.data(), 64, out.data(), 9);
    EXPECT_EQ(out, std::vector<float>(9, 64.0f)) << "64 coefficients still fit";
}

// The AVX classes take whole vectors with x − floor(x + 0.5) and the rest by rounding halves
// away from zero; the two differ just below one half, where x + 0.5 rounds up to 1. Odd
// integers from 2^23 (float) or 2^52 (double) give 0 on both paths, as every integer does.
TEST(ShapingOfTheAVXClasses, TriangleNormSplitsItsFormulaAtTheLastWholeVector)
{
    const std::unique_ptr<QVNSIMD> classes[] = { std::make_unique<QVNAVX>(), std::make_unique<QVNAVXFMA>() };
    for (const auto& simd : classes)
    {
        const float justBelowHalf = std::nextafter(0.5f, 0.0f);
        // Nine floats make one 256-bit vector of eight and a tail of one, so index 8 shows the
        // other formula.
        std::vector<float> x(9, justBelowHalf), out(9);
        simd->vTriNorm(x.data(), out.data(), 9);
        // The sum with 0.5 rounds to 1, and x - 1 then rounds to -0.5, whose doubled magnitude is
        // exactly 1. The tail keeps the exact distance and stays one step below 1.
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_EQ(out[i], 1.0f) << i;
        EXPECT_EQ(out[8], std::nextafter(1.0f, 0.0f));
        // These are all whole numbers. 16777215 is the last odd float before the spacing becomes
        // 2, and 3e9 lies beyond a signed 32-bit integer, so rounding through that type would
        // fail.
        for (float big : { 8388609.0f, -8388609.0f, 16777215.0f, 16777216.0f, 3e9f })
        {
            std::fill(x.begin(), x.end(), big);
            simd->vTriNorm(x.data(), out.data(), 9);
            EXPECT_EQ(out, std::vector<float>(9, 0.0f)) << big;
        }
        const float inf = std::numeric_limits<float>::infinity();
        std::fill(x.begin(), x.end(), -inf);
        simd->vTriNorm(x.data(), out.data(), 9);
        EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[8])) << "an infinity has no nearest integer";
        // Five doubles are one vector of four and a tail of one; the value is 2^52 + 1, where
        // doubles are spaced 1 apart.
        std::vector<double> oddBig(5, 4503599627370497.0), oddOut(5);
        simd->vTriNorm(oddBig.data(), oddOut.data(), 5);
        EXPECT_EQ(oddOut, std::vector<double>(5, 0.0));

        const double belowHalf = std::nextafter(0.5, 0.0);
        std::vector<double> xd(5, belowHalf), outd(5);
        simd->vTriNorm(xd.data(), outd.data(), 5);
        // Index 3 is the last lane of the vector and index 4 the tail, so the change of formula
        // shows between neighbours.
        EXPECT_EQ(outd[3], 1.0);
        EXPECT_EQ(outd[4], std::nextafter(1.0, 0.0));

        // Away from those inputs both formulas give twice the distance, in blocks and tail.
        const float plain[] = { 0, 0.25f, 0.5f, 0.75f, 1, -0.25f, -0.5f, 3.5f, 0.25f };
        const float expected[] = { 0, 0.5f, 1, 0.5f, 0, 0.5f, 1, 1, 0.5f };
        simd->vTriNorm(plain, out.data(), 9);
        EXPECT_TRUE(sameValues(expected, out.data(), 9));

        // vTri: 2·peak at b·x = k + ½, both where the blocks and the tail round the tie.
        std::vector<float> t(9, 2.5f), tri(9);
        // 2.5 is 0.5 from both 2 and 3, so either rounding gives 2 · 2 · 0.5 = 2.
        simd->vTri(t.data(), 2.0f, 1.0f, tri.data(), 9);
        EXPECT_EQ(tri[0], 2.0f);
        EXPECT_EQ(tri[8], 2.0f);
    }
}
