/*
 * Checks the bookkeeping that QVNAbstractDSP does around the audio: derived block sizes and rates,
 * parameter and transport changes, metering state, resets and child DSPs. RecordingDSP is a
 * minimal subclass with an empty process, and LoggingBlock is a resettable part; both append to a
 * log owned by the test, which makes the order of calls visible. The flags under test live from a
 * setter call until clearChangeFlags, so the tests clear them wherever a new block would begin.
 */
#include "dsp/QVNAbstractDSP.h"
#include "dsp/QVNResettable.h"

#include "product/ProductDSPDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
QVNAbstractDSP::HostConfig stereoConfig(int32_t block = 512, double rate = 48000.0)
{
    QVNAbstractDSP::HostConfig config;
    config.maxBlockSize = block;
    config.sampleRate = rate;
    config.numInputChannels = 2;
    config.numOutputChannels = 2;
    config.inputLayout = 1;
    config.outputLayout = 1;
    config.inputChannelCodes = { 1, 2 };
    config.wrapperType = 2;
    return config;
}

// A DSP that records what the base asks of it.
class RecordingDSP : public QVNAbstractDSP
{
public:
    // The base gets five parameters, three meter groups and rounding as its snap function. The log
    // is held by reference, so it must be declared before the DSP and outlive it.
    RecordingDSP(const HostConfig& config, unsigned oversampling, std::vector<std::string>& log_, std::string name_)
        : QVNAbstractDSP(
            config, oversampling, paramSpecs.data(), 5, 3,
            [](unsigned, float v) { return std::round(v); }, nullptr),
          log(log_), name(std::move(name_))
    {
    }
    using QVNAbstractDSP::process;
    void process(QVNAudioBuffer<float>&, QVNAudioBuffer<float>&, QVNAudioBuffer<float>&, uint32_t, bool) override {}
    void onRestart() override { log.push_back(name + " restart"); }
    void setOwnLatency(int samples) { ownLatency = samples; }

    std::vector<std::string>& log;
    std::string name;
};

struct LoggingBlock : QVNResettable
{
    // Handing over the stream configuration is enough to take part in resets: it carries the
    // resetter of the DSP it came from, so no separate registration follows.
    LoggingBlock(const QVNStreamConfig& config, std::vector<std::string>& log_, std::string name_)
        : QVNResettable(config), log(log_), name(std::move(name_))
    {
    }
    void reset() override { log.push_back(name); }
    std::vector<std::string>& log;
    std::string name;
};
}

TEST(QVNAbstractDSP, DerivesBlockSizesRatesAndStreamsFromTheConfiguration)
{
    std::vector<std::string> log;
    QVNAbstractDSP::HostConfig config = stereoConfig();
    // One input against two outputs makes the input stream and the main stream differ in channel
    // count.
    config.numInputChannels = 1;
    // An oversampling argument of 0 leaves block size and rate as the host gave them.
    RecordingDSP plain(config, 0, log, "plain");
    EXPECT_EQ(plain.getBlockSize(), 512);
    EXPECT_EQ(plain.getHostBlockSize(), 512);
    EXPECT_EQ(plain.getSampleRate(), 48000.0);
    EXPECT_EQ(plain.getHostSampleRate(), 48000.0);

    // The argument is a plain factor and not a power of two: 2 gives 512 * 2 = 1024 samples and
    // 96000 Hz. The host values stay available unscaled.
    RecordingDSP doubled(config, 2, log, "doubled");
    EXPECT_EQ(doubled.getBlockSize(), 1024);
    EXPECT_EQ(doubled.getSampleRate(), 96000.0);
    EXPECT_EQ(doubled.getHostBlockSize(), 512);
    EXPECT_EQ(doubled.getHostSampleRate(), 48000.0);

    EXPECT_EQ(doubled.getMainStream().numChannels, 2);
    EXPECT_EQ(doubled.getInputStream().numChannels, 1);
    EXPECT_EQ(doubled.getMonoStream().numChannels, 1);
    EXPECT_EQ(doubled.getStereoStream().numChannels, 2);
    EXPECT_EQ(doubled.getHostStream().blockSize, 512);
    EXPECT_EQ(doubled.getHostStream().sampleRate, 48000.0);
    EXPECT_EQ(doubled.getMainStream().resetter, doubled.getResetter());

    ASSERT_EQ(plain.getNumParameters(), 5u);
    for (unsigned i = 0; i < 5; ++i)
    {
        EXPECT_EQ(plain.getParam(i).value, paramSpecs[i].defaultValue);
        // A new DSP has its flags raised, so its first block treats each parameter as new and
        // applies the defaults.
        EXPECT_TRUE(plain.getParam(i).changed);
    }
    EXPECT_TRUE(plain.hasTempoChanged());
    EXPECT_TRUE(plain.getIsPlaying().changed);
    EXPECT_TRUE(plain.getMeterActive().changed);
    EXPECT_EQ(plain.getMeterHub()->getNumGroups(), 3u);
    EXPECT_EQ(plain.getLatencySamples(), 0);
    EXPECT_EQ(plain.getTailSamples(), 0);
}

TEST(QVNAbstractDSP, ConfigurationsAreEqualOnlyWhenEveryFieldIs)
{
    const QVNAbstractDSP::HostConfig base = stereoConfig();
    EXPECT_EQ(base, stereoConfig());
    // Each variant changes one field of the base, so a comparison that skips that field fails at
    // its own index.
    std::vector<QVNAbstractDSP::HostConfig> variants(6, base);
    variants[0].inputChannelCodes = { 1, 3 };
    variants[1].wrapperType = 8;
    variants[2].sampleRate = std::numeric_limits<double>::quiet_NaN();
    variants[3].outputLayout = -1;
    variants[4].maxBlockSize = 256;
    variants[5].numExtraChannels = 1;
    for (size_t i = 0; i < variants.size(); ++i)
        EXPECT_FALSE(variants[i] == base) << i;
    // NaN is not equal to itself, so a configuration with such a rate does not even match itself.
    // Comparing the raw bytes would wrongly call it equal.
    EXPECT_FALSE(variants[2] == variants[2]);
}

TEST(QVNAbstractDSP, SpeakerCodesFollowTheChannelTypes)
{
    // Types up to 23 are checked at both ends as mapping to their own number, while 24 to 29 are
    // reordered among themselves, so passing the type through would be wrong there. Types outside
    // the range, 30 and -1, give 0.
    const std::pair<int, int32_t> cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 23, 23 }, { 24, 26 }, { 25, 28 }, { 26, 29 }, { 27, 27 }, { 28, 24 }, { 29, 25 }, { 30, 0 }, { -1, 0 } };
    for (const auto& [type, code] : cases)
        EXPECT_EQ(QVNAbstractDSP::speakerCodeForChannelType(type), code) << type;
}

TEST(QVNAbstractDSP, ParameterChangesAccumulateWithinABlockAndClearAfterIt)
{
    std::vector<std::string> log;
    RecordingDSP dsp(stereoConfig(), 0, log, "dsp");
    // Drops the flags raised at construction, which would otherwise hide what the setters do.
    dsp.clearChangeFlags();
    dsp.setParameterValue(1, 3.0f, false);
    dsp.setParameterValue(1, 4.0f, false);
    const auto& param = dsp.getParam(1);
    EXPECT_EQ(param.value, 4.0f);
    // previous follows each write and not each block: after 3 and then 4 it holds 3. Both
    // direction flags are set because the first write lowers the value and the second raises it,
    // which needs a default above 3 for this parameter.
    EXPECT_EQ(param.previous, 3.0f);
    EXPECT_TRUE(param.changed && param.movedUp && param.movedDown);
    dsp.clearChangeFlags();
    // Clearing also brings previous up to the current value, so a later block sees no difference.
    EXPECT_EQ(param.previous, 4.0f);
    EXPECT_FALSE(param.changed || param.movedUp || param.movedDown);

    dsp.setParameterValue(1, 4.0f, false);
    EXPECT_FALSE(param.changed);
    // With the last argument true the value is rounded before it is compared: 4.4 becomes 4, while
    // 1.6 below becomes 2 and counts as a move down.
    dsp.setParameterValue(1, 4.4f, true); // snaps to the stored value: nothing changes
    EXPECT_FALSE(param.changed);
    dsp.setParameterValue(1, 1.6f, true);
    EXPECT_EQ(param.value, 2.0f);
    EXPECT_TRUE(param.movedDown && !param.movedUp);
}

TEST(QVNAbstractDSP, TransportSettersReportOnlyTheLatestChange)
{
    std::vector<std::string> log;
    RecordingDSP dsp(stereoConfig(), 0, log, "dsp");
    dsp.setTempo(0.0, 120.0);
    EXPECT_TRUE(dsp.hasTempoChanged());
    // The same tempo at a new position lowers the flag again without any clearing, unlike the
    // parameter flags, which pile up until the block ends.
    dsp.setTempo(1.0, 120.0);
    EXPECT_FALSE(dsp.hasTempoChanged());
    EXPECT_EQ(dsp.getPpqPosition(), 1.0);
    // NaN differs from any tempo, so it is reported as a change.
    dsp.setTempo(1.0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(dsp.hasTempoChanged());

    dsp.clearChangeFlags();
    dsp.setIsPlaying(true);
    // Repeating the same state must not wipe out the start reported by the first call.
    dsp.setIsPlaying(true);
    EXPECT_TRUE(dsp.getIsPlaying().movedUp);
    dsp.clearChangeFlags();
    dsp.setIsPlaying(false);
    EXPECT_TRUE(dsp.getIsPlaying().movedDown);
    EXPECT_FALSE(dsp.getIsPlaying().movedUp);
}

TEST(QVNAbstractDSP, MeterStateFollowsTheHubAndPlayingRestartsOnlyInRealTime)
{
    std::vector<std::string> log;
    RecordingDSP dsp(stereoConfig(), 0, log, "dsp");
    dsp.updateMeterState();
    EXPECT_FALSE(dsp.getMeterActive().value);
    // The value is still false, but changed remains raised from construction, so the first block
    // sees the state as new.
    EXPECT_TRUE(dsp.getMeterActive().changed);
    dsp.clearChangeFlags();

    // One registered meter is enough to make metering active at the next update.
    dsp.getMeterHub()->registerDataPointMeter([](MeterData const&) {});
    dsp.setIsPlaying(true);
    dsp.updateMeterState();
    EXPECT_TRUE(dsp.getMeterActive().value && dsp.getMeterActive().movedUp);
    EXPECT_EQ(log, std::vector<std::string> { "dsp restart" });

    dsp.clearChangeFlags();
    // Stopping and clearing here makes the next setIsPlaying(true) a fresh start, so the unchanged
    // log is due to non-realtime mode alone.
    dsp.setIsPlaying(false);
    dsp.clearChangeFlags();
    dsp.setNonRealtime(true);
    dsp.setIsPlaying(true);
    dsp.updateMeterState();
    EXPECT_EQ(log.size(), 1u);
}

TEST(QVNAbstractDSP, ResetVisitsBlocksThenRestartThenChildrenAndLatenciesAddUp)
{
    std::vector<std::string> log;
    RecordingDSP parent(stereoConfig(), 0, log, "parent");
    auto child = std::make_shared<RecordingDSP>(stereoConfig(), 0, log, "child");
    // The two blocks come from different streams of the same parent, yet share its resetter and
    // are visited in the order they were built.
    LoggingBlock first(parent.getMainStream(), log, "first block");
    LoggingBlock second(parent.getMonoStream(), log, "second block");
    LoggingBlock childBlock(child->getMainStream(), log, "child block");
    parent.addChild(child);
    parent.reset();
    EXPECT_EQ(log, (std::vector<std::string> { "first block", "second block", "parent restart", "child block",
                                               "child restart" }));

    parent.setOwnLatency(3);
    child->setOwnLatency(5);
    // Latency adds the child's share to the parent's own, 3 + 5 = 8, and the tail reports the same
    // sum.
    EXPECT_EQ(parent.getLatencySamples(), 8);
    EXPECT_EQ(parent.getTailSamples(), 8);

    parent.setParameterValue(2, 1.0f, false);
    // Parameter writes and flag clearing on the parent reach the child as well, so callers deal
    // with the parent only.
    EXPECT_EQ(child->getParam(2).value, 1.0f);
    parent.clearChangeFlags();
    EXPECT_FALSE(child->getParam(2).changed);
}

TEST(QVNAbstractDSP, DoublePrecisionProcessingIsRefused)
{
    std::vector<std::string> log;
    RecordingDSP dsp(stereoConfig(), 0, log, "dsp");
    QVNAudioBuffer<double> buffer(2);
    // A try block is used because the message is checked too; FAIL catches a call that returns
    // normally.
    try
    {
        dsp.process(buffer, buffer, buffer, 0, false);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Unimplemented 64-bit process function!");
    }
}
