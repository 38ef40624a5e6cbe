/*
 * Exercises the path of meter data from a push to the listeners: a push fills an item in the
 * meter's ring, and dispatch later hands the waiting items to the registered callbacks. Data flows
 * once a meter has been registered and the hub unblocked, so the tests follow that order before
 * they push. They pin down delivery order, what is dropped after an overflow, the clamping of
 * blocks to the item size, and the replacement of a store while another thread pushes. Most run on
 * one thread, which makes the expected sequences exact.
 */
#include "dsp/AtomicFIFODataStore.h"
#include "dsp/MeterMessaging.h"
#include "dsp/SharedMeterTypes.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using BlockItem = SharedMeterTypes::QVNAudioBufferMeter<float>;
using PointItem = SharedMeterTypes::DataPoint<float>;

QVNAudioBuffer<float> blockOf(unsigned channels, unsigned n, float firstValue)
{
    QVNAudioBuffer<float> block(channels);
    block.setNumSamples(n);
    // The value encodes its position, so a mixed-up channel or index shows: with firstValue 0,
    // channel 1 sample 7 holds 1007.
    for (unsigned c = 0; c < channels; ++c)
        for (unsigned i = 0; i < n; ++i)
            block.getChannel(c)[i] = firstValue + static_cast<float>(c * 1000 + i);
    return block;
}

// Records the first sample of channel 0 of every block item it is given.
struct BlockRecorder
{
    std::vector<float> firstSamples;
    std::vector<int> counts;
    // The callback captures this, so the recorder must stay alive and in place for as long as a
    // dispatch can call it.
    MeterMessaging::Listener listener()
    {
        return [this](MeterData const& data) {
            // The downcast is unchecked; it holds because this listener is registered for audio
            // buffer meters, not for data points.
            const auto& item = static_cast<const BlockItem&>(data);
            firstSamples.push_back(item.buffer->getChannel(0)[0]);
            counts.push_back(item.numSamples);
        };
    }
};
}

TEST(MeterMessaging, PushesDoNothingUntilAMeterIsRegisteredAndUnblocked)
{
    MeterMessaging hub(3);
    const QVNAudioBuffer<float> block = blockOf(2, 16, 1.0f);
    EXPECT_TRUE(hub.isBlocked());
    EXPECT_FALSE(hub.isActive());
    hub.pushAudioBuffer(1, block, 16);
    hub.pushDataPoint(1.0f);
    EXPECT_FALSE(hub.hasOverflowed());

    BlockRecorder recorder;
    hub.registerAudioBufferMeter(1, recorder.listener(), 2, 16);
    EXPECT_TRUE(hub.isActive());
    hub.pushAudioBuffer(1, block, 16); // still blocked
    hub.dispatch();
    EXPECT_TRUE(recorder.firstSamples.empty());

    hub.setBlocked(false);
    hub.pushAudioBuffer(0, block, 16); // meter 0 has no store
    hub.pushAudioBuffer(1, block, 16);
    hub.pushAudioBuffer(20, block, 16); // beyond the meters of a group
    hub.dispatch();
    // A single 1.0 shows that the push made while blocked was discarded, not kept back until the
    // hub was unblocked.
    EXPECT_EQ(recorder.firstSamples, std::vector<float> { 1.0f });
}

TEST(MeterMessaging, ItemsArriveInPushOrderOnceToEveryListenerInRegistrationOrder)
{
    MeterMessaging hub(3);
    std::vector<std::pair<char, float>> calls;
    for (char name : { 'a', 'b', 'c' })
        hub.registerAudioBufferMeter(
            1,
            [&calls, name](MeterData const& d) {
                calls.emplace_back(name, static_cast<const BlockItem&>(d).buffer->getChannel(0)[0]);
            },
            1, 8);
    hub.setBlocked(false);
    // The block is a temporary that is gone before dispatch, so its samples have to be in the item
    // by the time the push returns.
    hub.pushAudioBuffer(1, blockOf(1, 8, 5.0f), 8);
    hub.pushAudioBuffer(1, blockOf(1, 8, 7.0f), 8);
    hub.dispatch();
    // The second dispatch must add no calls: an item is used up by the first one, after all three
    // listeners have seen it.
    hub.dispatch();
    const std::vector<std::pair<char, float>> expected { { 'a', 5.0f }, { 'b', 5.0f }, { 'c', 5.0f }, { 'a', 7.0f }, { 'b', 7.0f }, { 'c', 7.0f } };
    EXPECT_EQ(calls, expected);
}

TEST(MeterMessaging, AFullRingDropsThePushAndTheNextDispatchDeliversOnlyTheNewest)
{
    MeterMessaging hub(3);
    BlockRecorder recorder;
    hub.registerAudioBufferMeter(1, recorder.listener(), 1, 4);
    hub.setBlocked(false);
    // The counts below depend on this length: a ring of 46 takes 45 waiting items, and the 46th
    // push is refused.
    ASSERT_EQ(hub.getFifoLength(), 46u);
    for (int i = 0; i < 45; ++i)
        hub.pushAudioBuffer(1, blockOf(1, 4, float(i)), 4);
    EXPECT_FALSE(hub.hasOverflowed());
    hub.pushAudioBuffer(1, blockOf(1, 4, 100.0f), 4);
    EXPECT_TRUE(hub.hasOverflowed());

    hub.dispatch();
    // Items 0 to 43 are skipped and 44 is the newest one stored; 100 never entered the ring. The
    // dispatch also clears the overflow flag, so the next two pushes are both delivered.
    EXPECT_EQ(recorder.firstSamples, std::vector<float> { 44.0f });
    EXPECT_FALSE(hub.hasOverflowed());

    hub.pushAudioBuffer(1, blockOf(1, 4, 200.0f), 4);
    hub.pushAudioBuffer(1, blockOf(1, 4, 201.0f), 4);
    hub.dispatch();
    EXPECT_EQ(recorder.firstSamples, (std::vector<float> { 44.0f, 200.0f, 201.0f }));
}

TEST(MeterMessaging, AMonoBlockFillsEveryChannelAndNoPushWritesBeyondTheItemBuffer)
{
    MeterMessaging hub(3);
    std::vector<std::vector<float>> seen;
    // Starts at a value no block can give, so a listener that was never called fails the count
    // check before seen is indexed.
    int count = -1;
    hub.registerAudioBufferMeter(
        0,
        [&](MeterData const& d) {
            const auto& item = static_cast<const BlockItem&>(d);
            count = item.numSamples;
            seen.clear();
            for (unsigned c = 0; c < item.buffer->getNumChannels(); ++c)
                seen.emplace_back(item.buffer->getChannel(c), item.buffer->getChannel(c) + item.numSamples);
        },
        2, 8);
    hub.setBlocked(false);

    hub.pushAudioBuffer(0, blockOf(1, 6, 3.0f), 6);
    hub.dispatch();
    ASSERT_EQ(count, 6);
    EXPECT_EQ(seen[0], (std::vector<float> { 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(seen[1], seen[0]);

    // The items were registered for 8 samples, so a block of 32 must be cut to its first 8 and the
    // count reported as 8, not 32.
    hub.pushAudioBuffer(0, blockOf(2, 32, 0.0f), 32);
    hub.dispatch();
    EXPECT_EQ(count, 8);
    EXPECT_EQ(seen[1][7], 1007.0f);
}

TEST(MeterMessaging, DataPointAndBlockMetersWithTheSameHashStayApart)
{
    MeterMessaging hub(3);
    std::vector<float> points;
    BlockRecorder blocks;
    hub.registerDataPointMeter([&](MeterData const& d) { points.push_back(static_cast<const PointItem&>(d).value); });
    hub.registerAudioBufferMeter(1, blocks.listener(), 1, 4);
    // Confirms that the two keys really collide; the meters then stay apart only if the lookup
    // compares the keys as well as their hashes.
    EXPECT_EQ(MeterMessaging::KeyHash {}({ 0, 1 }), MeterMessaging::KeyHash {}({ 1, 0 }));
    hub.setBlocked(false);
    hub.pushDataPoint(0.25f);
    hub.pushAudioBuffer(1, blockOf(1, 4, 9.0f), 4);
    hub.pushDataPoint(1.0f);
    hub.dispatch();
    EXPECT_EQ(points, (std::vector<float> { 0.25f, 1.0f }));
    EXPECT_EQ(blocks.firstSamples, std::vector<float> { 9.0f });
}

TEST(MeterMessaging, ClearingRegistrationsStopsPushesAndDispatch)
{
    MeterMessaging hub(3);
    BlockRecorder recorder;
    hub.registerAudioBufferMeter(0, recorder.listener(), 1, 4);
    hub.setBlocked(false);
    hub.pushAudioBuffer(0, blockOf(1, 4, 1.0f), 4);
    hub.clearRegistrations();
    EXPECT_FALSE(hub.isActive());
    EXPECT_FALSE(hub.isMeterEnabled({ 0, 0 }));
    // Unblocks once more so that the missing registration, not the blocked state, is what stops
    // the next push. The item pushed before clearing must be lost too.
    hub.setBlocked(false);
    hub.pushAudioBuffer(0, blockOf(1, 4, 2.0f), 4);
    hub.dispatch();
    EXPECT_TRUE(recorder.firstSamples.empty());
}

// The audio thread pushes large blocks while the render thread registers the meter again and
// again, replacing its store each time. The pushes are paced to about 25 per registration, so
// the ring never fills and a push is often under way when a store is replaced. Item buffers get
// mappings of their own, so a store freed under a running push can fault instead of being
// written quietly; a thread-sanitizer build reports the race outright.
TEST(MeterMessaging, RegistrationNeverFreesAStoreAPushIsStillWriting)
{
    // An item buffer of 65536 floats takes 256 KiB, well over this 64 KiB threshold, so freeing it
    // unmaps its pages. The two settings below make the heap give back free memory at its top
    // without keeping a reserve. All three apply to the whole process and stay in force for later
    // tests.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 0);
    mallopt(M_TOP_PAD, 0);
    constexpr unsigned blockLength = 64 * 1024;
    using Clock = std::chrono::steady_clock;
    MeterMessaging hub(3);
    const QVNAudioBuffer<float> block = blockOf(1, blockLength, 0.0f);
    std::atomic<bool> stop { false };
    std::atomic<long> pushes { 0 };
    // Used until the first registration has been timed; after that the pause follows the measured
    // cost.
    std::atomic<long> pauseNs { 100000 };

    std::thread audio([&] {
        while (!stop.load())
        {
            hub.pushAudioBuffer(0, block, blockLength);
            pushes.fetch_add(1);
            const auto resume = Clock::now() + std::chrono::nanoseconds(pauseNs.load());
            // Spins because a sleep could overshoot such short pauses and leave too few pushes to
            // overlap a registration.
            while (Clock::now() < resume)
                ;
        }
    });

    // A plain long is enough: the listener runs inside dispatch, which is called on this same
    // thread.
    long delivered = 0;
    for (int round = 0; round < 80; ++round)
    {
        const auto start = Clock::now();
        hub.registerAudioBufferMeter(
            0, [&](MeterData const&) { ++delivered; }, 1, blockLength);
        // If a registration took 5 ms, the pause becomes 200 microseconds, which spreads about 25
        // pushes over the next one.
        pauseNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count() / 25);
        hub.setBlocked(false);
        const long before = pushes.load();
        // Waits for two pushes because the first one counted may have begun before the hub was
        // unblocked. The second begins after it, so the dispatch has something to deliver.
        while (pushes.load() < before + 2)
            std::this_thread::yield();
        hub.dispatch();
    }
    stop.store(true);
    // The thread uses hub, block and the atomics by reference, so it has to end before they go out
    // of scope.
    audio.join();
    EXPECT_GT(delivered, 0);
}

TEST(MeterMessaging, AvailableCountsAcrossTheWrapOfTheRing)
{
    AtomicFIFODataStore<PointItem> store(46);
    auto push = [&store] { return store.tryPush([](PointItem& item) { item.value = 1.0f; }); };
    // Read index 40, write index 5: 6 items before the wrap, 5 after it.
    for (int i = 0; i < 40; ++i)
    {
        ASSERT_TRUE(push());
        store.pop();
    }
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(push());
    // The plain difference of the indices is 5 - 40 = -35; adding the ring length of 46 gives 11.
    EXPECT_EQ(store.available(), 11u);
    EXPECT_FALSE(store.isEmpty());
}

TEST(MeterMessaging, WithOverflowTenWaitingItemsGiveOnlyTheTenth)
{
    MeterMessaging hub(3);
    BlockRecorder full, other;
    hub.registerAudioBufferMeter(0, full.listener(), 1, 4);
    hub.registerAudioBufferMeter(1, other.listener(), 1, 4);
    hub.setBlocked(false);
    for (int i = 0; i < 46; ++i) // the last push overflows meter 0
        hub.pushAudioBuffer(0, blockOf(1, 4, float(i)), 4);
    hub.dispatch();
    for (int i = 0; i < 10; ++i)
        hub.pushAudioBuffer(1, blockOf(1, 4, float(i)), 4);
    hub.pushAudioBuffer(0, blockOf(1, 4, 300.0f), 4);
    // With 300 already waiting, 400 to 443 fill the 45 usable places and 444 is dropped, which
    // makes 443 the newest stored value.
    for (int i = 0; i < 45; ++i)
        hub.pushAudioBuffer(0, blockOf(1, 4, 400.0f + float(i)), 4);
    ASSERT_TRUE(hub.hasOverflowed());
    hub.dispatch();
    // Meter 1 never overflowed, yet it gets just its last item: an overflow on one meter makes the
    // dispatch skip to the newest item on the others too.
    EXPECT_EQ(other.firstSamples, std::vector<float> { 9.0f });
    EXPECT_EQ(full.firstSamples.back(), 443.0f);
}

TEST(MeterMessaging, ItemsPushedDuringADispatchWaitForTheNextOne)
{
    MeterMessaging hub(3);
    std::vector<float> seen;
    hub.registerDataPointMeter([&](MeterData const& data) {
        const float value = static_cast<const PointItem&>(data).value;
        seen.push_back(value);
        // The limit ends the chain: 1 and 2 push 11 and 12, which push nothing further.
        if (value < 10.0f) // the listener runs on the render thread; the audio thread pushes meanwhile
            hub.pushDataPoint(value + 10.0f);
    });
    hub.setBlocked(false);
    hub.pushDataPoint(1.0f);
    hub.pushDataPoint(2.0f);
    hub.dispatch();
    // Draining until the ring is empty would deliver 11 and 12 here already; a dispatch has to
    // stop at the items that were waiting when it began.
    EXPECT_EQ(seen, (std::vector<float> { 1.0f, 2.0f }));
    hub.dispatch();
    EXPECT_EQ(seen, (std::vector<float> { 1.0f, 2.0f, 11.0f, 12.0f }));
}
