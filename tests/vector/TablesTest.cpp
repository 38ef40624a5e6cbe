// Table lookup and interpolation of every backend against the per-element rules and the
// rules of each backend's blocks. Tables are allocated at their exact length so
// that a read past the end shows under the sanitizer build.
#include "ElementwiseCases.h"

#include "vector/backends/avx2fma/QVNAVX512F.h"

namespace
{
// Recomputes what vTabi, vTabiExtrp and vInterpQuad should return and compares the output bit for
// bit, with NaN matching NaN. Each look-up has a block model and an element model, which use the
// same mathematics but round differently. checkTables sweeps table sizes, lengths and alignments,
// and picks the model by whether an element lies before or after the end of the last whole block.
// clampToTable serves the linear block models: its comparisons send NaN to 0, so the index made
// from it stays inside the table. The later tests use small tables worked by hand.
template <typename T>
T clampToTable(T q, T last)
{
    const T c = q > T(0) ? q : T(0);
    return c < last ? c : last;
}

// x·y + z, with one rounding on a fused backend.
template <typename T>
T mulAdd(bool fused, T x, T y, T z)
{
    return fused ? std::fma(x, y, z) : x * y + z;
}

// A position at the last entry gives i = m - 1 and f = 0, so the upper neighbour is capped at m -
// 1 to stay inside the table. With c = {1, 3, 7, 8, 20} and q = 1.5, i is 1, f is 0.5 and the
// result is 0.5 * 4 + 3 = 5.
template <typename T>
T tabiBlock(T q, const std::vector<T>& c, bool fused)
{
    const unsigned m = unsigned(c.size());
    const T x = clampToTable(q, T(m - 1));
    const unsigned i = unsigned(x);
    const T f = x - T(i);
    return mulAdd(fused, f, c[std::min(i + 1, m - 1)] - c[i], c[i]);
}

// NaN fails both comparisons and falls through to the last entry, where tabiBlock gives the first.
// In the middle branch q < last keeps i + 1 valid without a cap, and the two entries are weighted
// by 1 - f and f, which rounds differently from the block form.
template <typename T>
T tabiElement(T q, const std::vector<T>& c, bool fused)
{
    const unsigned m = unsigned(c.size());
    const T last = T(m - 1);
    if (q < T(0))
        return c[0];
    if (q < last)
    {
        const unsigned i = unsigned(q);
        const T f = q - T(i);
        return mulAdd(fused, T(1) - f, c[i], f * c[i + 1]);
    }
    return c[m - 1];
}

template <typename T>
T extrpBlock(T q, const std::vector<T>& c, bool fused)
{
    const unsigned m = unsigned(c.size());
    const T last = T(m - 1);
    const T s0 = c[1] - c[0], s1 = c[m - 1] - c[m - 2];
    const T x = clampToTable(q, last);
    const unsigned i = unsigned(x);
    const T f = x - T(i);
    // below is q when q is negative and otherwise 0; above is the excess over last, or 0. With c =
    // {1, 3, 7, 8, 20}, q = 7 gives above = 3, s1 = 12 and 20 + 36 = 56, while q = -1 gives below
    // = -1, s0 = 2 and 1 - 2 = -1. NaN survives both subtractions, so the result is NaN.
    const T below = q - (q > T(0) ? q : T(0));
    const T above = q - (q < last ? q : last);
    const T base = c[i] + mulAdd(fused, above, s1, below * s0);
    return mulAdd(fused, f, c[std::min(i + 1, m - 1)] - c[i], base);
}

template <typename T>
T extrpElement(T q, const std::vector<T>& c, bool fused)
{
    const unsigned m = unsigned(c.size());
    const T last = T(m - 1);
    if (q < T(0))
        return mulAdd(fused, q, c[1] - c[0], c[0]);
    if (q < last)
        return tabiElement(q, c, fused);
    return mulAdd(fused, q - last, c[m - 1] - c[m - 2], c[m - 1]);
}

// An index of at least 1 keeps y[i - 1] inside the table; a position below 1 then gets a negative
// offset from entry 1. NaN also ends up at 1.
template <typename T>
long middleEntry(T b)
{
    const T t = std::trunc(b);
    return long(t > T(1) ? t : T(1));
}

// Evaluates the parabola through entries i - 1, i and i + 1. For y = {2, 5, -1, 4} and b = 0.5, i
// is 1, f is -0.5 and ff is 0.25: sides is 1.5 + 0.25 = 1.75, middle is 5 - 1.25 = 3.75, and the
// result is 0.875 + 3.75 = 4.625.
template <typename T>
T quadBlock(T b, const std::vector<T>& y, bool fused)
{
    const long i = middleEntry(b);
    const T f = b - T(i), ff = f * f;
    const T sides = mulAdd(fused, ff - f, y[i - 1], (f + ff) * y[i + 1]);
    const T middle = fused ? std::fma(-ff, y[i], y[i]) : y[i] - ff * y[i];
    return mulAdd(fused, T(0.5), sides, middle);
}

// Same parabola as quadBlock, but (1 - ff) * y[i] is rounded as a product of its own, so the last
// bits can differ.
template <typename T>
T quadElement(T b, const std::vector<T>& y, bool fused)
{
    const long i = middleEntry(b);
    const T f = b - T(i), ff = f * f;
    const T sides = mulAdd(fused, ff - f, y[i - 1], (f + ff) * y[i + 1]);
    return mulAdd(fused, sides, T(0.5), (T(1) - ff) * y[i]);
}

// Blocks of four vectors: the elements after the last whole block follow the tail's rules.
template <typename T>
void checkTables(const QVNSIMD& simd, bool fused)
{
    const unsigned lanes = simd.getNumParallel(static_cast<const T*>(nullptr));
    // QVNAVX512F steps 32 elements in its linear look-ups (two float or four double vectors)
    // and runs the quadratic one with the 256-bit steps of QVNAVX2FMA.
    const bool wide = dynamic_cast<const QVNAVX512F*>(&simd) != nullptr;
    const unsigned block = wide ? 32 : 4 * lanes;
    const unsigned quadBlockSize = wide ? 2 * lanes : 4 * lanes;
    const T scale = T(1.75), offset = T(-0.5);
    for (unsigned m : { 2u, 3u, 7u, 64u })
        for (unsigned n : { 0u, 1u, lanes - 1, lanes + 1, block - 1, block, block + 1, 2 * block + 7, 3 * block + 3 })
            for (unsigned offsetElements : { 0u, 1u })
                for (bool inPlace : { false, true })
                {
                    SCOPED_TRACE(::testing::Message() << typeName<T>() << " m=" << m << " n=" << n << " offset "
                                                      << offsetElements << (inPlace ? " in place" : ""));
                    const auto table = randomValues<T>(m, m);
                    // Scaled by 1.75 and shifted by -0.5, the positions range from -4 to m + 0.5,
                    // past both ends of a table whose last index is m - 1.
                    auto values = randomValues<T>(n, n + m, T(-2), T(m + 1) / scale);
                    const T nan = std::numeric_limits<T>::quiet_NaN();
                    // Elements 3, 25 and so on become NaN; 14, 36 and so on aim at the last table
                    // entry, the edge where clamping begins.
                    for (unsigned i = 3; i < n; i += 11)
                        values[i] = (i % 2) ? nan : (T(m - 1) - offset) / scale;
                    OffsetBuffer<T> a(n, offsetElements), out(n + 1, offsetElements);
                    auto run = [&](auto op, auto blockRule, auto elementRule, const char* name) {
                        // The input is restored for each operation because an in-place run
                        // overwrites it; expected results come from values.
                        std::copy(values.begin(), values.end(), a.data());
                        out[n] = T(99);
                        T* o = inPlace ? a.data() : out.data();
                        op(a.data(), o);
                        for (unsigned i = 0; i < n; ++i)
                        {
                            const T q = mulAdd(fused, values[i], scale, offset);
                            // With a block of 32 and n = 71 the tail starts at 64, so elements 64
                            // to 70 use the element rule.
                            const bool tail = i >= n - n % block;
                            ASSERT_TRUE(sameValue(tail ? elementRule(q) : blockRule(q), o[i]))
                                << name << " element " << i << " q " << q << ": got " << o[i];
                        }
                        EXPECT_EQ(out[n], T(99)) << name << " wrote past the end";
                    };
                    run([&](const T* in, T* o) { simd.vTabi(in, scale, offset, table.data(), m, o, n); },
                        [&](T q) { return tabiBlock(q, table, fused); },
                        [&](T q) { return tabiElement(q, table, fused); }, "vTabi");
                    run([&](const T* in, T* o) { simd.vTabiExtrp(in, scale, offset, table.data(), m, o, n); },
                        [&](T q) { return extrpBlock(q, table, fused); },
                        [&](T q) { return extrpElement(q, table, fused); }, "vTabiExtrp");
                }

    for (unsigned m : { 3u, 5u, 40u })
        for (unsigned n : { 0u, 1u, quadBlockSize - 1, quadBlockSize, 2 * quadBlockSize + 7 })
            for (unsigned offsetElements : { 0u, 1u })
            {
                SCOPED_TRACE(::testing::Message() << typeName<T>() << " vInterpQuad m=" << m << " n=" << n);
                const auto table = randomValues<T>(m, m + 1);
                auto positions = randomValues<T>(n, n, T(-1), T(m) - T(2.01));
                // Whole positions from 0 to m - 2, the highest of which has the last entry as its
                // upper neighbour. vInterpQuad is given no table length, so the positions
                // themselves must keep the reads inside.
                for (unsigned i = 2; i < n; i += 7)
                    positions[i] = T(i % m == 0 ? 1 : i % (m - 1));
                OffsetBuffer<T> b(n, offsetElements), out(n + 1, offsetElements);
                std::copy(positions.begin(), positions.end(), b.data());
                out[n] = T(99);
                simd.vInterpQuad(table.data(), b.data(), out.data(), n);
                for (unsigned i = 0; i < n; ++i)
                {
                    const bool tail = i >= n - n % quadBlockSize;
                    const T expected = tail ? quadElement(positions[i], table, fused) : quadBlock(positions[i], table, fused);
                    ASSERT_TRUE(sameValue(expected, out[i])) << i << " at " << positions[i];
                }
                EXPECT_EQ(out[n], T(99));
            }
}
} // namespace

class Tables : public PerBackend
{
};
QVN_INSTANTIATE_PER_BACKEND(Tables);

TEST_P(Tables, EveryOperationFollowsItsRules)
{
    checkTables<float>(simd, backend.fused);
    checkTables<double>(simd, backend.fused);
}

TEST_P(Tables, ClampingExtensionAndNaNPositions)
{
    const std::vector<double> c { 1, 3, 7, 8, 20 };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double a[] = { -1, 0, 1.5, 4, 7 };
    double out[5];
    simd.vTabi(a, 1.0, 0.0, c.data(), 5, out, 5);
    const double clamped[] = { 1, 1, 5, 20, 20 };
    EXPECT_TRUE(sameValues(clamped, out, 5));
    simd.vTabiExtrp(a, 1.0, 0.0, c.data(), 5, out, 5);
    const double extended[] = { 1 - 2, 1, 5, 20, 20 + 3 * 12 };
    EXPECT_TRUE(sameValues(extended, out, 5));
    // 0.25 * 2 + 1 = 1.5: the scale is applied before the offset.
    const double quarter = 0.25;
    simd.vTabi(&quarter, 2.0, 1.0, c.data(), 5, out, 1);
    EXPECT_EQ(out[0], 5.0) << "position 1.5";

    // A NaN position reads the first entry inside the blocks, the last in the tail.
    std::vector<float> nans, got;
    const std::vector<float> cf { 1, 3, 7, 8, 20 };
    // On QVNAVX512F this makes 64 floats, two of its 32-element blocks, so the one extra element
    // is still the whole tail.
    const unsigned block = 4 * simd.getNumParallel(static_cast<const float*>(nullptr));
    nans.assign(block + 1, std::numeric_limits<float>::quiet_NaN());
    got.resize(block + 1);
    simd.vTabi(nans.data(), 1.0f, 0.0f, cf.data(), 5, got.data(), block + 1);
    for (unsigned i = 0; i < block; ++i)
        EXPECT_EQ(got[i], 1.0f) << i;
    EXPECT_EQ(got[block], 20.0f);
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

// Tables too short for their rules are read safely: an empty table gives zeros and a
// one-entry table its entry, with no read outside the table.
TEST_P(Tables, ShortTablesStayInside)
{
    for (unsigned n : { 3u, 17u, 40u })
    {
        auto a = randomValues<float>(n, n, -5.0f, 5.0f);
        // Filled with 7 so that an element left unwritten cannot pass for a zero result.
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
