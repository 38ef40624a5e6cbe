// Rounding, extremes, mid/side, polynomials and triangle waves of every backend against a
// scalar reference.
#include "ElementwiseCases.h"

namespace
{
// The polynomial summed from the constant term up, each power one multiplication more.
template <typename T>
T polyReference(T x, const std::vector<T>& c)
{
    const unsigned k = unsigned(c.size());
    if (k == 1)
        return c[0];
    T acc = c[k - 1], p = x;
    for (unsigned j = k - 1; j-- > 0;)
    {
        acc = acc + p * c[j];
        p = p * x;
    }
    return acc;
}

template <typename T>
std::vector<ElementCase<T>> shapingCases()
{
    using S = const QVNSIMD&;
    using P = const T*;
    std::vector<ElementCase<T>> cases = {
        { "vFloor", 1, [](S m, P a, P, T* o, unsigned n) { m.vFloor(a, o, n); }, [](T a, T) { return std::floor(a); } },
        { "vFrac", 1, [](S m, P a, P, T* o, unsigned n) { m.vFrac(a, o, n); },
          [](T a, T) { return a - std::trunc(a); } },
        { "vMax", 2, [](S m, P a, P b, T* o, unsigned n) { m.vMax(a, b, o, n); },
          [](T a, T b) { return a > b ? a : b; } },
        { "vMaxMag", 2, [](S m, P a, P b, T* o, unsigned n) { m.vMaxMag(a, b, o, n); },
          [](T a, T b) {
              const T x = signBitSet(a, false), y = signBitSet(b, false);
              return x > y ? x : y;
          } },
        { "vTri", 1, [](S m, P a, P, T* o, unsigned n) { m.vTri(a, T(0.75), T(1.5), o, n); },
          [](T a, T) {
              const T y = a * T(1.5);
              return std::fabs(std::nearbyint(y) - y) * T(1.5);
          } },
        { "vTri inverted", 1, [](S m, P a, P, T* o, unsigned n) { m.vTri(a, T(-2), T(-0.5), o, n); },
          [](T a, T) {
              const T y = a * T(-0.5);
              return std::fabs(std::nearbyint(y) - y) * T(-4);
          } },
        { "vTriNorm", 1, [](S m, P a, P, T* o, unsigned n) { m.vTriNorm(a, o, n); },
          [](T a, T) { return std::fabs((std::nearbyint(a) - a) * T(2)); } },
    };
    const std::vector<std::vector<T>> polys = { { T(4) }, { T(2), T(0), T(-1) }, { T(0.5), T(-1.25), T(2), T(0.125) },
                                                { T(1), T(-1), T(1), T(-1), T(1), T(-1), T(1), T(0.5), T(3) } };
    for (const auto& c : polys)
        cases.push_back({ "vPoly", 1,
                          [c](S m, P a, P, T* o, unsigned n) { m.vPoly(a, c.data(), unsigned(c.size()), o, n); },
                          [c](T a, T) { return polyReference(a, c); } });
    return cases;
}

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
                    OffsetBuffer<T> a(n + 1, offset), b(n + 1, offset), o1(n + 1, 0), o2(n + 1, offset);
                    std::copy(va.begin(), va.end(), a.data());
                    std::copy(vb.begin(), vb.end(), b.data());
                    a[n] = b[n] = o1[n] = o2[n] = T(99);
                    T* out1 = inPlace ? a.data() : o1.data();
                    T* out2 = inPlace ? b.data() : o2.data();
                    simd.vMidSide(a.data(), b.data(), out1, out2, n, half);
                    for (unsigned i = 0; i < n; ++i)
                    {
                        const T sum = va[i] + vb[i], diff = va[i] - vb[i];
                        ASSERT_TRUE(sameValue(half ? sum * T(0.5) : sum, out1[i])) << i;
                        ASSERT_TRUE(sameValue(half ? diff * T(0.5) : diff, out2[i])) << i;
                    }
                    EXPECT_EQ(out1[n], T(99));
                    EXPECT_EQ(out2[n], T(99));
                }
}
} // namespace

TEST(Shaping, EveryOperationMatchesItsFormula)
{
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        checkElementCases<float>(*backend.simd, shapingCases<float>());
        checkElementCases<double>(*backend.simd, shapingCases<double>());
        checkMidSide<float>(*backend.simd);
        checkMidSide<double>(*backend.simd);
    }
}

TEST(Shaping, EdgesOfTheFormulas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        const QVNSIMD& simd = *backend.simd;
        float out[8];

        const float floorIn[] = { -1.5f, -0.0f, 2.7f, inf };
        simd.vFloor(floorIn, out, 4);
        EXPECT_EQ(out[0], -2.0f);
        EXPECT_TRUE(isNegativeZero(out[1]));
        EXPECT_EQ(out[2], 2.0f);
        EXPECT_EQ(out[3], inf);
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
        const float one = 1.0f;
        simd.vTri(&one, 2.0f, 0.5f, out, 1);
        EXPECT_EQ(out[0], 2.0f);

        // Exact at every magnitude, in the vector part and in the tail alike.
        const float normIn[] = { 0.49999997f, 8388609.0f, 8388611.0f, 1.5f, 0.49999997f, 8388609.0f, 8388611.0f };
        simd.vTriNorm(normIn, out, 7);
        for (unsigned i : { 0u, 4u })
            EXPECT_EQ(out[i], 0.99999994f);
        for (unsigned i : { 1u, 2u, 5u, 6u })
            EXPECT_EQ(out[i], 0.0f);
        EXPECT_EQ(out[3], 1.0f);

        const float polyC[] = { 2, 0, -1 };
        const float polyIn[] = { 3, -1 };
        simd.vPoly(polyIn, polyC, 3, out, 2);
        EXPECT_EQ(out[0], 17.0f);
        EXPECT_EQ(out[1], 1.0f);
    }
}

// The coefficient table holds 64: other counts would read or write past it, so they are
// refused without touching the output.
TEST(Shaping, PolynomialOrderOutsideTheTableIsRefused)
{
    std::vector<double> coefficients(65, 1.0);
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        for (unsigned k : { 0u, 65u, 1000u })
        {
            std::vector<double> in(9, 0.5), out(9, 7.0);
            backend.simd->vPoly(in.data(), coefficients.data(), k, out.data(), 9);
            EXPECT_EQ(out, std::vector<double>(9, 7.0)) << "k=" << k;
        }
        std::vector<float> in(9, 1.0f), out(9, 7.0f), c(64, 1.0f);
        backend.simd->vPoly(in.data(), c.data(), 64, out.data(), 9);
        EXPECT_EQ(out, std::vector<float>(9, 64.0f)) << "64 coefficients still fit";
    }
}
