/*
 * Checks a detector that splits each block into runs of signal and silence and hands every run to
 * one of two hooks. The recording subclass turns each run into a kind, a start and a length, which
 * the tests compare with literal lists. The state and the count of quiet samples carry over from
 * one process() call to the next, so the order and the sizes of the earlier blocks decide what a
 * later block gives. State 0 is silence and 1 is signal.
 */
#include "dsp/QVNThresholdProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Segment
{
    bool above;
    int32_t start;
    uint32_t length;
};

// Records the segments handed to the hooks, with where they start in the scanned block.
class RecordingDetector final : public QVNThresholdProcessor<double>
{
public:
    RecordingDetector(int32_t blockSize, double sampleRate, uint32_t channels, const double* const* block)
        : QVNThresholdProcessor<double>(blockSize, sampleRate, channels), blockStart(block)
    {
        // The level is 20 * log10(2^-32), so the gain is 2^-32, about 2.33e-10. The hold is half a
        // second: 24000 samples at 48 kHz, and the release count is one more, 24001.
        setThreshold(-192.65919722494806, 0.5);
    }

    void processAboveThreshold(QVNAudioBuffer<double>& segment, uint32_t n) override { record(true, segment, n); }
    void processBelowThreshold(QVNAudioBuffer<double>& segment, uint32_t n) override { record(false, segment, n); }

    std::vector<Segment> segments;

private:
    void record(bool above, QVNAudioBuffer<double>& segment, uint32_t n)
    {
        // A segment must start at the same offset in every channel, or the channels would be cut
        // at different times.
        for (uint32_t ch = 0; ch < segment.getNumChannels(); ++ch)
            EXPECT_EQ(segment.getChannel(ch) - blockStart[ch], segment.getChannel(0) - blockStart[0]);
        // The subtraction gives an offset only because the segment points into the scanned block
        // itself; for a copy it would be meaningless.
        segments.push_back({ above, static_cast<int32_t>(segment.getChannel(0) - blockStart[0]), n });
    }

    const double* const* blockStart;
};

struct Fixture
{
    static constexpr int32_t kBlock = 4096;
    QVNAudioBuffer<double> block { 2 };
    // Must stay declared before detector, which receives starts.data() while the members are being
    // built in this order. The vector must not be resized later, since the detector keeps that
    // pointer.
    std::vector<const double*> starts;
    RecordingDetector detector;

    Fixture() : starts(2), detector(kBlock, 48000.0, 2, starts.data())
    {
        block.setNumSamples(kBlock);
        starts[0] = block.getChannel(0);
        starts[1] = block.getChannel(1);
    }

    void fill(double value, uint32_t from = 0, uint32_t to = kBlock, uint32_t ch = 0)
    {
        for (uint32_t i = from; i < to; ++i)
            block.getChannel(ch)[i] = value;
    }

    // Clears the recorded segments but not the detector's state, so each call reports its own
    // block while the hold goes on counting. Samples from n onwards are not scanned.
    std::vector<Segment> run(uint32_t n = kBlock)
    {
        detector.segments.clear();
        detector.process(block, n);
        return detector.segments;
    }
};

void expectSegments(const std::vector<Segment>& actual, const std::vector<Segment>& expected, const char* what)
{
    // The size check has to end the helper early, because the loop indexes actual by the length of
    // expected. It leaves only this helper; the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(actual[i].above, expected[i].above) << what << " segment " << i;
        EXPECT_EQ(actual[i].start, expected[i].start) << what << " segment " << i;
        EXPECT_EQ(actual[i].length, expected[i].length) << what << " segment " << i;
    }
}
}

TEST(QVNThresholdProcessor, ThresholdAndHoldFromDecibelsAndSeconds)
{
    const double* none[1] = { nullptr };
    for (const auto& [rate, release] : { std::pair { 44100.0, 22051u }, { 48000.0, 24001u }, { 96000.0, 48001u } })
    {
        RecordingDetector detector(512, rate, 1, none);
        EXPECT_EQ(detector.getReleaseCount(), release);
        EXPECT_NEAR(detector.getThresholdGain(), 2.3283064365386733e-10, 1e-24);
        EXPECT_EQ(detector.getState(), 0);
    }
}

TEST(QVNThresholdProcessor, SwitchesToSignalAtTheFirstLoudSampleOfAnyChannel)
{
    Fixture f;
    f.fill(0.0);
    expectSegments(f.run(), { { false, 0, 4096 } }, "digital silence");

    f.fill(2e-10, 0, 4096, 0);
    // Negative values in the second channel show that the magnitude is compared: 2e-10 is just
    // under 2.33e-10, while the 3e-10 set later is over it.
    f.fill(-2e-10, 0, 4096, 1);
    expectSegments(f.run(), { { false, 0, 4096 } }, "below the threshold");

    f.block.getChannel(1)[100] = 3e-10;
    expectSegments(f.run(), { { false, 0, 100 }, { true, 100, 3996 } }, "first loud sample at 100");
    EXPECT_EQ(f.detector.getState(), 1);
}

TEST(QVNThresholdProcessor, HoldSpansBlocksAndSilenceStartsAtTheLastQuietSampleOfTheHold)
{
    Fixture f;
    f.fill(0.5);
    f.run();
    f.fill(0.0);
    // 24000 quiet samples keep the signal state; the 24001st switches.
    uint32_t quietSoFar = 0;
    while (quietSoFar + 4096 <= 24000)
    {
        expectSegments(f.run(), { { true, 0, 4096 } }, "inside the hold");
        quietSoFar += 4096;
    }
    // Five full blocks make 20480 quiet samples, and a sixth would pass 24000. The switch
    // therefore falls at 24000 - 20480 = 3520, leaving 576 samples of silence in this block.
    const int32_t switchAt = static_cast<int32_t>(24000 - quietSoFar);
    expectSegments(f.run(), { { true, 0, static_cast<uint32_t>(switchAt) }, { false, switchAt, 4096u - switchAt } },
                   "end of the hold");
    EXPECT_EQ(f.detector.getState(), 0);
}

TEST(QVNThresholdProcessor, ThreeEventsInOneBlockDoNotAllocate)
{
    Fixture f;
    f.fill(0.5);
    f.run();
    f.fill(0.0);
    for (int i = 0; i < 5; ++i)
        f.run();
    f.run(24000 - 5 * 4096); // exactly 24000 quiet samples: still signal
    ASSERT_EQ(f.detector.getState(), 1);

    // Silence at sample 0, signal again at 1: the opening event plus two switches.
    const auto* storage = f.detector.getEvents().data();
    f.block.getChannel(0)[1] = 0.25;
    expectSegments(f.run(), { { false, 0, 1 }, { true, 1, 4095 } }, "silence, signal");
    EXPECT_EQ(f.detector.getEvents().size(), 3u);
    EXPECT_EQ(f.detector.getEvents().data(), storage) << "the event list was reserved for this";
}

TEST(QVNThresholdProcessor, ResetReturnsToSilenceReadyForTheFirstLoudSample)
{
    Fixture f;
    f.fill(0.5);
    f.run();
    ASSERT_EQ(f.detector.getState(), 1);
    f.detector.reset();
    EXPECT_EQ(f.detector.getState(), 0);
    EXPECT_TRUE(f.detector.getEvents().empty());

    f.fill(0.0);
    f.block.getChannel(0)[0] = 0.5;
    // No empty silence segment comes before the signal, although the state was 0 when the block
    // began. The 4095 quiet samples that follow are well short of the hold, so the run reaches the
    // end.
    expectSegments(f.run(), { { true, 0, 4096 } }, "a loud first sample switches at once, then the hold runs");
}
