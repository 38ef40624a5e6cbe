/*
 * Checks the memory layout and ownership rules of QVNAudioBuffer: how far apart channels lie, what
 * resizing does to samples, and when a copy owns storage or shares it. Channel spacing depends on
 * the vector implementation currently installed, which is global state, so the fixture restores it
 * after each test. fillChannels writes values that identify their channel and position, which lets
 * the copy tests tell where a sample came from.
 */
#include "dsp/QVNAudioBuffer.h"
#include "vector/QVNCPUDetect.h"
#include "vector/QVNDispatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace
{

// Each test leaves the implementation of the running processor installed.
class QVNAudioBufferTest : public ::testing::Test
{
protected:
    // Without this, a test that installs a lower level would leave its alignment in force for
    // whatever runs next.
    void TearDown() override { ASSERT_TRUE(vQVN_wrapperReset()); }
};

bool isAligned(const void* p, unsigned alignment)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

template <typename T>
void fillChannels(QVNAudioBuffer<T>& buffer, T base)
{
    // With a base of 100, channel 1 sample 5 holds 100 * 2 + 5 = 205. Values stay distinct between
    // channels while there are fewer samples than the base. Padding beyond the sample count is not
    // written.
    for (unsigned c = 0; c < buffer.getNumChannels(); ++c)
        for (unsigned i = 0; i < buffer.getNumSamples(); ++i)
            buffer.getChannel(c)[i] = base * T(c + 1) + T(i);
}

TEST_F(QVNAudioBufferTest, StrideIsRaisedToTheAlignmentOfEachImplementation)
{
    struct Expected
    {
        unsigned alignment, floatStride, doubleStride;
    };
    // The stride is the sample count rounded up to a whole number of vectors. For 1001 samples at
    // 32 bytes, 8 floats per vector give 1008 and 4 doubles give 1004; at 64 bytes both end at
    // 1008.
    const Expected table[] = { { 16, 1004, 1002 }, { 32, 1008, 1004 }, { 64, 1008, 1008 } };

    const int level = QVNCPUDetect::instrset_detect();
    // The loop stops at the level the processor supports, since a higher one could not run here.
    for (int candidate = 5; candidate <= level && candidate <= 9; ++candidate)
    {
        // The level has to be installed before the buffers are sized, because the stride is worked
        // out from the alignment in force.
        ASSERT_TRUE(vQVN_vSSETestInit(candidate, false));
        SCOPED_TRACE(::testing::Message() << "level " << candidate << ", alignment " << vQVN_alignment());
        const Expected* expected = nullptr;
        for (const auto& row : table)
            if (row.alignment == vQVN_alignment())
                expected = &row;
        // Fatal, because the row is dereferenced below; an implementation with a new alignment
        // needs a row in the table.
        ASSERT_NE(expected, nullptr);

        QVNAudioBuffer<float> floats(2);
        floats.setNumSamples(1001);
        EXPECT_EQ(floats.getNumSamples(), 1001u);
        EXPECT_EQ(floats.getStride(), expected->floatStride);
        EXPECT_EQ(floats.getChannel(1) - floats.getChannel(0), static_cast<std::ptrdiff_t>(expected->floatStride));

        QVNAudioBuffer<double> doubles(3);
        doubles.setNumSamples(1001);
        EXPECT_EQ(doubles.getStride(), expected->doubleStride);
        for (unsigned c = 0; c < 3; ++c)
        {
            EXPECT_TRUE(isAligned(doubles.getChannel(c), vQVN_alignment())) << c;
            // Runs over the whole stride, so the padding after sample 1001 must be zero too.
            for (unsigned i = 0; i < doubles.getStride(); ++i)
                ASSERT_EQ(doubles.getChannel(c)[i], 0.0);
        }
    }
}

TEST_F(QVNAudioBufferTest, ResizingZeroesAndAnEmptyBlockStillGivesValidChannels)
{
    QVNAudioBuffer<float> buffer(2);
    // Before the first setNumSamples there is no storage, so channel pointers are null.
    EXPECT_EQ(buffer.getChannel(0), nullptr);
    buffer.setNumSamples(64);
    fillChannels(buffer, 100.0f);
    buffer.setNumSamples(32);
    // This sample held 205 before the resize. Shrinking must clear the samples as well, not just
    // lower the count.
    EXPECT_EQ(buffer.getChannel(1)[5], 0.0f);

    // A host may prepare with a block size of 0: the buffer keeps one writable sample.
    EXPECT_NO_THROW(buffer.setNumSamples(0));
    EXPECT_EQ(buffer.getNumSamples(), 0u);
    // The stride stays above 0 so that the channels do not fall on the same address.
    EXPECT_GT(buffer.getStride(), 0u);
    for (unsigned c = 0; c < 2; ++c)
    {
        ASSERT_NE(buffer.getChannel(c), nullptr);
        buffer.getChannel(c)[0] = 1.0f;
    }
    EXPECT_EQ(buffer.getChannel(1) - buffer.getChannel(0), static_cast<std::ptrdiff_t>(buffer.getStride()));
}

TEST_F(QVNAudioBufferTest, CopyFromMatchesChannelCounts)
{
    struct Case
    {
        unsigned sourceChannels, destinationChannels;
        std::vector<int> expectedSourceOf; // source channel copied into each destination, -1 untouched
    };
    // A single source channel spreads to both destinations. Otherwise channels pair up by index:
    // surplus source channels are dropped and surplus destination channels keep their contents.
    const Case cases[] = {
        { 2, 2, { 0, 1 } },
        { 1, 2, { 0, 0 } },
        { 3, 2, { 0, 1 } },
        { 2, 3, { 0, 1, -1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.sourceChannels << " into " << c.destinationChannels);
        QVNAudioBuffer<float> source(c.sourceChannels);
        source.setNumSamples(20);
        fillChannels(source, 100.0f);
        QVNAudioBuffer<float> destination(c.destinationChannels);
        destination.setNumSamples(20);
        for (unsigned ch = 0; ch < c.destinationChannels; ++ch)
            for (unsigned i = 0; i < 20; ++i)
                destination.getChannel(ch)[i] = -1.0f;

        // Only 16 of the 20 samples are requested, so the last four must still be -1, even in
        // channels that were copied.
        destination.copyFrom(source, 16);
        for (unsigned ch = 0; ch < c.destinationChannels; ++ch)
            for (unsigned i = 0; i < 20; ++i)
            {
                const int from = c.expectedSourceOf[ch];
                const float expected = from >= 0 && i < 16 ? source.getChannel(from)[i] : -1.0f;
                ASSERT_EQ(destination.getChannel(ch)[i], expected) << "channel " << ch << " sample " << i;
            }
    }
}

TEST_F(QVNAudioBufferTest, CopiesOwnTheirSamplesAndCopiesOfViewsShareThem)
{
    QVNAudioBuffer<float> owner(4);
    owner.setNumSamples(10);
    fillChannels(owner, 100.0f);

    // The end index is exclusive: channels 1 and 2 of the owner become 0 and 1 of the view.
    const QVNAudioBuffer<float> view(owner, 1, 3);
    EXPECT_TRUE(view.isView());
    EXPECT_EQ(view.getNumChannels(), 2u);
    EXPECT_EQ(view.getStride(), owner.getStride());
    EXPECT_EQ(view.getChannel(0), owner.getChannel(1));
    EXPECT_EQ(view.getChannel(1), owner.getChannel(2));

    QVNAudioBuffer<float> assignedView(1);
    // Assigning from a view takes over its pointers and channel count, so the one-channel target
    // ends up with two channels inside the owner's storage.
    assignedView = view;
    EXPECT_EQ(assignedView.getNumChannels(), 2u);
    EXPECT_EQ(assignedView.getChannel(1), owner.getChannel(2));

    QVNAudioBuffer<float> assigned(1);
    assigned = owner;
    const QVNAudioBuffer<float> copied(owner);
    for (const QVNAudioBuffer<float>* copy : { static_cast<const QVNAudioBuffer<float>*>(&assigned), &copied })
    {
        ASSERT_EQ(copy->getNumChannels(), 4u);
        EXPECT_EQ(copy->getNumSamples(), 10u);
        for (unsigned c = 0; c < 4; ++c)
        {
            EXPECT_NE(copy->getChannel(c), owner.getChannel(c));
            // A copy's channels must be laid out from its own start, not left pointing into the
            // owner.
            EXPECT_EQ(copy->getChannel(c) - copy->getChannel(0), static_cast<std::ptrdiff_t>(c * copy->getStride()));
            for (unsigned i = 0; i < 10; ++i)
                ASSERT_EQ(copy->getChannel(c)[i], owner.getChannel(c)[i]);
        }
    }
    // This sample was 400 in both buffers; writing to the owner must not reach the copy.
    owner.getChannel(3)[0] = -5.0f;
    EXPECT_NE(assigned.getChannel(3)[0], -5.0f);

    // Assigning a view to itself must keep its channels instead of clearing them before they are
    // read.
    assignedView = assignedView;
    EXPECT_EQ(assignedView.getChannel(0), owner.getChannel(1));
}

// Segment views and host-channel buffers: channels pointed elsewhere, no storage of their own.
TEST_F(QVNAudioBufferTest, StoragelessBuffersPointTheirChannelsElsewhere)
{
    QVNAudioBuffer<double> work(2);
    work.setNumSamples(64);
    QVNAudioBuffer<double> segment(2);
    for (unsigned c = 0; c < 2; ++c)
        segment.pointChannelAt(c, work.getChannel(c) + 10);
    segment.setViewNumSamples(20);
    EXPECT_TRUE(segment.isView());
    EXPECT_EQ(segment.getNumSamples(), 20u);
    segment.getChannel(1)[0] = 3.0;
    EXPECT_EQ(work.getChannel(1)[10], 3.0);
    // The channel count is fixed at construction, so index 2 of a two-channel buffer is refused
    // with an exception.
    EXPECT_THROW(segment.pointChannelAt(2, work.getChannel(0)), std::out_of_range);
}

} // namespace
