/*
 * Tests a delay line that is written one block at a time and then read at a distance behind that
 * block. A delay counts back from each sample of the latest write, so write comes before read and
 * a delay of 0 returns the block itself. The tests cover a fixed delay over many blocks, clearing
 * and filling the history, and a delay given per sample.
 */
#include "dsp/QVNDelay.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
QVNAudioBuffer<float> bufferOf(unsigned channels, unsigned n)
{
    QVNAudioBuffer<float> buffer(channels);
    buffer.setNumSamples(n);
    return buffer;
}
}

TEST(QVNDelay, ReadsTheInputExactlyTheDelayLaterAcrossBlocks)
{
    QVNDelay<float> delay;
    // Reading 100 samples behind a block of 64 reaches back 164 samples, which the second argument
    // makes room for.
    delay.create(2, 100 + 64, 64);
    QVNAudioBuffer<float> in = bufferOf(2, 64);
    QVNAudioBuffer<float> out = bufferOf(2, 64);
    std::vector<float> written[2], read[2];
    for (int block = 0; block < 20; ++block)
    {
        for (unsigned c = 0; c < 2; ++c)
            for (unsigned i = 0; i < 64; ++i)
            {
                // Values start at 1, so no written sample can pass for silence, and the sign tells
                // the two channels apart.
                in.getChannel(c)[i] = static_cast<float>(1 + block * 64 + i) * (c == 0 ? 1.0f : -1.0f);
                written[c].push_back(in.getChannel(c)[i]);
            }
        delay.write(in, 64);
        delay.read(100, out, 64);
        for (unsigned c = 0; c < 2; ++c)
            read[c].insert(read[c].end(), out.getChannel(c), out.getChannel(c) + 64);
    }
    for (unsigned c = 0; c < 2; ++c)
        for (size_t k = 0; k < read[c].size(); ++k)
            ASSERT_EQ(read[c][k], k < 100 ? 0.0f : written[c][k - 100]) << c << " " << k;
}

TEST(QVNDelay, ZeroDelayReturnsTheBlockJustWrittenAndClearRestoresSilence)
{
    QVNDelay<float> delay;
    delay.create(1, 10 + 8, 8);
    QVNArray<float> samples(8, true);
    for (unsigned i = 0; i < 8; ++i)
        samples[i] = static_cast<float>(i + 1);
    delay.write(samples, 8);
    float out[8];
    delay.read(0, out, 8);
    EXPECT_EQ(std::vector<float>(out, out + 8), std::vector<float>(samples.begin(), samples.end()));

    delay.clear();
    delay.write(samples, 8);
    // With a delay of 10 and only 8 samples written since the clear, each sample read predates the
    // write and has to be 0.
    delay.read(10, out, 8);
    EXPECT_EQ(std::vector<float>(out, out + 8), std::vector<float>(8, 0.0f));

    delay.fill(0.5f);
    delay.read(3, out, 8);
    EXPECT_EQ(std::vector<float>(out, out + 8), std::vector<float>(8, 0.5f));
}

TEST(QVNDelay, AFractionalPerSampleDelayActsAsTheNextWholeDelay)
{
    QVNDelay<float> delay;
    delay.create(1, 32, 16);
    QVNArray<float> samples(16, true);
    for (int block = 0; block < 2; ++block)
    {
        for (unsigned i = 0; i < 16; ++i)
            samples[i] = static_cast<float>(block * 16 + i);
        delay.write(samples, 16);
    }
    const std::vector<float> delays(16, 2.5f);
    float out[16];
    delay.readVariable(delay.windowOf(0), delays.data(), out, 16, static_cast<float>(delay.available()));
    // The samples equal their position, so the first result is 16 - 3 = 13. Interpolating at 2.5
    // would give 13.5.
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], static_cast<float>(16 + i) - 3.0f) << i;
}
