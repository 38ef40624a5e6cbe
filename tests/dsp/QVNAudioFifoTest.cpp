/*
 * Checks a multichannel sample queue whose storage holds every sample twice, one capacity apart,
 * so that the held samples can be read from a single pointer even after the positions wrap. The
 * tests fill the queue from numbered blocks, read it back through one helper and compare the
 * result with the source blocks or with a std::deque that receives the same operations. Two modes
 * are covered: a plain queue that refuses a write it has no room for, and a sliding window that
 * stays full and drops its oldest samples.
 */
#include "dsp/QVNAudioFifo.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace
{

// Source block of n samples per channel: channel c holds next + i + 1000 * c.
struct Block
{
    Block(unsigned numChannels, unsigned n, float first)
        : samples(numChannels, std::vector<float>(n))
    {
        for (unsigned c = 0; c < numChannels; ++c)
        {
            for (unsigned i = 0; i < n; ++i)
                samples[c][i] = first + float(i) + 1000.0f * float(c);
            // The pointers refer to this object's own vectors, so a copied Block would still point
            // at the samples of the one it was copied from.
            pointers.push_back(samples[c].data());
        }
    }
    std::vector<std::vector<float>> samples;
    std::vector<const float*> pointers;
};

// Reads forward from the read position without wrapping the index, which works only because of the
// second copy. With capacity 8, read position 5 and 8 samples held, it takes indexes 5 to 12, and
// 8 to 12 repeat 0 to 4.
std::vector<float> held(const QVNAudioFifo& fifo, unsigned channel)
{
    const float* start = fifo.getChannelData(channel) + fifo.getReadPosition();
    return std::vector<float>(start, start + fifo.getCount());
}

// Checks every position, including those that hold no live sample. A failed ASSERT returns from
// this helper only, so the calling test carries on.
void expectMirrored(const QVNAudioFifo& fifo)
{
    for (unsigned c = 0; c < fifo.getNumChannels(); ++c)
        for (unsigned p = 0; p < fifo.getCapacity(); ++p)
            ASSERT_EQ(fifo.getChannelData(c)[p], fifo.getChannelData(c)[p + fifo.getCapacity()])
                << "channel " << c << " position " << p;
}

TEST(QVNAudioFifo, FullEmptyAndAWrappingWriteReadContiguously)
{
    QVNAudioFifo fifo(2, 8, false);
    EXPECT_EQ(fifo.getCount(), 0u);

    const Block first(2, 5, 1.0f), second(2, 5, 6.0f), third(2, 8, 11.0f);
    EXPECT_TRUE(fifo.write(first.pointers.data(), 0, 5));
    // A write is all or nothing: the refused block leaves both the count and the write position as
    // they were.
    EXPECT_FALSE(fifo.write(second.pointers.data(), 0, 5)) << "only 3 free";
    EXPECT_EQ(fifo.getCount(), 5u);
    EXPECT_EQ(fifo.getWritePosition(), 5u);

    // Emptying the queue leaves the read position at 5 instead of moving it back to 0, so the next
    // full write has to wrap.
    fifo.discard(5);
    EXPECT_EQ(fifo.getCount(), 0u);
    EXPECT_EQ(fifo.getReadPosition(), 5u);
    EXPECT_TRUE(fifo.write(third.pointers.data(), 0, 8)) << "fills it, wrapping";
    EXPECT_EQ(fifo.getCount(), 8u);
    // The write covered 5, 6, 7 and then 0 to 4, so its start and the new write position are both
    // 5.
    EXPECT_EQ(fifo.getLastWriteStart(), 5u);
    EXPECT_EQ(fifo.getWritePosition(), 5u);
    EXPECT_FALSE(fifo.writeValue(1, 0.0f)) << "full";

    for (unsigned c = 0; c < 2; ++c)
        EXPECT_EQ(held(fifo, c), third.samples[c]) << "channel " << c;
    expectMirrored(fifo);

    // A discard is limited to what is held: 8 samples go and (5 + 8) % 8 is 5 again. Advancing by
    // the full 100 would give position 1.
    fifo.discard(100);
    EXPECT_EQ(fifo.getCount(), 0u);
    EXPECT_EQ(fifo.getReadPosition(), 5u);

    ASSERT_TRUE(fifo.write(first.pointers.data(), 0, 5));
    // Reset is called with samples still held, to show that it drops them and moves the positions
    // to the start.
    fifo.reset();
    EXPECT_EQ(fifo.getCount(), 0u);
    EXPECT_EQ(fifo.getWritePosition(), 0u);
    EXPECT_TRUE(fifo.write(third.pointers.data(), 0, 8)) << "all the room is back";
}

TEST(QVNAudioFifo, OffsetSelectsWhereTheBlockIsTaken)
{
    QVNAudioFifo fifo(1, 16, false);
    const Block block(1, 10, 0.0f);
    ASSERT_TRUE(fifo.write(block.pointers.data(), 4, 6));
    EXPECT_EQ(held(fifo, 0), (std::vector<float> { 4, 5, 6, 7, 8, 9 }));
}

TEST(QVNAudioFifo, SlidingWindowStartsFullOfSilenceAndKeepsTheLatestSamples)
{
    QVNAudioFifo fifo(1, 8, true);
    EXPECT_EQ(fifo.getCount(), 8u);

    const Block block(1, 3, 1.0f);
    ASSERT_TRUE(fifo.write(block.pointers.data(), 0, 3));
    EXPECT_EQ(fifo.getCount(), 8u);
    // The three new samples push out the three oldest zeros, so the newest sample is the last one
    // read.
    EXPECT_EQ(held(fifo, 0), (std::vector<float> { 0, 0, 0, 0, 0, 1, 2, 3 }));

    const std::vector<float> start = held(fifo, 0);
    std::deque<float> model(start.begin(), start.end());
    float next = 4.0f;
    for (unsigned round = 0; round < 40; ++round)
    {
        // Lengths cycle through 1 to 7, so each block fits the window of 8 and the write start
        // moves through varying positions.
        const unsigned n = 1 + round % 7;
        const Block more(1, n, next);
        ASSERT_TRUE(fifo.write(more.pointers.data(), 0, n));
        for (unsigned i = 0; i < n; ++i)
        {
            model.push_back(next + float(i));
            model.pop_front();
        }
        next += float(n);
        ASSERT_EQ(fifo.getCount(), 8u);
        ASSERT_EQ(held(fifo, 0), std::vector<float>(model.begin(), model.end())) << "round " << round;
        // The newest n samples begin 8 - n places after the oldest one; for n = 3 that is 5.
        // Adding 8 first keeps the difference positive when the read position is the larger.
        ASSERT_EQ((fifo.getLastWriteStart() + 8 - fifo.getReadPosition()) % 8, 8u - n) << "round " << round;
    }
    expectMirrored(fifo);

    // A block longer than the window never fits.
    const Block tooLong(1, 9, 0.0f);
    EXPECT_FALSE(fifo.write(tooLong.pointers.data(), 0, 9));

    fifo.reset();
    EXPECT_EQ(fifo.getCount(), 8u);
    EXPECT_EQ(fifo.getReadPosition(), 0u);
    EXPECT_EQ(held(fifo, 0), std::vector<float>(8, 0.0f));
    expectMirrored(fifo);
}

// Random writes, value writes and discards against a queue: the held samples always read
// back in order from one pointer, and the two halves stay equal.
TEST(QVNAudioFifo, ManyWritesAndDiscardsMatchAQueue)
{
    constexpr unsigned capacity = 13;
    QVNAudioFifo fifo(3, capacity, false);
    // Channels 0 and 2 get separate models, because writeValue puts the same value in both while a
    // block differs by 2000 between them.
    std::deque<float> model, lastChannelModel;
    std::mt19937 rng(2024);
    float next = 1.0f;
    for (unsigned step = 0; step < 2000; ++step)
    {
        // Lengths run from 0 to 14, which takes in the empty operation and one that is too long
        // even for an empty queue.
        const unsigned n = rng() % (capacity + 2);
        const unsigned kind = rng() % 3;
        if (kind == 2)
        {
            fifo.discard(n);
            for (unsigned i = 0; i < n && !model.empty(); ++i)
            {
                model.pop_front();
                lastChannelModel.pop_front();
            }
        }
        else
        {
            const bool fits = model.size() + n <= capacity;
            const Block block(3, n, next);
            const bool written = kind == 0 ? fifo.write(block.pointers.data(), 0, n) : fifo.writeValue(n, next);
            ASSERT_EQ(written, fits) << "step " << step;
            if (fits)
                for (unsigned i = 0; i < n; ++i)
                {
                    model.push_back(kind == 0 ? block.samples[0][i] : next);
                    lastChannelModel.push_back(kind == 0 ? block.samples[2][i] : next);
                }
            // Advances after a refused write too, so samples that leaked in from a refused block
            // would not match any expected value.
            next += float(n);
        }
        ASSERT_EQ(fifo.getCount(), model.size()) << "step " << step;
        ASSERT_EQ(held(fifo, 0), std::vector<float>(model.begin(), model.end())) << "step " << step;
        ASSERT_EQ(held(fifo, 2), std::vector<float>(lastChannelModel.begin(), lastChannelModel.end()))
            << "step " << step;
        expectMirrored(fifo);
    }
}

TEST(QVNAudioFifo, ZeroCapacityActsAsOneSample)
{
    QVNAudioFifo fifo(2, 0, false);
    // A requested capacity of 0 is raised to 1, so one value fits and the second is refused.
    EXPECT_EQ(fifo.getCapacity(), 1u);
    EXPECT_TRUE(fifo.writeValue(1, 0.5f));
    EXPECT_FALSE(fifo.writeValue(1, 0.5f));
    EXPECT_EQ(held(fifo, 1), std::vector<float> { 0.5f });
    fifo.discard(1);
    EXPECT_EQ(fifo.getCount(), 0u);

    QVNAudioFifo sliding(1, 0, true);
    // In a window of one sample, the write replaces the initial silence instead of being refused.
    EXPECT_TRUE(sliding.writeValue(1, 2.0f));
    EXPECT_EQ(held(sliding, 0), std::vector<float> { 2.0f });
}

} // namespace
