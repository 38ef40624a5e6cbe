#include "base/QVNDataMover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace
{
TEST(QVNDataMover, FilledInPlaceYieldsNullUntilTheFirstHandOver)
{
    QVNDataMover<int> mover;
    EXPECT_EQ(mover.acquire(), nullptr);

    mover.writeSlot() = 5;
    mover.handOver();
    const int* first = mover.acquire();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, 5);
    EXPECT_EQ(mover.acquire(), first); // nothing new: the same slot again

    mover.writeSlot() = 6;
    mover.handOver();
    mover.writeSlot() = 7;
    mover.handOver();
    EXPECT_EQ(*mover.acquire(), 7); // only the newest of two publications
    EXPECT_EQ(*mover.acquire(), 7);
}

TEST(QVNDataMover, WorkingValueIsPublishedAtConstruction)
{
    struct Data
    {
        int colour = 42;
    };
    QVNDataMover<Data> mover(true);
    ASSERT_NE(mover.acquire(), nullptr);
    EXPECT_EQ(mover.acquire()->colour, 42);

    mover.data.colour = 3;
    mover.publish();
    EXPECT_EQ(mover.acquire()->colour, 3);
}

// A consumer that swaps values out must take each newest value once: a second take of the same
// slot would swap its own older value back in.
TEST(QVNDataMover, TakeFreshYieldsEachNewestValueOnce)
{
    QVNDataMover<int> mover;
    EXPECT_EQ(mover.takeFresh(), nullptr);

    int consumerValue = 0;
    mover.writeSlot() = 1;
    mover.handOver();
    mover.writeSlot() = 2;
    mover.handOver();
    int* fresh = mover.takeFresh();
    ASSERT_NE(fresh, nullptr);
    std::swap(consumerValue, *fresh);
    EXPECT_EQ(consumerValue, 2);
    EXPECT_EQ(mover.takeFresh(), nullptr); // nothing new: no second swap with the old value

    for (int value = 3; value <= 5; ++value)
    {
        mover.writeSlot() = value;
        mover.handOver();
        fresh = mover.takeFresh();
        ASSERT_NE(fresh, nullptr);
        std::swap(consumerValue, *fresh);
        EXPECT_EQ(consumerValue, value);
        EXPECT_EQ(mover.takeFresh(), nullptr);
    }
}

// The consumer must never go back to an older value than one it already got, and never see a
// value half written.
TEST(QVNDataMover, ConsumerNeverGoesBackInTime)
{
    struct Frame
    {
        uint64_t sequence = 0;
        uint64_t check = 0;
    };
    constexpr uint64_t publications = 1000000;
    QVNDataMover<Frame> mover;
    uint64_t wentBack = 0;
    uint64_t torn = 0;
    uint64_t seen = 0;

    // The consumer runs until it has taken the last publication, so the result never depends on
    // how the two threads happen to be scheduled.
    std::thread consumer([&] {
        uint64_t newest = 0;
        while (newest < publications)
        {
            if (const Frame* frame = mover.acquire())
            {
                wentBack += frame->sequence < newest ? 1 : 0;
                torn += frame->check != ~frame->sequence ? 1 : 0;
                newest = std::max(newest, frame->sequence);
                ++seen;
            }
        }
    });
    for (uint64_t i = 1; i <= publications; ++i)
    {
        mover.writeSlot() = Frame { i, ~i };
        mover.handOver();
    }
    consumer.join();

    EXPECT_EQ(wentBack, 0u);
    EXPECT_EQ(torn, 0u);
    EXPECT_GT(seen, 0u);
    EXPECT_EQ(mover.acquire()->sequence, publications);
}
} // namespace
