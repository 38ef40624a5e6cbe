// Polynomial evaluation: terms in increasing powers, each power one more rounded product,
// each term added fused (FMA backends; the others within a tolerance).
#include "FusedShapes.h"
#include "VectorTestSupport.h"

namespace
{
// Coefficients come highest power first, but terms are added from the constant upwards. For c =
// {2, 3, 4} and x = 0.5, h goes 4, then 0.5*3 + 4 = 5.5, then 0.25*2 + 5.5 = 6. The order of
// roundings matters, since exact backends are compared with this result; Horner's scheme could
// round differently. c must not be empty.
template <typename T>
T modelPolynomial(T x, const std::vector<T>& c)
{
    T h = c.back(), p = x;
    for (int k = int(c.size()) - 2; k >= 0; --k)
    {
        h = std::fma(p, c[k], h);
        p = x * p;
    }
    return h;
}

template <typename T>
void checkPolynomial(const SupportedBackend& backend)
{
    // Backends without a fused shape round the product and the sum separately, so they are only
    // held to a tolerance that grows with the coefficient count.
    const bool exact = fusedShapeOf(backend) != FusedShape::None;
    for (unsigned count : { 1u, 2u, 3u, 4u, 7u, 64u })
        for (unsigned n : { 0u, 5u, 16u, 17u, 40u })
            for (bool inPlace : { false, true })
            {
                SCOPED_TRACE(::testing::Message() << typeName<T>() << " coefficients " << count << " n=" << n
                                                  << (inPlace ? " in place" : ""));
                const auto c = randomValues<T>(count, count, T(-1), T(1));
                const auto x = randomValues<T>(n, n + 1, T(-1), T(1));
                OffsetBuffer<T> in(n, 1), out(n + 1, 1);
                std::copy(x.begin(), x.end(), in.data());
                // A marker one past the last output; it must survive, which shows that a partial
                // last vector writes nothing beyond n, also for n = 0.
                out[n] = T(99);
                if (inPlace)
                    std::copy(x.begin(), x.end(), out.data());
                backend.simd->vPoly(inPlace ? out.data() : in.data(), c.data(), count, out.data(), n);
                for (unsigned i = 0; i < n; ++i)
                {
                    const T expected = modelPolynomial(x[i], c);
                    if (exact)
                        ASSERT_TRUE(sameValue(expected, out[i])) << i;
                    else
                        ASSERT_TRUE(closeTo(expected, out[i], T(count))) << i;
                }
                ASSERT_EQ(out[n], T(99));
            }
}
} // namespace

TEST(Polynomial, TermsInIncreasingPowers)
{
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        checkPolynomial<float>(backend);
        checkPolynomial<double>(backend);
    }
}

// With a single coefficient x must not enter the arithmetic at all: even 0 * NaN would turn the
// constant into NaN.
TEST(Polynomial, OneCoefficientIsConstantEvenForNaN)
{
    for (const auto& backend : supportedBackends())
    {
        const float c[] = { 2.5f };
        std::vector<float> x(20, std::numeric_limits<float>::quiet_NaN()), out(20);
        backend.simd->vPoly(x.data(), c, 1, out.data(), 20);
        for (float v : out)
            EXPECT_EQ(v, 2.5f) << backend.name;
    }
}
