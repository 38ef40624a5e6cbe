// Table lookup and interpolation of every backend against the per-element rules and the
// rules of the reference backend's blocks. Tables are allocated at their exact length so
// that a read past the end shows under the sanitizer build.
#include "ElementwiseCases.h"

namespace
{
template <typename T>
T clampToTable(T q, T last)
{
    const T c = q > T(0) ? q : T(0);
    return c < last ? c : last;
}

template <typename T>
T tabiBlock(T q, const std::vector<T>& c)
{
    const unsigned m = unsigned(c.size());
    const T x = clampToTable(q, T(m - 1));
    const unsigned i = unsigned(x);
    const T f = x - T(i);
    return c[i] + f * (c[std::min(i + 1, m - 1)] - c[i]);
}

template <typename T>
T tabiElement(T q, const std::vector<T>& c)
{
    const unsigned m = unsigned(c.size());
    const T last = T(m - 1);
    if (q < T(0))
        return c[0];
    if (q < last)
    {
        const unsigned i = unsigned(q);
        const T f = q - T(i);
        return (T(1) - f) * c[i] + f * c[i + 1];
    }
    return c[m - 1];
}

template <typename T>
T extrpBlock(T q, const std::vector<T>& c)
{
    const unsigned m = unsigned(c.size());
    const T last = T(m - 1);
    const T s0 = c[1] - c[0], s1 = c[m - 1] - c[m - 2];
    const T x = clampToTable(q, last);
    const unsigned i = unsigned(x);
    const T f = x - T(i);
    const T below = (q - (q > T(0) ? q : T(0))) * s0;
    const T above = (q - (q < last ? q : last)) * s1;
    return ((below + above) + c[i]) + f * (c[std::min(i + 1, m - 1)] - c[i]);
}

template <typename T>
T extrpElement(T q, const std::vector<T>& c)
{
    const unsigned m = unsigned(c.size());
    const T last = T(m - 1);
    if (q < T(0))
        return q * (c[1] - c[0]) + c[0];
    if (q < last)
        return tabiElement(q, c);
    return (q - last) * (c[m - 1] - c[m - 2]) + c[m - 1];
}

template <typename T>
long middleEntry(T b)
{
    const T t = std::trunc(b);
    return long(t > T(1) ? t : T(1));
}

template <typename T>
T quadBlock(T b, const std::vector<T>& y)
{
    const long i = middleEntry(b);
    const T f = b - T(i), ff = f * f;
    return T(0.5) * ((f + ff) * y[i + 1] + (ff - f) * y[i - 1]) + (y[i] - ff * y[i]);
}

template <typename T>
T quadElement(T b, const std::vector<T>& y)
{
    const long i = middleEntry(b);
    const T f = b - T(i), ff = f * f;
    return T(0.5) * ((ff - f) * y[i - 1] + (f + ff) * y[i + 1]) + (T(1) - ff) * y[i];
}

template <typename T>
void checkTables(const QVNSIMD& simd)
{
    const bool reference = simd.getNumParallel(static_cast<const float*>(nullptr)) == 4;
    const unsigned block = 64 / sizeof(T);
    const unsigned lanes = simd.getNumParallel(static_cast<const T*>(nullptr));
    const T scale = T(1.75), offset = T(-0.5);
    for (unsigned m : { 2u, 3u, 7u, 64u })
        for (unsigned n : { 0u, 1u, lanes - 1, lanes + 1, block, block + 1, 2 * block + 7 })
            for (unsigned offsetElements : { 0u, 1u })
                for (bool inPlace : { false, true })
                {
                    SCOPED_TRACE(::testing::Message() << typeName<T>() << " m=" << m << " n=" << n << " offset "
                                                      << offsetElements << (inPlace ? " in place" : ""));
                    const auto table = randomValues<T>(m, m);
                    auto values = randomValues<T>(n, n + m, T(-2), T(m + 1) / scale);
                    const T nan = std::numeric_limits<T>::quiet_NaN();
                    for (unsigned i = 3; i < n; i += 11)
                        values[i] = (i % 2) ? nan : (T(m - 1) - offset) / scale;
                    OffsetBuffer<T> a(n, offsetElements), out(n + 1, offsetElements);
                    auto run = [&](auto op, auto blockRule, auto elementRule, const char* name) {
                        std::copy(values.begin(), values.end(), a.data());
                        out[n] = T(99);
                        T* o = inPlace ? a.data() : out.data();
                        op(a.data(), o);
                        for (unsigned i = 0; i < n; ++i)
                        {
                            const T q = values[i] * scale + offset;
                            const T inBlock = blockRule(q), inTail = elementRule(q);
                            const bool tail = i >= n - n % block;
                            if (reference)
                                ASSERT_TRUE(sameValue(tail ? inTail : inBlock, o[i]))
                                    << name << " element " << i << " q " << q << ": got " << o[i];
                            else
                                ASSERT_TRUE(sameValue(inBlock, o[i]) || sameValue(inTail, o[i])) << name << " " << i;
                        }
                        EXPECT_EQ(out[n], T(99)) << name << " wrote past the end";
                    };
                    run([&](const T* in, T* o) { simd.vTabi(in, scale, offset, table.data(), m, o, n); },
                        [&](T q) { return tabiBlock(q, table); }, [&](T q) { return tabiElement(q, table); }, "vTabi");
                    run([&](const T* in, T* o) { simd.vTabiExtrp(in, scale, offset, table.data(), m, o, n); },
                        [&](T q) { return extrpBlock(q, table); }, [&](T q) { return extrpElement(q, table); },
                        "vTabiExtrp");
                }

    for (unsigned m : { 3u, 5u, 40u })
        for (unsigned n : { 0u, 1u, block - 1, block, 2 * block + 7 })
            for (unsigned offsetElements : { 0u, 1u })
            {
                SCOPED_TRACE(::testing::Message() << typeName<T>() << " vInterpQuad m=" << m << " n=" << n);
                const auto table = randomValues<T>(m, m + 1);
                auto positions = randomValues<T>(n, n, T(-1), T(m) - T(2.01));
                for (unsigned i = 2; i < n; i += 7)
                    positions[i] = T(i % m == 0 ? 1 : i % (m - 1));
                OffsetBuffer<T> b(n, offsetElements), out(n + 1, offsetElements);
                std::copy(positions.begin(), positions.end(), b.data());
                out[n] = T(99);
                simd.vInterpQuad(table.data(), b.data(), out.data(), n);
                for (unsigned i = 0; i < n; ++i)
                {
                    const T inBlock = quadBlock(positions[i], table), inTail = quadElement(positions[i], table);
                    const bool tail = i >= n - n % block;
                    if (reference)
                        ASSERT_TRUE(sameValue(tail ? inTail : inBlock, out[i])) << i << " at " << positions[i];
                    else
                        ASSERT_TRUE(sameValue(inBlock, out[i]) || sameValue(inTail, out[i])) << i;
                }
                EXPECT_EQ(out[n], T(99));
            }
}
} // namespace

TEST(Tables, EveryOperationFollowsItsRules)
{
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        checkTables<float>(*backend.simd);
        checkTables<double>(*backend.simd);
    }
}

TEST(Tables, ClampingExtensionAndNaNPositions)
{
    const std::vector<double> c { 1, 3, 7, 8, 20 };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        const QVNSIMD& simd = *backend.simd;
        const double a[] = { -1, 0, 1.5, 4, 7 };
        double out[5];
        simd.vTabi(a, 1.0, 0.0, c.data(), 5, out, 5);
        const double clamped[] = { 1, 1, 5, 20, 20 };
        EXPECT_TRUE(sameValues(clamped, out, 5));
        simd.vTabiExtrp(a, 1.0, 0.0, c.data(), 5, out, 5);
        const double extended[] = { 1 - 2, 1, 5, 20, 20 + 3 * 12 };
        EXPECT_TRUE(sameValues(extended, out, 5));
        const double quarter = 0.25;
        simd.vTabi(&quarter, 2.0, 1.0, c.data(), 5, out, 1);
        EXPECT_EQ(out[0], 5.0) << "position 1.5";

        // A NaN position reads the first entry inside the blocks, the last in the tail.
        std::vector<float> nans(17, std::numeric_limits<float>::quiet_NaN()), got(17);
        const std::vector<float> cf { 1, 3, 7, 8, 20 };
        simd.vTabi(nans.data(), 1.0f, 0.0f, cf.data(), 5, got.data(), 17);
        if (simd.getNumParallel(static_cast<const float*>(nullptr)) == 4)
        {
            for (unsigned i = 0; i < 16; ++i)
                EXPECT_EQ(got[i], 1.0f) << i;
            EXPECT_EQ(got[16], 20.0f);
        }
        simd.vTabiExtrp(&nan, 1.0, 0.0, c.data(), 5, out, 1);
        EXPECT_TRUE(std::isnan(out[0]));

        const std::vector<double> y { 2, 5, -1, 4 };
        const double positions[] = { 1, 2, 0.5, 2.5 };
        simd.vInterpQuad(y.data(), positions, out, 4);
        EXPECT_EQ(out[0], 5);
        EXPECT_EQ(out[1], -1);
        EXPECT_DOUBLE_EQ(out[2], 0.375 * 2 + 0.75 * 5 - 0.125 * -1);
        EXPECT_DOUBLE_EQ(out[3], -0.125 * 5 + 0.75 * -1 + 0.375 * 4);
    }
}

// Tables too short for their rules are read safely: an empty table gives zeros and a
// one-entry table its entry, with no read outside the table.
TEST(Tables, ShortTablesStayInside)
{
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        const QVNSIMD& simd = *backend.simd;
        for (unsigned n : { 3u, 17u, 40u })
        {
            auto a = randomValues<float>(n, n, -5.0f, 5.0f);
            std::vector<float> out(n, 7.0f);
            const std::vector<float> none;
            simd.vTabi(a.data(), 1.0f, 0.0f, none.data(), 0, out.data(), n);
            EXPECT_EQ(out, std::vector<float>(n, 0.0f));
            std::fill(out.begin(), out.end(), 7.0f);
            simd.vTabiExtrp(a.data(), 1.0f, 0.0f, none.data(), 0, out.data(), n);
            EXPECT_EQ(out, std::vector<float>(n, 0.0f));
            const auto single = std::make_unique<double[]>(1);
            single[0] = 4.5;
            std::vector<double> ad(a.begin(), a.end()), outd(n);
            simd.vTabi(ad.data(), 1.0, 0.0, single.get(), 1, outd.data(), n);
            EXPECT_EQ(outd, std::vector<double>(n, 4.5));
            simd.vTabiExtrp(ad.data(), 1.0, 0.0, single.get(), 1, outd.data(), n);
            EXPECT_EQ(outd, std::vector<double>(n, 4.5));
        }
    }
}
