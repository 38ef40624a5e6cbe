#include "plugin/TKQLockFreeFifo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
struct Consumer
{
    std::vector<int> received;
};

using Ring = juce::TKQLockFreeFifo<Consumer>;

TEST(TKQLockFreeFifo, HoldsNinetyNineFunctionsAndRunsThemInOrder)
{
    Ring ring(false);
    Consumer consumer;
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 99; ++i)
            EXPECT_TRUE(ring.push([i](Consumer* c) { c->received.push_back(i); })) << i;
        EXPECT_FALSE(ring.push([](Consumer* c) { c->received.push_back(-1); }));

        consumer.received.clear();
        ring.drain(&consumer);
        ASSERT_EQ(consumer.received.size(), 99u);
        for (int i = 0; i < 99; ++i)
            EXPECT_EQ(consumer.received[static_cast<size_t>(i)], i);
    }
}

TEST(TKQLockFreeFifo, EditorRingAcceptsOnlyWhileAConsumerIsAttached)
{
    Ring editorRing(true);
    Ring audioRing(false);
    Consumer consumer;
    EXPECT_FALSE(editorRing.accepts());
    EXPECT_TRUE(audioRing.accepts());

    editorRing.drain(&consumer); // the first drain attaches
    EXPECT_TRUE(editorRing.accepts());
    editorRing.push([](Consumer* c) { c->received.push_back(1); });

    editorRing.detach(); // the editor closes with a notice left in the ring
    EXPECT_FALSE(editorRing.accepts());
    editorRing.discardAll(); // the next editor never runs it
    editorRing.drain(&consumer);
    EXPECT_TRUE(consumer.received.empty());
    EXPECT_TRUE(editorRing.accepts());

    audioRing.drain(&consumer); // the always-accepting ring does not track attachment
    EXPECT_FALSE(audioRing.isAttached());
}

// A producer thread and a consumer thread hammer one ring: every accepted function runs exactly
// once, in push order, and a full ring turns the producer away instead of holding it up.
TEST(TKQLockFreeFifo, ProducerAndConsumerThreadsLoseNothing)
{
    constexpr int attempts = 200000;
    Ring ring(false);
    Consumer consumer;
    std::vector<int> accepted;
    accepted.reserve(attempts);
    std::atomic<bool> producerDone { false };
    std::atomic<bool> consumerMayRun { false };

    std::thread producer([&] {
        // The consumer is held back at first: the producer must finish these pushes on its own.
        for (int i = 0; i < 1000; ++i)
            if (ring.push([i](Consumer* c) { c->received.push_back(i); }))
                accepted.push_back(i);
        consumerMayRun = true;
        for (int i = 1000; i < attempts; ++i)
            if (ring.push([i](Consumer* c) { c->received.push_back(i); }))
                accepted.push_back(i);
        producerDone = true;
    });
    std::thread consumerThread([&] {
        while (!consumerMayRun)
            std::this_thread::yield();
        while (!producerDone)
            ring.drain(&consumer);
        ring.drain(&consumer);
    });
    producer.join();
    consumerThread.join();

    EXPECT_EQ(consumer.received, accepted);
    EXPECT_GE(accepted.size(), 99u);
    EXPECT_EQ(accepted[98], 98);
}
} // namespace
