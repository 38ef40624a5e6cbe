// Exported indexing, window and running sums, convolution, table reads, ramps and complex helpers.
#include "vector/QVNVector.h"

#include "VectorTestSupport.h"

TEST(ExportedTables, IndexReverseAndWindowSums)
{
    const double table[] = { 10, 11, 12, 13 };
    const double positions[] = { 0.9, 3.0, 2.5, 1.0 };
    double out[4];
    // Positions are cut down to whole indexes, not rounded: 0.9 reads table[0] and 2.5 reads
    // table[2].
    vQVN_vIndex(table, positions, out, 4);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 13);
    EXPECT_EQ(out[2], 12);
    EXPECT_EQ(out[3], 11);

    for (unsigned n : testLengths(4))
    {
        auto a = randomValues<float>(n, n);
        auto r = a;
        vQVN_vReverse(r.data(), n);
        for (unsigned i = 0; i < n; ++i)
            ASSERT_EQ(r[i], a[n - 1 - i]) << n;

        // n windows of 3 need n + 2 inputs. The extra 7.0 at the end of sums shows that nothing is
        // written past n results.
        const unsigned width = 3;
        auto w = randomValues<double>(n + width - 1, n);
        std::vector<double> sums(n + 1, 7.0);
        vQVN_vSlideWinSum(w.data(), sums.data(), n, width);
        for (unsigned i = 0; i < n; ++i)
            ASSERT_EQ(sums[i], (w[i] + w[i + 1]) + w[i + 2]) << i;
        EXPECT_EQ(sums[n], 7.0);
    }
}

TEST(ExportedTables, RunningSumSkipsTheFirstElement)
{
    const float a[] = { 5, 1, 2 };
    float out[3];
    // out[i] is out[i - 1] plus the scale times a[i], starting from 0, so a[0] = 5 never counts:
    // 0, 1, 1 + 2 = 3. The second case scales too: 0.5 * (1 + 2 + 4) = 3.5.
    vQVN_vRunningSum(a, 1.0f, out, 3);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], 3.0f);
    const double d[] = { 9, 1, 2, 4 };
    double dout[4];
    vQVN_vRunningSum(d, 0.5, dout, 4);
    EXPECT_EQ(dout[0], 0.0);
    EXPECT_EQ(dout[3], 3.5);
}

TEST(ExportedTables, CorrelationAndConvolution)
{
    const float signal[] = { 1, 2, 3, 4, 5 };
    const float filter[] = { 1, 10, 100 };
    float out[3];
    // The taps slide along the signal without being reversed: out[0] is 1 * 1 + 2 * 10 + 3 * 100.
    // Three outputs with three taps reach signal[4], so the signal needs 3 + 3 - 1 = 5 values.
    vQVN_vConv(signal, 1, filter, 1, out, 1, 3, 3);
    EXPECT_EQ(out[0], 1 + 20 + 300);
    EXPECT_EQ(out[2], 3 + 40 + 500);
    // Pointing at the last tap with a negative stride turns it into a convolution.
    vQVN_vConv(signal, 1, filter + 2, -1, out, 1, 3, 3);
    EXPECT_EQ(out[0], 100 + 20 + 3);
    EXPECT_EQ(out[1], 200 + 30 + 4);
    const double ds[] = { 1, 0, 2, 0, 3, 0, 4 };
    const double df[] = { 1, 1 };
    double dout[4] = { 0, 0, 0, 0 };
    // Signal and output have separate strides: every second input gives 1, 2, 3, 4, hence 1 + 2 =
    // 3 and 2 + 3 = 5, stored at dout[0] and dout[2]. dout[1] is skipped and keeps its 0.
    vQVN_vConv(ds, 2, df, 1, dout, 2, 2, 2);
    EXPECT_EQ(dout[0], 3);
    EXPECT_EQ(dout[1], 0);
    EXPECT_EQ(dout[2], 5);
}

TEST(ExportedTables, TableReadsClampAndInterpolate)
{
    const float table[] = { 0, 10, 20, 40 };
    const float a[] = { -5, 0, 0.25f, 1.5f, 2.75f, 3, 100 };
    float out[7];
    // A position is a value times the scale plus the offset, held between 0 and 3: 2.75 gives 20 +
    // 0.75 * (40 - 20) = 35, and -5 and 100 read the end entries.
    vQVN_vTabi(a, 1.0f, 0.0f, table, 4, out, 7);
    const float expected[] = { 0, 0, 2.5f, 15, 35, 40, 40 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    vQVN_vTabi(a + 2, 2.0f, 1.0f, table, 4, out, 1);
    EXPECT_EQ(out[0], 15.0f) << "position 2 · 0.25 + 1";
    vQVN_vTabi(a, 1.0f, 0.0f, table, 0, out, 3);
    EXPECT_EQ(out[2], 0.0f) << "an empty table is never read";

    const double quad[] = { 0, 1, 4, 9, 16 };
    const double positions[] = { 1.5, 2.25, 3.0, 0.5 };
    double lin[4], q[4];
    // Type 0 joins neighbours by a line: 1.5 gives 1 + 0.5 * (4 - 1) = 2.5. Type 1 further down
    // follows the curve and gives 2.25 there.
    vQVN_vInterp(quad, positions, lin, 4, 0);
    EXPECT_EQ(lin[0], 2.5);
    EXPECT_EQ(lin[1], 4 + 0.25 * 5);
    EXPECT_EQ(lin[2], 9);
    EXPECT_EQ(lin[3], 0.5);
    vQVN_vInterp(quad, positions, q, 4, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(q[i], positions[i] * positions[i]) << "a parabola is reproduced exactly, " << i;

    float untouched[2] = { 7, 7 };
    const float t[] = { 1, 2, 3 }, p[] = { 0.5f, 1.0f };
    try
    {
        // FAIL is reached only if the call returns. The 7 checked afterwards shows that the type
        // is refused before the first output is written.
        vQVN_vInterp(t, p, untouched, 2, 2);
        FAIL() << "type 2 accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "vQVN_vInterp: Unsupported Type");
    }
    EXPECT_EQ(untouched[0], 7.0f);
    EXPECT_THROW(vQVN_vInterp(quad, positions, lin, 4, -1), std::runtime_error);
}

TEST(ExportedTables, RampsAndEvenSpacing)
{
    float ramp[5];
    vQVN_vRamp(1.0f, 0.5f, ramp, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ramp[i], 1.0f + float(i) * 0.5f);

    double lin[5];
    // Both ends are included, so the step is the range over count - 1: 1 / 4 = 0.25 here and -4 /
    // 2 = -2 for the falling range.
    vQVN_vLinSpace(lin, QVNRange<double> { 0, 1 }, 5);
    const double expected[] = { 0, 0.25, 0.5, 0.75, 1 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lin[i], expected[i]);
    float down[3];
    vQVN_vLinSpace(down, QVNRange<float> { 2, -2 }, 3);
    EXPECT_EQ(down[0], 2.0f);
    EXPECT_EQ(down[1], 0.0f);
    EXPECT_EQ(down[2], -2.0f);
    float single[2] = { 7, 7 };
    // With one point count - 1 is 0 and the range is 0 too, so the usual step would be 0 / 0.
    vQVN_vLinSpace(single, QVNRange<float> { 3, 3 }, 1);
    EXPECT_EQ(single[0], 3.0f) << "one point is the start, not a NaN";
    EXPECT_EQ(single[1], 7.0f);
    vQVN_vLinSpace(single, QVNRange<float> { 1, 2 }, 0);
    EXPECT_EQ(single[0], 3.0f);
}

TEST(ExportedTables, ComplexHelpers)
{
    for (unsigned n : testLengths(4))
    {
        SCOPED_TRACE(n);
        auto re = randomValues<float>(n, 1), im = randomValues<float>(n, 2);
        auto bre = randomValues<float>(n, 3), bim = randomValues<float>(n, 4);
        std::vector<QVNComplex<float>> packed(n + 1, QVNComplex<float> { 7, 7 });
        vQVN_vRealToComplex(re.data(), im.data(), packed.data(), n);
        for (unsigned i = 0; i < n; ++i)
        {
            ASSERT_EQ(packed[i].re, re[i]);
            ASSERT_EQ(packed[i].im, im[i]);
        }
        EXPECT_EQ(packed[n].re, 7.0f);

        std::vector<float> ore(n), oim(n);
        vQVN_zvMul(re.data(), im.data(), bre.data(), bim.data(), ore.data(), oim.data(), n);
        for (unsigned i = 0; i < n; ++i)
        {
            ASSERT_EQ(ore[i], re[i] * bre[i] - im[i] * bim[i]);
            ASSERT_EQ(oim[i], re[i] * bim[i] + im[i] * bre[i]);
        }
        // In place through the split form: the product lands in a.
        QVNSplitComplex<float> a { re.data(), im.data() }, b { bre.data(), bim.data() };
        // Both parts of each product need the old re and im, so an implementation has to read both
        // before it stores either.
        vQVN_zvMul(&a, &b, &a, n);
        EXPECT_EQ(re, ore);
        EXPECT_EQ(im, oim);
    }
    const double re[] = { 3 }, im[] = { -4 };
    double mag[1];
    vQVN_zvAbs(re, im, mag, 1);
    EXPECT_EQ(mag[0], 5.0);
}
