// Exported composite functions on known values: levels, responses, windows, shapes,
// wrapping, exponentials, polar conversions, ranges and packed spectra.
#include "vector/QVNVector.h"

#include "VectorTestSupport.h"

TEST(ExportedComposite, DecibelsBothWays)
{
    // Decibels are 20·log10 of the amplitude, so 10 gives 20 and 0.5 gives 20·(−0.30103) =
    // −6.0206. The way back is 10^(level/20): −40 gives 10^−2 = 0.01.
    const float amps[] = { 1, 10, 0.5f };
    float db[3];
    vQVN_vAmpToDecibels(amps, db, 3);
    EXPECT_EQ(db[0], 0.0f);
    EXPECT_NEAR(db[1], 20.0f, 2e-5f);
    EXPECT_NEAR(db[2], -6.0206f, 1e-4f);
    const double levels[] = { 20, 0, -40 };
    double back[3];
    vQVN_vDecibelsToAmp(levels, back, 3);
    EXPECT_NEAR(back[0], 10.0, 1e-13);
    EXPECT_EQ(back[1], 1.0);
    EXPECT_NEAR(back[2], 0.01, 1e-16);
}

TEST(ExportedComposite, FilterResponsesAtAndAroundTheCutoff)
{
    const double fc = 1000;
    // The first frequency is the cutoff itself, where the ratio is 1 and its power is 1 for any
    // order, so low-pass and high-pass must meet there. The other three lie on both sides of it.
    const double freq[] = { 1000, 500, 2000, 10 };
    double out[4];
    for (double order : { 1.0, 2.0, 4.0, 0.5 })
        for (bool highPass : { false, true })
        {
            SCOPED_TRACE(::testing::Message() << "order " << order << (highPass ? " high-pass" : " low-pass"));
            vQVN_vButterworthResp(fc, order, highPass, freq, out, 4);
            EXPECT_NEAR(out[0], 1 / std::sqrt(2.0), 1e-15);
            for (unsigned i = 1; i < 4; ++i)
            {
                // Swapping the ratio turns the low-pass formula into the high-pass one. For order
                // 1 at 500, low-pass has r = 0.5 and gives 1/√1.25 ≈ 0.894, while high-pass has r
                // = 2 and gives 1/√5 ≈ 0.447.
                const double r = highPass ? fc / freq[i] : freq[i] / fc;
                EXPECT_NEAR(out[i], 1 / std::sqrt(1 + std::pow(r, 2 * order)), 1e-14) << freq[i];
            }
            // A Linkwitz-Riley response of order 2n is the square of a Butterworth response of
            // order n. The call therefore gets twice the order while the exponent below stays 2 ·
            // order, and the cutoff value 1/√2 becomes 0.5.
            vQVN_vLinkwitzRileyResp(fc, 2 * order, highPass, freq, out, 4);
            EXPECT_NEAR(out[0], 0.5, 1e-15);
            for (unsigned i = 1; i < 4; ++i)
            {
                const double r = highPass ? fc / freq[i] : freq[i] / fc;
                EXPECT_NEAR(out[i], 1 / (1 + std::pow(r, 2 * order)), 1e-14) << freq[i];
            }
        }
    const float freqF[] = { 1000, 3, 40000 };
    float outF[3];
    vQVN_vButterworthResp(1000.0f, 0.0f, false, freqF, outF, 3);
    for (float v : outF)
        EXPECT_NEAR(v, 0.70710677f, 1e-7f) << "order 0 is 1/√2 everywhere";
    vQVN_vLinkwitzRileyResp(1000.0f, 4.0f, false, freqF, outF, 1);
    EXPECT_NEAR(outF[0], 0.5f, 1e-7f);
}

TEST(ExportedComposite, HannWindowEndsAndPeak)
{
    float w[4];
    // With unit mean the window is 1 − cos(2πi/n): for n = 4 that is 0, 1, 2, 1, whose mean is 1.
    // Unit peak is half of it.
    vQVN_vHann(w, 4, vQVN_vHann_UnitMean);
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_EQ(w[1], 1.0f);
    EXPECT_EQ(w[2], 2.0f);
    EXPECT_EQ(w[3], 1.0f);
    vQVN_vHann(w, 4, vQVN_vHann_UnitPeak);
    EXPECT_EQ(w[1], 0.5f);
    EXPECT_EQ(w[2], 1.0f);

    std::vector<double> d(64);
    vQVN_vHann(d.data(), 64, vQVN_vHann_UnitMean);
    double mean = 0;
    for (double v : d)
        mean += v / 64;
    EXPECT_EQ(d[0], 0.0) << "starts at zero";
    // The peak falls on n/2 = 32 because the period is n and not n − 1; a symmetric window would
    // have no point exactly at its peak for an even length.
    EXPECT_NEAR(d[32], 2.0, 1e-15);
    EXPECT_NEAR(d[1], d[63], 1e-15) << "periodic: the last point mirrors the second";
    EXPECT_NEAR(mean, 1.0, 1e-14);
}

TEST(ExportedComposite, OscillatorShapes)
{
    // Phase is counted in whole cycles and the output is a sine raised into 0 … 1 that starts at
    // its minimum, (1 − cos(2π·phase))/2: a quarter cycle gives 0.5 and half a cycle gives 1.
    const double phase[] = { 0, 0.25, 0.5, 0.75, 1 };
    double out[5];
    vQVN_vSineNorm(phase, out, 5);
    const double sine[] = { 0, 0.5, 1, 0.5, 0 };
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_NEAR(out[i], sine[i], 1e-15) << i;

    // The high half is centred on phase 0.5, in line with the raised sine above: 0.2 and 0.8 are
    // low, 0.3 and 0.6 high. The edges at 0.25 and 0.75 are left out of the inputs.
    float square[] = { 0, 0.2f, 0.3f, 0.6f, 0.8f };
    float sq[5];
    vQVN_vSquareNorm(square, sq, 5);
    const float squareWant[] = { 0, 0, 1, 1, 0 };
    EXPECT_TRUE(sameValues(squareWant, sq, 5));

    float biased[] = { 0.1f, 0.4f, 0.5f }, exponent[] = { 1, 1, 1 }, pulse[3];
    // The output comes before the exponents in the argument list. With exponents of 1 these phases
    // give the same levels as the plain square.
    vQVN_vSquareNormBiased(biased, pulse, exponent, 3);
    EXPECT_EQ(pulse[0], 0.0f);
    EXPECT_EQ(pulse[1], 1.0f);
    EXPECT_EQ(pulse[2], 1.0f);

    // The input cannot be const, because the function uses it as work space and leaves π·x there,
    // or 1 where x was 0. That 1 avoids dividing 0 by 0. For x = 0.5 the result is sin(π/2)/(π/2)
    // = 2/π.
    double x[] = { 0, 0.5, -1.5 };
    double sinc[3];
    vQVN_vSincD(x, sinc, 3);
    EXPECT_EQ(sinc[0], 1.0);
    EXPECT_EQ(x[0], 1.0) << "the input keeps 1 where it was 0";
    EXPECT_NEAR(sinc[1], 2 / 3.141592653589793, 1e-15);
    EXPECT_NEAR(x[1], 3.141592653589793 / 2, 1e-15);
    EXPECT_NEAR(sinc[2], std::sin(-1.5 * 3.141592653589793) / (-1.5 * 3.141592653589793), 1e-15);

    const double shaped[] = { 0, 1e-6, 100, -100 };
    double soft[4];
    vQVN_vWaveshapeAtan(shaped, 2.0, soft, 4);
    EXPECT_EQ(soft[0], 0.0);
    EXPECT_NEAR(soft[1], 1e-6, 1e-15) << "slope 1 at 0";
    // The second argument is the limit of the curve, approached but not reached. For example,
    // (4/π)·atan(π·x/4) has slope 1 at 0 and limit 2, and gives about 1.984 at 100, inside the
    // tolerance.
    EXPECT_NEAR(soft[2], 2.0, 0.03);
    EXPECT_LT(soft[2], 2.0);
    EXPECT_EQ(soft[3], -soft[2]);
}

TEST(ExportedComposite, WrappingAndMirroring)
{
    const double a[] = { 7, -7, 2.5, -0.5 };
    double out[4];
    // The remainder keeps the sign of the input: 7 − 2·3 = 1 and −7 + 2·3 = −1. The quotient is
    // truncated, so 2.5 stays 2.5 rather than becoming −0.5, and −0.5 is not lifted to 2.5.
    vQVN_vPhaseWrap(a, 3.0, out, 4);
    EXPECT_NEAR(out[0], 1, 1e-15);
    EXPECT_NEAR(out[1], -1, 1e-15);
    EXPECT_NEAR(out[2], 2.5, 1e-15);
    EXPECT_EQ(out[3], -0.5);
    const float af[] = { 7.5f, -6.25f };
    float outF[2];
    vQVN_vConstantMod(af, 2.0f, outF, 2);
    EXPECT_EQ(outF[0], 1.5f);
    EXPECT_EQ(outF[1], -0.25f);

    // Magnitudes fold back at 1 with a period of 2 and the sign is put back afterwards: 1.5
    // becomes 2 − 1.5 = 0.5, 2.25 becomes 0.25, and −3.5 goes through 1.5 to −0.5.
    const float mirror[] = { 1.5f, -1.5f, 0.3f, 2.25f, -3.5f };
    float m[5];
    vQVN_vClipMirror(mirror, m, 5);
    EXPECT_EQ(m[0], 0.5f);
    EXPECT_EQ(m[1], -0.5f);
    EXPECT_EQ(m[2], 0.3f);
    EXPECT_EQ(m[3], 0.25f);
    EXPECT_EQ(m[4], -0.5f);

    // Here values jump by whole multiples of 2 into −1 … 1 instead of reflecting: 1.5 − 2 = −0.5,
    // −1.25 + 2 = 0.75, 3.25 − 4 = −0.75.
    const double wrap[] = { 1.5, -1.25, 0.5, 3.25 };
    double w[4];
    vQVN_vClipWrapII(wrap, w, 4);
    EXPECT_EQ(w[0], -0.5);
    EXPECT_EQ(w[1], 0.75);
    EXPECT_EQ(w[2], 0.5);
    EXPECT_EQ(w[3], -0.75);

    float values[] = { 5, 1, 3 }, work[3];
    float threshold = 2, offset = 1;
    vQVN_vWrapGreaterThan(values, &threshold, &offset, work, 3);
    // m = max(a, 2) = (5, 2, 3): a becomes a − m, work a + o − 2m, the offset is negated.
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[1], -1.0f);
    EXPECT_EQ(values[2], 0.0f);
    // The work values use the offset from before its negation: 5 + 1 − 2·5 = −4, 1 + 1 − 2·2 = −2
    // and 3 + 1 − 2·3 = −2. With −1 the first would be −6.
    EXPECT_EQ(work[0], -4.0f);
    EXPECT_EQ(work[1], -2.0f);
    EXPECT_EQ(work[2], -2.0f);
    EXPECT_EQ(offset, -1.0f);
    EXPECT_EQ(threshold, 2.0f);
}

TEST(ExportedComposite, ExponentialsAndPowers)
{
    const double a[] = { 0, 1, 10, -1 };
    double out[4];
    vQVN_vExp2(a, out, 4);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_NEAR(out[1], 2.0, 1e-15);
    EXPECT_NEAR(out[2], 1024.0, 1e-11);
    EXPECT_NEAR(out[3], 0.5, 1e-16);
    vQVN_vExpConstBase(10.0, a, out, 3);
    // The tolerance grows with the result: 1e-4 on 1e10 is a relative error of 1e-14.
    EXPECT_NEAR(out[2], 1e10, 1e-4);
    const float rad[] = { 3.1415927f };
    float deg[1];
    vQVN_vRad2Deg(rad, deg, 1);
    EXPECT_NEAR(deg[0], 180.0f, 1e-4f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    float base[] = { nan, 4, -1, 0 };
    float pw[4];
    vQVN_vConstantPow(base, 0.0f, pw, 4);
    for (float v : pw)
        EXPECT_EQ(v, 1.0f) << "x = 0 fills 1, even over a NaN";
    // Starting at base + 1 skips the NaN, so the NaN checked below can only come from the square
    // root of −1.
    vQVN_vConstantPow(base + 1, 0.5f, pw, 3);
    EXPECT_EQ(pw[0], 2.0f);
    EXPECT_TRUE(std::isnan(pw[1]));
    EXPECT_EQ(pw[2], 0.0f);
    vQVN_vConstantPow(base + 3, -1.0f, pw, 1);
    EXPECT_EQ(pw[0], std::numeric_limits<float>::infinity());
    vQVN_vConstantPow(base, 1.0f, base, 4);
    EXPECT_TRUE(std::isnan(base[0]) && base[1] == 4 && base[2] == -1 && base[3] == 0) << "x = 1 in place keeps all";
}

TEST(ExportedComposite, PolarAndComplexConversions)
{
    const double pi = 3.141592653589793;
    const double mag[] = { 2, 1, 3 }, phase[] = { 0, pi / 2, pi };
    double re[3], im[3];
    vQVN_vPolarToCart(mag, phase, re, im, 3);
    EXPECT_EQ(re[0], 2.0);
    EXPECT_EQ(im[0], 0.0);
    // The double nearest π/2 is not exactly π/2, so its cosine is about 6e-17 rather than 0.
    EXPECT_NEAR(re[1], 0, 1e-16);
    EXPECT_EQ(im[1], 1.0);
    EXPECT_EQ(re[2], -3.0);
    double re2[3], im2[3];
    vQVN_vRect(mag, phase, re2, im2, 3);
    EXPECT_TRUE(sameValues(re, re2, 3) && sameValues(im, im2, 3));

    double m[3], p[3];
    // The third point lies on the negative real axis, where the sign of the imaginary part chooses
    // between +π and −π. The rounded π is just below the true one, so its sine is slightly
    // positive and +π comes back.
    vQVN_vCartToPolar(re, im, m, p, 3);
    for (unsigned i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(m[i], mag[i], 1e-15) << i;
        EXPECT_NEAR(p[i], phase[i], 1e-15) << i;
    }

    // The magnitude written over the real part: element by element, zeros give phase 0.
    float r[] = { -0.0f, 3, 0 }, i2[] = { -0.0f, 4, -2 }, ph[3];
    // Both parts of an element must be read before its magnitude is stored. If 5 replaced the real
    // part 3 first, the phase would become atan2(4, 5) instead of atan2(4, 3).
    vQVN_vCartToPolarFast(r, i2, r, ph, 3);
    // std::atan2 gives −π for two negative zeros, so this case pins down a deliberate difference:
    // phase +0.
    EXPECT_TRUE(r[0] == 0 && ph[0] == 0.0f && !std::signbit(ph[0]));
    EXPECT_EQ(r[1], 5.0f);
    EXPECT_NEAR(ph[1], std::atan2(4.0f, 3.0f), 1e-7f);
    EXPECT_EQ(r[2], 2.0f);
    EXPECT_NEAR(ph[2], -3.1415927f / 2, 1e-7f);

    const float ere[] = { 0, 1 }, eim[] = { 3.1415927f, 0 };
    float expRe[2], outRe[2], outIm[2];
    vQVN_vExpComplex(ere, eim, expRe, outRe, outIm, 2);
    EXPECT_NEAR(outRe[0], -1.0f, 1e-7f);
    EXPECT_NEAR(outIm[0], 0.0f, 1e-6f);
    EXPECT_NEAR(expRe[1], 2.7182817f, 1e-6f);
    // Exact equality holds because the imaginary input is 0 and its cosine is exactly 1, leaving
    // e^re unscaled.
    EXPECT_EQ(outRe[1], expRe[1]);
}

TEST(ExportedComposite, RangesAndTablesOverRanges)
{
    const float a[] = { 5, 0, 10 };
    float out[3];
    vQVN_vScale(a, QVNRange<float> { 0, 10 }, out, QVNRange<float> { -1, 1 }, 3);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], -1.0f);
    EXPECT_EQ(out[2], 1.0f);
    const double ad[] = { 0, 2 };
    double outD[2];
    // The output range runs downwards, so the low input end maps to 4 and the high end to −4.
    vQVN_vScale(ad, QVNRange<double> { 0, 2 }, outD, QVNRange<double> { 4, -4 }, 2);
    EXPECT_EQ(outD[0], 4.0);
    EXPECT_EQ(outD[1], -4.0);

    // 0 … 100 onto the five positions of the table: 50 reads the middle entry.
    const float table[] = { 0, 10, 20, 30, 40 };
    // Dividing by 25 gives the table positions 2, −0.4, 5.2 and 2.5. Positions outside 0 … 4 read
    // the nearest end entry, and 2.5 interpolates halfway between 20 and 30.
    const float x[] = { 50, -10, 130, 62.5f };
    float t[4];
    vQVN_vTabi(x, QVNRange<float> { 0, 100 }, QVNRange<float> { 0, 4 }, table, 5, t, 4);
    EXPECT_EQ(t[0], 20.0f);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_EQ(t[2], 40.0f);
    EXPECT_EQ(t[3], 25.0f);
    // This variant continues the end segments, whose slope is 10 per position: 0 − 0.4·10 = −4 and
    // 40 + 1.2·10 = 52.
    vQVN_vTabiExtrp(x, QVNRange<float> { 0, 100 }, QVNRange<float> { 0, 4 }, table, 5, t, 4);
    EXPECT_FLOAT_EQ(t[1], -4.0f);
    EXPECT_FLOAT_EQ(t[2], 52.0f);
    const double tableD[] = { 0, 10, 20, 30, 40 };
    const double xd[] = { 50, 130 };
    double td[2];
    vQVN_vTabi(xd, QVNRange<double> { 0, 100 }, QVNRange<double> { 0, 4 }, tableD, 5, td, 2);
    EXPECT_EQ(td[0], 20.0);
    EXPECT_EQ(td[1], 40.0);
    vQVN_vTabiExtrp(xd, QVNRange<double> { 0, 100 }, QVNRange<double> { 0, 4 }, tableD, 5, td, 2);
    EXPECT_EQ(td[1], 52.0);

    // The sevens show that the zeros are really written and not just left over.
    std::vector<float> none, sevens(3, 7.0f);
    vQVN_vTabi(x, QVNRange<float> { 0, 100 }, QVNRange<float> { 0, 4 }, none.data(), 0, sevens.data(), 3);
    EXPECT_EQ(sevens, std::vector<float>(3, 0.0f)) << "an empty table is never read";
}

TEST(ExportedComposite, InclusiveRunningSum)
{
    float a[] = { 1, 2, 3 };
    // The sum runs in place and each element includes itself, so the first one never changes.
    vQVN_vrsumMod(a, 3);
    EXPECT_TRUE(a[0] == 1 && a[1] == 3 && a[2] == 6);
    double single[] = { 4 };
    vQVN_vrsumMod(single, 1);
    EXPECT_EQ(single[0], 4.0);
    double d[] = { 0.5, 1, -2, 4 };
    vQVN_vrsumMod(d, 4);
    EXPECT_TRUE(d[0] == 0.5 && d[1] == 1.5 && d[2] == -0.5 && d[3] == 3.5);
}

TEST(ExportedComposite, PackedSpectraMultiplyTheirTwoRealValuesApart)
{
    for (bool split : { false, true })
    {
        SCOPED_TRACE(split ? "split pairs" : "arrays");
        // The outputs start at 0 in element 0 and 1 in element 1, so the latter shows that
        // products are added and not assigned. The vectors are rebuilt on each pass, so nothing
        // accumulates between the two forms.
        std::vector<double> aRe { 2, 1 }, aIm { 3, 2 }, bRe { 5, 3 }, bIm { 7, 4 }, oRe { 0, 1 }, oIm { 0, 1 };
        if (split)
        {
            // The pairs only point into the vectors, so the same checks below serve both call
            // forms.
            const QVNSplitComplex<double> a { aRe.data(), aIm.data() }, b { bRe.data(), bIm.data() };
            QVNSplitComplex<double> o { oRe.data(), oIm.data() };
            vQVN_zvMulAdd(&a, &b, &o, 2, true);
        }
        else
            vQVN_zvMulAdd(aRe.data(), aIm.data(), bRe.data(), bIm.data(), oRe.data(), oIm.data(), 2, true);
        // Packed element 0 holds two unrelated real values, multiplied separately as 2·5 and 3·7.
        // A complex product would give 10 − 21 = −11 here.
        EXPECT_EQ(oRe[0], 10.0);
        EXPECT_EQ(oIm[0], 21.0);
        EXPECT_EQ(oRe[1], 1 + (3 - 8)) << "the other elements are plain complex products";
        EXPECT_EQ(oIm[1], 1 + (4 + 6));
    }
    std::vector<float> aRe { 2, 1 }, aIm { 3, 2 }, oRe { 0, 0 }, oIm { 0, 0 };
    vQVN_zvMulAdd(aRe.data(), aIm.data(), aRe.data(), aIm.data(), oRe.data(), oIm.data(), 2, false);
    EXPECT_EQ(oRe[0], 4.0f - 9.0f) << "unpacked element 0 is complex";

    std::vector<float> cRe { 5, 1 }, cIm { 7, 1 }, bRe { 1, 0 }, bIm { 2, 0 }, o1Re(2, 0), o1Im(2, 0), o2Re(2, 0),
        o2Im(2, 0);
    // One call multiplies both a and b by the shared c: o1 gets a·c and o2 gets b·c. Packed
    // element 0 gives 2·5 and 3·7 for o1, 1·5 and 2·7 for o2; element 1 of o1 is (1 + 2i)(1 + i) =
    // −1 + 3i.
    vQVN_zvMulAdd2(aRe.data(), aIm.data(), bRe.data(), bIm.data(), cRe.data(), cIm.data(), o1Re.data(), o1Im.data(),
                   o2Re.data(), o2Im.data(), 2, true);
    EXPECT_EQ(o1Re[0], 10.0f);
    EXPECT_EQ(o1Im[0], 21.0f);
    EXPECT_EQ(o2Re[0], 5.0f);
    EXPECT_EQ(o2Im[0], 14.0f);
    EXPECT_EQ(o1Re[1], 1.0f - 2.0f);

    float untouched = 9;
    vQVN_zvMulAdd(aRe.data(), aIm.data(), aRe.data(), aIm.data(), &untouched, &untouched, 0, true);
    EXPECT_EQ(untouched, 9.0f) << "n = 0 writes nothing";
}
