/*
 * Runs the engine and the model over the same blocks and reports the first block whose outputs
 * differ. Before a block both get the same settings; the engine then processes it, and the model
 * follows with the coefficients the engine holds. Inside the model, process() applies changed
 * settings, detect() cuts the block into blanked and signal segments, and requantize() rounds or
 * dithers each segment in place. Detector state, error memory and noise carry over between blocks,
 * so a mismatch can stem from an earlier block than the one reported.
 */
#include "EngineHarness.h"

#include "dsp/DitherNoise.h"
#include "vector/QVNDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The engine against a plain model of its block processing, written step by step from the
// algorithm: settings tracking, detector with hold and segments, plain rounding, the dithered
// error-feedback loop and every moment the error memory and the noise restart. Only the dither
// values (a generator with its own bit-exact test) and the feedback coefficients (the filter
// design, checked on its own) are taken from the code; the outputs must agree bit for bit.
namespace
{
// The flag starts true, so the first block treats the settings as new. Setting the same value
// again leaves the flag alone, and process() clears it after use.
struct Setting
{
    int32_t value;
    bool changed = true;

    void set(int32_t v)
    {
        if (v != value)
        {
            value = v;
            changed = true;
        }
    }
};

// The offset is the largest double below 0.5. With 0.5 itself, an input of 0.49999999999999994
// would add up to 1.0 and give 1; here the sum stays below 1 and gives 0. An exact 0.5 still
// reaches 1.0 when the addition rounds, and -2.5 gives -3.
double roundHalfAwayReference(double t)
{
    return std::trunc(t + std::copysign(0.49999999999999994, t));
}

class ReferenceEngine
{
public:
    // A filter of length L keeps L - 1 past errors. The threshold works out to about 2.33e-10 and
    // the hold to half a second of samples plus one, 22051 at 44100 Hz.
    ReferenceEngine(uint32_t maxBlock, double sampleRate, uint32_t channels, uint32_t filterLength)
        : noise(static_cast<int32_t>(maxBlock)), numChannels(channels), taps(filterLength - 1),
          errorState(channels, 0.0), history(channels, std::vector<double>(filterLength - 1, 0.0)),
          dither(channels, std::vector<double>(maxBlock)), work(channels, std::vector<double>(maxBlock)),
          thresholdGain(std::exp(-192.65919722494806 * 0.11512925464970228)),
          releaseCount(static_cast<uint64_t>(std::ceil(0.5 * sampleRate)) + 1), counter(releaseCount)
    {
    }

    Setting bits { 0 };
    Setting amount { 2 };
    Setting shaping { 0 };
    Setting blanking { 1 };

    void process(std::vector<std::vector<float>>& io, uint32_t n, const double* coefficients)
    {
        feedback = coefficients;
        if (bits.changed)
        {
            // Inactive blocks leave io untouched. The state can only change here, so a return from
            // pass-through always comes with bits.changed set.
            active = bits.value != 0 && bits.value != 32;
            resetDetector();
            restartShaping();
        }
        if (active)
        {
            for (uint32_t ch = 0; ch < numChannels; ++ch)
                for (uint32_t i = 0; i < n; ++i)
                    work[ch][i] = io[ch][i];
            if (bits.changed)
            {
                noise.setWordLength(bits.value);
                quantScale = std::pow(2.0, bits.value - 1);
                quantStep = 1.0 / quantScale;
                // Also picks up an amount that changed during pass-through, whose own flag was
                // cleared without being applied.
                applyAmount();
            }
            else if (amount.changed)
            {
                applyAmount();
            }
            const bool on = blanking.value == 1;
            // Compares with the state last applied, not with the changed flag, so a switch made
            // during pass-through takes effect at the next active block.
            if (on != detectorEnabled)
            {
                detectorEnabled = on;
                if (on)
                    resetDetector();
            }
            if (detectorEnabled)
                detect(n);
            else
            {
                blanked = false;
                requantize(0, n);
            }
            for (uint32_t ch = 0; ch < numChannels; ++ch)
                for (uint32_t i = 0; i < n; ++i)
                    io[ch][i] = static_cast<float>(work[ch][i]);
        }
        bits.changed = amount.changed = shaping.changed = blanking.changed = false;
    }

private:
    void applyAmount()
    {
        const double amounts[] = { 0.0, 0.6, 0.8 };
        noise.setAmount(amount.value >= 0 && amount.value <= 2 ? amounts[amount.value] : 1.0);
    }

    void restartShaping()
    {
        std::fill(errorState.begin(), errorState.end(), 0.0);
        for (auto& h : history)
            std::fill(h.begin(), h.end(), 0.0);
        noise.reseed(33333);
        // Spares later blanked segments the restart until dither has run again.
        shapingUsed = false;
    }

    void resetDetector()
    {
        blanked = true;
        state = 0;
        lastDecision = 0;
        // A full counter with a quiet last decision is what a completed hold leaves behind: more
        // quiet samples cause no event, and the first loud one switches at once.
        counter = releaseCount;
    }

    void detect(uint32_t n)
    {
        // A state holds from its start to the start of the next event, or to the end of the block.
        struct Event
        {
            int state;
            uint32_t start;
        };
        std::vector<Event> events { { state, 0 } };
        // In state 0 the last decision is quiet and the counter is full, so the sample loop would
        // change nothing in a quiet block and can be skipped. A NaN compares false and counts as
        // quiet, here and in the loop.
        bool quiet = state == 0;
        for (uint32_t ch = 0; ch < numChannels && quiet; ++ch)
            for (uint32_t i = 0; i < n; ++i)
                quiet = quiet && !(std::abs(work[ch][i]) > thresholdGain);
        if (!quiet)
            for (uint32_t i = 0; i < n; ++i)
            {
                int decision = 0;
                // One loud channel is enough, and all channels switch together.
                for (uint32_t ch = 0; ch < numChannels; ++ch)
                    decision |= std::abs(work[ch][i]) > thresholdGain ? 1 : 0;
                counter = decision == lastDecision ? counter + 1 : 1;
                // Signal is accepted on its first sample, silence only after releaseCount quiet
                // samples in a row, counted across blocks. At 44100 Hz the first 22050 quiet
                // samples are still dithered and the 22051st is the first one blanked.
                const uint64_t limit = decision == 1 ? 1 : releaseCount;
                if (counter >= limit)
                {
                    counter = limit;
                    if (decision != state)
                    {
                        state = decision;
                        events.push_back({ decision, i });
                    }
                }
                lastDecision = decision;
            }
        for (size_t e = 0; e < events.size(); ++e)
        {
            const uint32_t end = e + 1 < events.size() ? events[e + 1].start : n;
            // A state change on sample 0 leaves the carried-over segment empty. It must not reach
            // requantize(): an empty blanked segment could still clear the error memory, for
            // example when the detector has just been turned back on and the block starts loud.
            if (end == events[e].start)
                continue;
            blanked = events[e].state == 0;
            requantize(events[e].start, end - events[e].start);
        }
    }

    void requantize(uint32_t start, uint32_t n)
    {
        if (blanked || amount.value == 0)
        {
            for (uint32_t ch = 0; ch < numChannels; ++ch)
                for (uint32_t j = 0; j < n; ++j)
                    work[ch][start + j] = roundHalfAwayReference(work[ch][start + j] * quantScale) * quantStep;
            if (shapingUsed)
                restartShaping();
            return;
        }
        shapingUsed = true;
        // The channels draw in turn from one generator, so channel order and segment length decide
        // which noise a sample gets. In a 100-sample stereo segment, channel 1 continues where
        // channel 0 stopped.
        for (uint32_t ch = 0; ch < numChannels; ++ch)
            noise.generate(dither[ch].data(), n);
        for (uint32_t ch = 0; ch < numChannels; ++ch)
            for (uint32_t j = 0; j < n; ++j)
            {
                std::vector<double>& h = history[ch];
                // The previous error joins the history before the sum is taken, so it meets the
                // last coefficient. The dot product then overwrites errorState with the feedback
                // sum, which serves as scratch until the new error is stored.
                h.erase(h.begin());
                h.push_back(errorState[ch]);
                gQVNSIMD->dotProduct(h.data(), feedback, &errorState[ch], taps);
                double& s = work[ch][start + j];
                const double x0 = s - errorState[ch];
                const double q = roundHalfAwayReference((dither[ch][j] + x0) * quantScale) * quantStep;
                // The error is measured against the undithered target, so it contains the dither.
                // At 8 bits, with x0 = 0.01 and dither 0.002, 0.012 * 128 = 1.536 rounds to 2, q
                // is 0.015625 and the error 0.005625.
                errorState[ch] = q - x0;
                s = q;
            }
    }

    QVNDither::DitherNoise noise;
    uint32_t numChannels;
    uint32_t taps;
    std::vector<double> errorState;
    std::vector<std::vector<double>> history; // the taps most recent errors, oldest first
    std::vector<std::vector<double>> dither;
    std::vector<std::vector<double>> work;
    // Borrowed from the engine and set again on every process() call.
    const double* feedback = nullptr;
    bool active = false;
    bool shapingUsed = false;
    double quantScale = 1.0;
    double quantStep = 1.0;
    double thresholdGain;
    uint64_t releaseCount;
    bool detectorEnabled = true;
    bool blanked = true;
    int state = 0;
    int lastDecision = 0;
    // Length of the current run of equal decisions, capped at its limit. It is initialised from
    // releaseCount and so must be declared after it.
    uint64_t counter;
};

struct SettingsChange
{
    size_t block;
    int32_t bits, amount, shaping, blanking;
};

// Runs engine and model side by side over the same blocks and settings; returns the first
// block whose output differs, or -1.
long firstDifferingBlock(double sampleRate, uint32_t channels, const EngineHarness::Signal& input,
                         const std::vector<uint32_t>& blockLengths, const std::vector<SettingsChange>& changes)
{
    // Needs at least one block length; together the lengths must not exceed the input.
    const uint32_t maxBlock = *std::max_element(blockLengths.begin(), blockLengths.end());
    EngineHarness harness(sampleRate, maxBlock, channels);
    ReferenceEngine model(maxBlock, sampleRate, channels, harness.engine.getFilterLength());
    EngineHarness::Signal output(channels, std::vector<float>(input[0].size()));
    std::vector<std::vector<float>> io(channels, std::vector<float>(maxBlock));

    size_t offset = 0;
    for (size_t b = 0; b < blockLengths.size(); ++b)
    {
        for (const SettingsChange& c : changes)
            if (c.block == b)
            {
                harness.configure(c.bits, c.amount, c.shaping, c.blanking);
                model.bits.set(c.bits);
                model.amount.set(c.amount);
                model.shaping.set(c.shaping);
                model.blanking.set(c.blanking);
            }
        const uint32_t n = blockLengths[b];
        harness.processBlock(input, output, offset, n);
        for (uint32_t ch = 0; ch < channels; ++ch)
            std::copy_n(input[ch].begin() + static_cast<long>(offset), n, io[ch].begin());
        // Runs after the engine's block, so the coefficients read here are those the engine holds
        // once it has seen the new settings.
        model.process(io, n, harness.engine.getFeedbackCoefficients());
        for (uint32_t ch = 0; ch < channels; ++ch)
            if (std::memcmp(io[ch].data(), output[ch].data() + offset, n * sizeof(float)) != 0)
                return static_cast<long>(b);
        offset += n;
    }
    return -1;
}

// A sine with stretches of digital silence (longer than the hold where given) and a
// sub-threshold whisper.
EngineHarness::Signal gappedSignal(uint32_t channels, size_t length, double sampleRate, size_t gapStart, size_t gapLength)
{
    EngineHarness::Signal signal = sineSignal(channels, length, 0.4, 1234.5, sampleRate, 1e-3, 7);
    for (uint32_t ch = 0; ch < channels; ++ch)
    {
        std::fill_n(signal[ch].begin() + static_cast<long>(gapStart), gapLength, 0.0f);
        // At 2e-10 this lies just under the threshold, so it must not restart the hold count.
        signal[ch][gapStart + gapLength / 3] = 2e-10f;
    }
    return signal;
}
}

TEST(DitherEngineReference, EverySettingAndChannelCountMatchesTheModelBitForBit)
{
    // Block lengths vary so that segments, dither calls and the hold fall everywhere.
    std::vector<uint32_t> blocks;
    // Gives 1, 212, 423, 122 and so on, without repeats, because 211 and 512 share no factor.
    for (uint32_t b = 0; b < 40; ++b)
        blocks.push_back(1 + (b * 211) % 512);
    size_t total = 0;
    for (uint32_t n : blocks)
        total += n;

    const std::vector<SettingsChange> changes = {
        { 0, 16, 2, 0, 1 },  // optimal shaping at 16 bits
        { 5, 16, 2, 4, 1 },  // high shaping
        { 9, 24, 3, 4, 1 },  // new word length with more dither
        { 13, 24, 0, 4, 1 }, // no dither: plain rounding, memories restart
        { 16, 24, 1, 2, 1 }, // dither back, low shaping
        { 20, 0, 1, 3, 1 },  // pass thru; the shaping change waits
        { 23, 8, 1, 3, 0 },  // 8 bits with blanking off
        { 28, 8, 1, 1, 1 },  // no shaping; blanking back on resets the detector
        { 33, 20, 2, 0, 1 }, // optimal strength at 20 bits
        { 37, 32, 2, 0, 1 }, // 32 bits leaves the rest untouched
    };
    for (uint32_t channels : { 1u, 2u, 3u, 5u })
    {
        // A gap of 1500 samples is far shorter than the hold of 22051, so the hold never runs out
        // here; the next test covers that.
        const EngineHarness::Signal input = gappedSignal(channels, total, 44100.0, 2000, 1500);
        EXPECT_EQ(firstDifferingBlock(44100.0, channels, input, blocks, changes), -1) << channels << " channels";
    }
}

TEST(DitherEngineReference, BlankingAcrossTheHoldMatchesTheModelAtHigherRates)
{
    // A gap longer than the half-second hold: silence, exact zeros, then a fresh dithered passage.
    for (double rate : { 44100.0, 96000.0 })
    {
        const size_t hold = static_cast<size_t>(std::ceil(0.5 * rate)) + 1;
        // At 44100 Hz this makes 35 blocks, 34895 samples. The gap runs from 3000 to 27051, so its
        // last 2001 samples are blanked and a dithered passage follows.
        const std::vector<uint32_t> blocks(static_cast<size_t>((hold + 12000) / 997) + 1, 997);
        const EngineHarness::Signal input = gappedSignal(2, blocks.size() * 997, rate, 3000, hold + 2000);
        EXPECT_EQ(firstDifferingBlock(rate, 2, input, blocks, { { 0, 16, 2, 0, 1 } }), -1) << rate;
    }
}
