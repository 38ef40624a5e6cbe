/*
 * Tests the design of the noise-shaping filter and its effect on the engine's output. The engine
 * is configured and run through an EngineHarness, after which its target curve and feedback
 * coefficients are read back. These are checked against known sizes and levels, against the
 * filter's own frequency response, and against a slow reference design written out in long double.
 * One test instead measures the spectrum of the real output error. The coefficients are stored
 * negated and in reverse, so the filter's leading 1 appears as -1 in the last place.
 */
#include "EngineHarness.h"

#include "dsp/NoiseShapingFilter.h"
#include "vector/vQVN_FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{
constexpr int32_t kOptimalAmount = 2;
enum NoiseShaping
{
    kShapeOptimal = 0,
    kShapeNone = 1,
    kShapeLow = 2,
    kShapeMedium = 3,
    kShapeHigh = 4
};

// Configures the engine and then runs 16 zeros through it, so that it has processed a block with
// the new settings before the caller reads the target curve or the coefficients.
void designFor(EngineHarness& harness, int32_t bits, int32_t shaping)
{
    harness.configure(bits, kOptimalAmount, shaping, 1);
    harness.run(constantSignal(harness.io.getNumChannels(), 16, 0.0f));
}
}

TEST(DitherEngineNoiseShaping, DesignSizesTargetAndCoefficientShape)
{
    const struct
    {
        double sampleRate;
        uint32_t designLength;
        uint32_t filterLength;
        // Level of the target curve at 0 Hz for strength 1. It is 20 log10(1 + shelf) with the
        // shelf values of referenceFeedback: 1 + 10.3137 gives 21.0721 dB, and 1 + 4.6569 gives
        // 15.0515 dB.
        double shelfDecibels;
    } cases[] = { { 44100.0, 2048, 304, 21.0721 }, { 48000.0, 2048, 304, 21.0721 }, { 96000.0, 4096, 600, 15.0515 }, { 192000.0, 8192, 1200, 15.0515 } };
    for (const auto& c : cases)
    {
        EngineHarness harness(c.sampleRate, 64);
        EXPECT_EQ(harness.engine.getDesignLength(), c.designLength);
        ASSERT_EQ(harness.engine.getFilterLength(), c.filterLength);
        EXPECT_EQ(harness.engine.getShapingWindow()[0], 1.0);
        // The window ends at I0(0) / I0(5), which is 1 / 27.24, not at zero.
        EXPECT_NEAR(harness.engine.getShapingWindow()[c.filterLength - 1], 0.0367108922712867, 1e-15);

        for (const auto& [bits, shaping, strength] :
             { std::tuple { 16, kShapeOptimal, 0.75 }, { 24, kShapeOptimal, 0.5 }, { 16, kShapeHigh, 1.1 }, { 20, kShapeLow, 0.5 } })
        {
            designFor(harness, bits, shaping);
            // Strength scales decibels, not gain: at 44.1 kHz and 16 bits the optimal choice
            // expects 21.0721 * 0.75 = 15.804 dB.
            EXPECT_NEAR(harness.engine.getTargetCurve()[0], c.shelfDecibels * strength, 1e-4);
            const double* coefficients = harness.engine.getFeedbackCoefficients();
            EXPECT_EQ(coefficients[c.filterLength - 1], -1.0);
            // Beyond the filter length the design buffer must hold exact zeros.
            for (uint32_t k = c.filterLength; k < c.designLength; ++k)
                ASSERT_EQ(coefficients[k], 0.0) << k;
        }
    }
}

TEST(DitherEngineNoiseShaping, NoneGivesAUnitFilter)
{
    EngineHarness harness(48000.0, 64);
    designFor(harness, 16, kShapeNone);
    const double* coefficients = harness.engine.getFeedbackCoefficients();
    // The bound k + 1 leaves out the last coefficient, which holds the leading 1 of the filter,
    // negated.
    for (uint32_t k = 0; k + 1 < harness.engine.getFilterLength(); ++k)
        ASSERT_NEAR(coefficients[k], 0.0, 1e-12) << k;
}

TEST(DitherEngineNoiseShaping, FilterMagnitudeFollowsTheTargetCurve)
{
    // A monic minimum-phase filter has a mean log magnitude of 0 dB, so it follows the target
    // up to a constant: compare differences to the value at one reference frequency. The
    // shortened filter resolves about sampleRate / filterLength (160 Hz), so the bass shelf's
    // knee at 230 Hz is left out.
    for (const auto& [rate, shaping] : { std::pair { 48000.0, kShapeOptimal }, { 48000.0, kShapeHigh }, { 44100.0, kShapeLow }, { 96000.0, kShapeMedium } })
    {
        EngineHarness harness(rate, 64);
        designFor(harness, 16, shaping);
        const std::vector<double> g = shapingFilter(harness.engine);
        const double binWidth = rate / harness.engine.getDesignLength();
        const double* target = harness.engine.getTargetCurve();
        auto errorAt = [&](double frequency) {
            // The gain is evaluated at the centre of the nearest bin rather than at the requested
            // frequency, so that both curves are read at the same point. At 48 kHz a bin is
            // 23.4375 Hz wide: 500 Hz goes to bin 21, or 492.19 Hz.
            const uint32_t bin = static_cast<uint32_t>(std::lround(frequency / binWidth));
            return 10.0 * std::log10(powerGain(g, bin * binWidth, rate)) - target[bin];
        };
        const double reference = errorAt(3000.0);
        // 0.49 * rate tests close to the top of the curve while staying below half the rate: at 48
        // kHz it is bin 1004 of 1024.
        for (double f : { 500.0, 1000.0, 2000.0, 6000.0, 10000.0, 14000.0, 0.49 * rate })
            EXPECT_NEAR(errorAt(f), reference, 0.5) << f << " Hz at " << rate << " Hz, choice " << shaping;
    }
}

TEST(DitherEngineNoiseShaping, RedesignOnlyWhileRequantising)
{
    EngineHarness harness(48000.0, 64);
    designFor(harness, 16, kShapeLow);
    // A copy is needed because the getter returns a pointer to the engine's own coefficients,
    // which later designs change.
    const std::vector<double> low(harness.engine.getFeedbackCoefficients(),
                                  harness.engine.getFeedbackCoefficients() + harness.engine.getFilterLength());

    designFor(harness, 0, kShapeHigh); // "Pass Thru": no design
    EXPECT_TRUE(std::equal(low.begin(), low.end(), harness.engine.getFeedbackCoefficients()));

    designFor(harness, 16, kShapeHigh); // back to requantising: designs with the current choice
    const std::vector<double> high(harness.engine.getFeedbackCoefficients(),
                                   harness.engine.getFeedbackCoefficients() + harness.engine.getFilterLength());
    EXPECT_FALSE(std::equal(low.begin(), low.end(), high.begin()));

    designFor(harness, 16, kShapeLow); // a change while requantising redesigns in place
    // Exact equality also shows that a design depends on the current settings and not on the
    // designs before it.
    EXPECT_TRUE(std::equal(low.begin(), low.end(), harness.engine.getFeedbackCoefficients()));
}

TEST(DitherEngineNoiseShaping, ErrorSpectrumFollowsTheFilter)
{
    // A -60 dBFS sine at 16 bits: the spectrum of output minus input is the white total error
    // shaped by |g|^2. Band powers are compared to the filter's, relative to the middle band.
    // Three channels: the first two are shaped as a pair, the third alone.
    constexpr double rate = 48000.0;
    constexpr uint32_t segment = 4096;
    constexpr uint32_t segments = 24;
    EngineHarness harness(rate, 512, 3);
    harness.configure(16, kOptimalAmount, kShapeOptimal, 1);
    const EngineHarness::Signal input = sineSignal(3, segment * segments, 0.001, 997.0, rate);
    const EngineHarness::Signal output = harness.run(input);
    const std::vector<double> g = shapingFilter(harness.engine);
    vQVN_FFT::Fwd_RtoC<double> fft(segment);
    const double binWidth = rate / segment;

    for (size_t ch : { 0u, 1u, 2u })
    {
        std::vector<double> windowed(segment), re(segment / 2), im(segment / 2), power(segment / 2, 0.0);
        for (uint32_t s = 0; s < segments; ++s)
        {
            for (uint32_t i = 0; i < segment; ++i)
            {
                // The Hann window keeps the strong top band from leaking into the much weaker
                // bands below it, which would spoil their measured power.
                const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / segment);
                const size_t j = size_t { s } * segment + i;
                windowed[i] = hann * (double { output[ch][j] } - double { input[ch][j] });
            }
            fft.execute(windowed.data(), re.data(), im.data());
            // Bin 0 is skipped, so a constant offset in the error does not count. Adding the power
            // of 24 segments steadies the estimate for noise.
            for (uint32_t k = 1; k < segment / 2; ++k)
                power[k] += re[k] * re[k] + im[k] * im[k];
        }

        auto bandDecibels = [&](double from, double to) {
            double measured = 0.0;
            double model = 0.0;
            // Sums measured and modelled power over the same half-open run of bins. With bins of
            // 11.71875 Hz, 4000 to 8000 Hz covers bins 341 to 681.
            for (uint32_t k = static_cast<uint32_t>(from / binWidth); k < static_cast<uint32_t>(to / binWidth); ++k)
            {
                measured += power[k];
                model += powerGain(g, k * binWidth, rate);
            }
            return std::pair { 10.0 * std::log10(measured), 10.0 * std::log10(model) };
        };
        const auto [middleMeasured, middleModel] = bandDecibels(4000.0, 8000.0);
        for (const auto& [from, to] : { std::pair { 50.0, 400.0 }, { 400.0, 1800.0 }, { 2000.0, 4000.0 }, { 8000.0, 12000.0 }, { 12000.0, 16000.0 }, { 16000.0, 18000.0 }, { 18000.0, 20000.0 }, { 20000.0, 23900.0 } })
        {
            const auto [measured, model] = bandDecibels(from, to);
            // Subtracting the middle band cancels the unknown overall level, such as the
            // transform's scaling and the size of the rounding step, and leaves just the shape to
            // compare.
            EXPECT_NEAR(measured - middleMeasured, model - middleModel, 1.0) << from << " to " << to << " Hz, channel " << ch;
        }
        // And the shaping is strong: the top band lies far above the middle.
        EXPECT_GT(bandDecibels(20000.0, 23900.0).first - middleMeasured, 20.0) << "channel " << ch;
    }
}

namespace
{
using LongComplex = std::complex<long double>;

// Unscaled DFT with the given exponent sign, straight from its definition (double sums, well
// inside the tolerance below at these lengths).
std::vector<LongComplex> naiveDft(const std::vector<LongComplex>& x, int sign)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> twiddle(n), input(x.begin(), x.end());
    for (size_t k = 0; k < n; ++k)
        twiddle[k] = std::polar(1.0, static_cast<double>(
                                         sign * 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(k) / n));
    std::vector<LongComplex> y(n);
    for (size_t k = 0; k < n; ++k)
    {
        std::complex<double> sum = 0.0;
        size_t index = 0;
        // Steps through k * t modulo n by addition, so each factor comes from the table and no
        // rounding error builds up. For n = 8 and k = 3 the index runs 0, 3, 6, 1, 4, 7, 2, 5. The
        // mask works for powers of two alone.
        for (size_t t = 0; t < n; ++t, index = (index + k) & (n - 1)) // n is a power of two
            sum += input[t] * twiddle[index];
        y[k] = sum;
    }
    return y;
}

long double besselI0(long double z)
{
    long double sum = 0.0L;
    // Power series of the modified Bessel function, summing ((z / 2)^j / j!)^2. For z up to 5, the
    // largest argument used here, the last term is about 1e-46, far below long double precision.
    // At z = 0 the first term gives 1.
    for (int j = 0; j <= 32; ++j)
    {
        const long double term = std::pow(z / 2.0L, j) / std::tgamma(static_cast<long double>(j) + 1.0L);
        sum += term * term;
    }
    return sum;
}

// The feedback coefficients as the design prescribes them, in long double but for the
// transforms: target curve, decibels, strength, real cepstrum, folding, exponential, the real
// impulse response, normalisation, one-sided Kaiser window, cut, negation and reversal.
std::vector<long double> referenceFeedback(double rate, uint32_t n, uint32_t length, double strength)
{
    const uint32_t h = n / 2;
    // The comparisons are strict, so 48000 Hz takes the 18400 Hz corner, and 88200 Hz takes the
    // 20000 Hz corner together with the lower shelf.
    const long double corner = rate < 48000.0 ? 17100.0L : (rate < 88200.0 ? 18400.0L : 20000.0L);
    const long double shelf = rate < 88200.0 ? 10.31370849898476L : 4.656854249492379L;
    std::vector<LongComplex> spectrum(n, 0.0L);
    for (uint32_t k = 0; k < h; ++k)
    {
        const long double f = static_cast<long double>(k) * (rate / n);
        // The floor of 0.1 Hz avoids a division by zero in bin 0. The power of 40 makes a steep
        // rise: lift stays near 1 well below the corner, is 20.7 at the corner and tends to 40.3
        // above it.
        const long double lift = 39.31747359663593L / (std::pow(corner / std::max(f, 0.1L), 40.0L) + 1.0L) + 1.0L;
        const long double bass = shelf / std::sqrt(std::pow(f / 230.0L, 5.2L) + 1.0L);
        const long double decibels = std::clamp(std::log(lift + bass) * 8.685889638065037L * strength, -300.0L, 300.0L);
        // The factor is ln(10) / 20, which turns decibels back into a natural log magnitude, as
        // the exponential further down expects.
        spectrum[k] = decibels * 0.11512925464970229L;
    }
    // Mirrors the lower half so that the spectrum is even, which makes its cepstrum real. Bin h
    // has no partner and was not filled above, so it takes its neighbour's value.
    for (uint32_t k = 1; k < h; ++k)
        spectrum[n - k] = spectrum[k];
    spectrum[h] = spectrum[h - 1];

    std::vector<LongComplex> cepstrum = naiveDft(spectrum, +1);
    std::vector<LongComplex> folded(n, 0.0L);
    folded[0] = cepstrum[0].real() / n;
    // Folds the cepstrum onto positive times, which gives the minimum-phase filter for this
    // magnitude. Entry 0 is kept once, entries 1 to h - 1 are doubled, and the rest stay zero,
    // entry h included. The division by n belongs here because naiveDft does not scale.
    for (uint32_t k = 1; k < h; ++k)
        folded[k] = 2.0L * cepstrum[k].real() / n;
    std::vector<LongComplex> minimumPhase = naiveDft(folded, -1);
    for (auto& bin : minimumPhase)
        bin = std::exp(bin);
    // Also unscaled, but the factor n cancels when the loop below divides by response[0].
    const std::vector<LongComplex> response = naiveDft(minimumPhase, +1);

    std::vector<long double> coefficients(length);
    const long double i0 = besselI0(5.0L);
    for (uint32_t k = 0; k < length; ++k)
    {
        const long double x = static_cast<long double>(k) / (length - 1);
        const long double window = besselI0(5.0L * std::sqrt(1.0L - x * x)) / i0;
        // Tap k goes to place length - 1 - k: with 304 taps, tap 0 lands at index 303 with the
        // value -1, as its ratio and its window are both 1.
        coefficients[length - 1 - k] = -(response[k].real() / response[0].real()) * window;
    }
    return coefficients;
}
}

TEST(DitherEngineNoiseShaping, CoefficientsMatchAnIndependentDesign)
{
    const struct
    {
        double rate;
        int32_t bits;
        int32_t shaping;
        double strength;
    } cases[] = { { 44100.0, 16, kShapeOptimal, 0.75 }, { 48000.0, 16, kShapeHigh, 1.1 }, { 88200.0, 24, kShapeOptimal, 0.5 } };
    for (const auto& c : cases)
    {
        EngineHarness harness(c.rate, 64);
        designFor(harness, c.bits, c.shaping);
        const uint32_t length = harness.engine.getFilterLength();
        const std::vector<long double> expected =
            referenceFeedback(c.rate, harness.engine.getDesignLength(), length, c.strength);
        const double* coefficients = harness.engine.getFeedbackCoefficients();
        for (uint32_t m = 0; m < length; ++m)
            ASSERT_NEAR(coefficients[m], static_cast<double>(expected[m]), 1e-10) << c.rate << " Hz, coefficient " << m;
    }
}
