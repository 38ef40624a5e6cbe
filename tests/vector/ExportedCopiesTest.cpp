// Exported copies, conversions, clears, fills, running maxima and the other plain loops.
#include "vector/QVNVector.h"

#include "VectorTestSupport.h"

#include <cstring>

namespace
{
// Fills src with the progression first + i * step, copies n elements through vQVN_vCopy and
// compares them one by one. The destination has one slot more than n, which must still be zero
// afterwards, so the length limit is checked as well; for n = 0 that slot is the only one.
template <typename X>
void checkBlockCopy(X first, X step)
{
    for (unsigned n : testLengths(4))
    {
        std::vector<X> src(n), dst(n + 1, X {});
        // For short and char the sum is computed as int and cast back to X: with first -30000 and
        // step 11, element 2 is -29978.
        for (unsigned i = 0; i < n; ++i)
            src[i] = X(first + X(i) * step);
        vQVN_vCopy(src.data(), dst.data(), n);
        EXPECT_TRUE(std::equal(src.begin(), src.end(), dst.begin())) << n;
        EXPECT_EQ(dst[n], X {});
    }
}
} // namespace

TEST(ExportedCopies, BlockCopiesOfEveryType)
{
    checkBlockCopy<float>(-1.5f, 0.25f);
    checkBlockCopy<double>(2.0, -0.125);
    checkBlockCopy<int>(-100, 7);
    checkBlockCopy<unsigned>(4000000000u, 3u);
    // 1ul << 40 has no bits in its low 32, so a copy that moved only four bytes per element would
    // lose it.
    checkBlockCopy<unsigned long>(1ul << 40, 5ul);
    checkBlockCopy<short>(-30000, 11);
    checkBlockCopy<char>(-100, 1);
    // dst starts as the opposite of src in each position, so a skipped element fails the check.
    bool src[3] = { true, false, true }, dst[3] = { false, true, false };
    vQVN_vCopy(src, dst, 3);
    EXPECT_TRUE(dst[0] && !dst[1] && dst[2]);
}

TEST(ExportedCopies, MoveHandlesOverlap)
{
    float a[6] = { 0, 1, 2, 3, 4, 5 };
    // The destination starts one element after the source. A plain ascending loop would read
    // values it had just overwritten and spread a[0] over the array; the expected 0, 0, 1, 2, 3, 4
    // needs the overlap handled.
    vQVN_vMove(a, a + 1, 5);
    const float expected[] = { 0, 0, 1, 2, 3, 4 };
    EXPECT_TRUE(std::equal(a, a + 6, expected));
    double d[5] = { 0, 1, 2, 3, 4 };
    // The overlap runs the other way here: d[2] is the first element read and the last one
    // written, so it ends as 4 while its old value 2 lands in d[0].
    vQVN_vMove(d + 2, d, 3);
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[2], 4);
}

TEST(ExportedCopies, StridedCopiesAndConversions)
{
    const float src[] = { 1, 2, 3, 4, 5, 6 };
    float dst[6] = {};
    // Each pointer is followed by its own stride. Two elements move, src[0] to dst[0] and src[2]
    // to dst[3], and the gap at dst[1] keeps its zero.
    vQVN_vCopy(src, 2u, dst, 3u, 2);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[3], 3);
    EXPECT_EQ(dst[1], 0);

    // 16777217 is 2^24 + 1, which float cannot hold, so the float results are compared with the
    // C++ cast rather than with the integers. Double holds each int exactly.
    const int ints[] = { -3, 16777217, 2147483647, 0 };
    float f[4];
    double d[4];
    vQVN_vCopy(ints, f, 4);
    vQVN_vCopy(ints, d, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(f[i], float(ints[i]));
        EXPECT_EQ(d[i], double(ints[i]));
    }
    double spaced[4] = { 9, 9, 9, 9 };
    vQVN_vCopy(ints, 2, spaced, 3, 2);
    EXPECT_EQ(spaced[0], -3);
    EXPECT_EQ(spaced[3], 2147483647);
    EXPECT_EQ(spaced[1], 9);
    float fs[2];
    // 16777217 lies halfway between the floats 16777216 and 16777218; the tie goes to the even
    // one, 16777216.
    vQVN_vCopy(ints + 1, 1, fs, 1, 2);
    EXPECT_EQ(fs[0], 16777216.0f);

    // 1.5 and 2.5 are ties and separate the rounding rules: to nearest even they give 2 and 2,
    // where rounding halves away from zero would give 3 for the second.
    const float mixed[] = { 1.5f, -1.5f, 2.7f, -2.7f, 2.5f };
    int out[5];
    vQVN_vCopy(mixed, out, 5, vQVN_Truncate);
    const int truncated[] = { 1, -1, 2, -2, 2 };
    EXPECT_TRUE(std::equal(out, out + 5, truncated));
    vQVN_vCopy(mixed, out, 5, vQVN_RoundNearest);
    const int rounded[] = { 2, -2, 3, -3, 2 };
    EXPECT_TRUE(std::equal(out, out + 5, rounded));
    vQVN_vCopy(mixed, out, 5, static_cast<vQVN_RoundingMode>(9));
    EXPECT_TRUE(std::equal(out, out + 5, rounded)) << "any nonzero mode rounds";
    const double dmixed[] = { 3.99, -3.99 };
    vQVN_vCopy(dmixed, out, 2, vQVN_Truncate);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], -3);
    vQVN_vCopy(dmixed, out, 2, vQVN_RoundNearest);
    EXPECT_EQ(out[0], 4);

    short shorts[5];
    vQVN_vCopy(mixed, shorts, 5, vQVN_Truncate);
    EXPECT_EQ(shorts[0], 1);
    EXPECT_EQ(shorts[3], -2);
    vQVN_vCopy(mixed, shorts, 5, vQVN_RoundNearest);
    EXPECT_EQ(shorts[2], 3);
    // Conversion to short saturates: 40000 becomes 32767 and -40000 becomes -32768, while NaN
    // becomes 0.
    const double loud[] = { 40000.0, -40000.0, std::numeric_limits<double>::quiet_NaN() };
    vQVN_vCopy(loud, shorts, 3, vQVN_RoundNearest);
    EXPECT_EQ(shorts[0], 32767);
    EXPECT_EQ(shorts[1], -32768);
    EXPECT_EQ(shorts[2], 0);

    // The strided form to int takes no rounding mode and truncates, 7.9 to 7. It does not saturate
    // either: 1e10 gives the lowest int although the input is positive.
    const double big[] = { 1e10, 7.9 };
    int fixed[4] = { 5, 5, 5, 5 };
    vQVN_vCopy(big, 1, fixed, 2, 2);
    EXPECT_EQ(fixed[0], std::numeric_limits<int>::min()) << "out of range gives the integer-indefinite value";
    EXPECT_EQ(fixed[2], 7);
    EXPECT_EQ(fixed[1], 5);
    const float fneg[] = { -7.9f };
    vQVN_vCopy(fneg, 1, fixed, 1, 1);
    EXPECT_EQ(fixed[0], -7);

    // Narrowing rounds to the nearest float, and a value beyond the float range such as 1e300
    // becomes infinity.
    const double precise[] = { 0.1, 1e300 };
    float narrowed[2];
    vQVN_vCopy(precise, narrowed, 2);
    EXPECT_EQ(narrowed[0], 0.1f);
    EXPECT_EQ(narrowed[1], std::numeric_limits<float>::infinity());
    const float wide[] = { 0.1f };
    double widened[1];
    vQVN_vCopy(wide, widened, 1);
    // Widening is exact, so the result carries the float's rounding error and equals double(0.1f),
    // not 0.1.
    EXPECT_EQ(widened[0], double(0.1f));

    // Samples are not scaled to the range -1 to 1: -32768 stays -32768.0 in both float and double.
    const short extremes[] = { -32768, 32767 };
    float fe[2];
    double de[2];
    vQVN_vCopy(extremes, fe, 2);
    vQVN_vCopy(extremes, de, 2);
    EXPECT_EQ(fe[0], -32768.0f);
    EXPECT_EQ(fe[1], 32767.0f);
    EXPECT_EQ(de[0], -32768.0);
    EXPECT_EQ(de[1], 32767.0);
}

TEST(ExportedCopies, ClearsAndFills)
{
    for (unsigned n : testLengths(4))
    {
        SCOPED_TRACE(n);
        std::vector<float> f(n + 1, -1.0f);
        vQVN_vClr(f.data(), n);
        // The sign is tested separately because -0.0f == 0.0f is true.
        for (unsigned i = 0; i < n; ++i)
            ASSERT_TRUE(f[i] == 0.0f && !std::signbit(f[i]));
        EXPECT_EQ(f[n], -1.0f);
        // Here and below, the slot past n starts with a value other than the fill, so a count of
        // exactly n fails both when an element is missed and when that slot is overwritten.
        std::vector<double> d(n + 1, -1.0);
        vQVN_vFill(d.data(), 0.5, n);
        EXPECT_EQ(std::count(d.begin(), d.end(), 0.5), long(n));
        std::vector<int> i(n + 1, 3);
        vQVN_vFill(i.data(), -9, n);
        EXPECT_EQ(std::count(i.begin(), i.end(), -9), long(n));
        vQVN_vClr(i.data(), n);
        EXPECT_EQ(std::count(i.begin(), i.end(), 0), long(n));
        std::vector<unsigned> u(n + 1, 3);
        vQVN_vFill(u.data(), 4000000000u, n);
        EXPECT_EQ(std::count(u.begin(), u.end(), 4000000000u), long(n));
        vQVN_vClr(u.data(), n);
        EXPECT_EQ(std::count(u.begin(), u.end(), 0u), long(n));
        std::vector<short> s(n + 1, 3);
        vQVN_vFill(s.data(), short(-2), n);
        EXPECT_EQ(std::count(s.begin(), s.end(), short(-2)), long(n));
        vQVN_vClr(s.data(), n);
        EXPECT_EQ(std::count(s.begin(), s.end(), short(0)), long(n));
        std::vector<char> c(n + 1, 3);
        vQVN_vFill(c.data(), char(-5), n);
        EXPECT_EQ(std::count(c.begin(), c.end(), char(-5)), long(n));
        vQVN_vClr(c.data(), n);
        EXPECT_EQ(std::count(c.begin(), c.end(), char(0)), long(n));
        std::vector<float> ff(n + 1, 0.0f);
        vQVN_vFill(ff.data(), 2.5f, n);
        EXPECT_EQ(std::count(ff.begin(), ff.end(), 2.5f), long(n));
        std::vector<double> dd(n + 1, 1.0);
        vQVN_vClr(dd.data(), n);
        EXPECT_EQ(std::count(dd.begin(), dd.end(), 0.0), long(n));
    }
    char untouched = 'x';
    vQVN_vFill(&untouched, 'y', 0);
    EXPECT_EQ(untouched, 'x');

    float strided[6] = { 1, 1, 1, 1, 1, 1 };
    vQVN_vClr(strided, 2, 3);
    const float expected[] = { 0, 1, 0, 1, 0, 1 };
    EXPECT_TRUE(std::equal(strided, strided + 6, expected));
    double dstrided[4] = { 1, 1, 1, 1 };
    // A negative stride walks backwards from the pointer given: index 3, then index 0.
    vQVN_vClr(dstrided + 3, -3, 2);
    EXPECT_EQ(dstrided[0], 0);
    EXPECT_EQ(dstrided[3], 0);
    EXPECT_EQ(dstrided[1], 1);
}

TEST(ExportedCopies, RunningMaxima)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float a[] = { 1, 3, 2, 5 };
    float out[4];
    // The last argument picks the direction. False runs from the front and gives 1, 3, 3, 5; true
    // runs from the end, so the 5 in the last place carries to all four outputs.
    vQVN_vRunningMax(a, out, 4, false);
    EXPECT_TRUE(std::equal(out, out + 4, std::vector<float> { 1, 3, 3, 5 }.begin()));
    vQVN_vRunningMax(a, out, 4, true);
    EXPECT_TRUE(std::equal(out, out + 4, std::vector<float> { 5, 5, 5, 5 }.begin()));
    // A NaN after the start never replaces the running value, so 2 is kept.
    const float withNaN[] = { 2, nan, 1 };
    vQVN_vRunningMax(withNaN, out, 3, false);
    EXPECT_TRUE(std::equal(out, out + 3, std::vector<float> { 2, 2, 2 }.begin()));
    const float nanFirst[] = { nan, 4, 1 };
    vQVN_vRunningMax(nanFirst, out, 3, false);
    EXPECT_TRUE(std::isnan(out[1]) && std::isnan(out[2])) << "a leading NaN stays for the run";

    const double m[] = { -4, 1, -2 };
    double dout[3];
    // Magnitudes are 4, 1, 2. Forwards the 4 holds throughout; backwards the run starts at 2,
    // keeps it over 1 and then rises to 4, giving 4, 2, 2.
    vQVN_vRunningMaxMag(m, dout, 3, false);
    EXPECT_TRUE(std::equal(dout, dout + 3, std::vector<double> { 4, 4, 4 }.begin()));
    vQVN_vRunningMaxMag(m, dout, 3, true);
    EXPECT_TRUE(std::equal(dout, dout + 3, std::vector<double> { 4, 2, 2 }.begin()));
    float untouched = 9;
    vQVN_vRunningMax(a, &untouched, 0, true);
    EXPECT_EQ(untouched, 9.0f);

    for (unsigned n : testLengths(4))
    {
        auto v = randomValues<double>(n, n);
        std::vector<double> fwd(n), inPlace = v;
        vQVN_vRunningMax(v.data(), fwd.data(), n, false);
        vQVN_vRunningMax(inPlace.data(), inPlace.data(), n, false);
        double running = -std::numeric_limits<double>::infinity();
        for (unsigned i = 0; i < n; ++i)
        {
            running = std::max(running, v[i]);
            ASSERT_EQ(fwd[i], running);
        }
        EXPECT_EQ(fwd, inPlace);
    }
}

TEST(ExportedCopies, UndenormalizeAndScalarMinimum)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Subnormal inputs of either sign and -0.0f must all become +0.0f, while normal values, NaN
    // and infinity pass through.
    const float a[] = { 1e-40f, -0.0f, 1e-30f, nan, -1e-39f, std::numeric_limits<float>::min(),
                        -std::numeric_limits<float>::infinity() };
    float out[7];
    vQVN_vUndenormalize(a, out, 7);
    EXPECT_TRUE(out[0] == 0.0f && !std::signbit(out[0]));
    EXPECT_TRUE(out[1] == 0.0f && !std::signbit(out[1]));
    EXPECT_EQ(out[2], 1e-30f);
    EXPECT_TRUE(std::isnan(out[3]));
    EXPECT_TRUE(out[4] == 0.0f && !std::signbit(out[4]));
    EXPECT_EQ(out[5], std::numeric_limits<float>::min()) << "the smallest normal value stays";
    EXPECT_EQ(out[6], a[6]);
    const double d[] = { 1e-310, 2.5e-308, -1e-320 };
    double dout[3];
    vQVN_vUndenormalize(d, dout, 3);
    EXPECT_EQ(dout[0], 0.0);
    EXPECT_EQ(dout[1], 2.5e-308);
    EXPECT_FALSE(std::signbit(dout[2]));

    // The scalar wins against NaN, which agrees with the reference v < s ? v : s below, since a
    // comparison with NaN is false.
    const float m[] = { 1, 5, nan };
    vQVN_vsMin(m, 3.0f, out, 3);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 3.0f);
    EXPECT_EQ(out[2], 3.0f);
    for (unsigned n : testLengths(4))
    {
        auto v = randomValues<double>(n, n);
        std::vector<double> o(n);
        vQVN_vsMin(v.data(), 0.5, o.data(), n);
        for (unsigned i = 0; i < n; ++i)
            ASSERT_EQ(o[i], v[i] < 0.5 ? v[i] : 0.5);
        // Expecting v back unchanged relies on the random values holding no subnormals, as those
        // would be flushed to zero.
        vQVN_vUndenormalize(v.data(), o.data(), n);
        EXPECT_EQ(o, v);
    }
}

TEST(ExportedCopies, CircularShift)
{
    const float src[] = { 0, 1, 2, 3, 4 };
    float dst[5];
    // Element i moves to index (i + 2) % 5, so the last two values wrap round to the front.
    vQVN_vCircShift(src, 2, dst, 5);
    const float rotated[] = { 3, 4, 0, 1, 2 };
    EXPECT_TRUE(std::equal(dst, dst + 5, rotated));
    vQVN_vCircShift(src, 0, dst, 5);
    EXPECT_TRUE(std::equal(dst, dst + 5, src));
    float untouched[5] = { 9, 9, 9, 9, 9 };
    // A shift equal to the length or larger leaves the destination alone; 7 is not reduced to 2.
    vQVN_vCircShift(src, 5, untouched, 5);
    vQVN_vCircShift(src, 7, untouched, 5);
    EXPECT_EQ(untouched[0], 9.0f);
    EXPECT_EQ(untouched[4], 9.0f);
    double same[3] = { 1, 2, 3 };
    try
    {
        // Passing one array as both source and destination throws before anything is written, so
        // same[0] is still 1 where a shift by one would have put 3.
        vQVN_vCircShift(same, 1, same, 3);
        FAIL() << "identical arrays accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Overlapping arrays in vQVN_vCircShift");
    }
    EXPECT_EQ(same[0], 1.0);
}
