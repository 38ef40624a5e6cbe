#include "plugin/TKQLockFreeAsyncUpdateQueue.h"

#include "base/MessageLoopPoll.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
class TKQLockFreeAsyncUpdateQueueTest : public ::testing::Test
{
protected:
    // Waits until the work thread has triggered the update, however late it gets to run: a hang
    // is caught by the test's timeout, not by a deadline that a slow machine could miss.
    static void waitForTrigger(const juce::AsyncUpdater& updater)
    {
        while (!updater.isUpdatePending())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    juce::ScopedJuceInitialiser_GUI messageThread; // this test thread is the message thread
};

class CountingQueue : public juce::TKQLockFreeAsyncUpdateQueue
{
public:
    void handleAsyncUpdate() override
    {
        ++updates;
        TKQLockFreeAsyncUpdateQueue::handleAsyncUpdate();
    }
    int updates = 0;
    std::vector<int> ran;
};

TEST_F(TKQLockFreeAsyncUpdateQueueTest, BurstFromTheAudioThreadCostsOneUpdate)
{
    CountingQueue queue;
    auto pushFromAudioThread = [&](std::vector<int> values) {
        std::thread audio([&] {
            for (int v : values)
                queue.push([v](juce::TKQLockFreeAsyncUpdateQueue* q) { static_cast<CountingQueue*>(q)->ran.push_back(v); });
        });
        audio.join();
    };

    pushFromAudioThread({ 1, 2 });
    waitForTrigger(queue);
    queue.handleUpdateNowIfNeeded();
    EXPECT_EQ(queue.updates, 1);
    EXPECT_EQ(queue.ran, (std::vector<int> { 1, 2 }));

    // Draining re-arms the trigger.
    pushFromAudioThread({ 3 });
    waitForTrigger(queue);
    queue.handleUpdateNowIfNeeded();
    EXPECT_EQ(queue.updates, 2);
    EXPECT_EQ(queue.ran, (std::vector<int> { 1, 2, 3 }));
}

TEST_F(TKQLockFreeAsyncUpdateQueueTest, FullRingStillDeliversWhatIsQueued)
{
    CountingQueue queue;
    std::thread audio([&] {
        for (int v = 0; v < 150; ++v)
            queue.push([v](juce::TKQLockFreeAsyncUpdateQueue* q) { static_cast<CountingQueue*>(q)->ran.push_back(v); });
    });
    audio.join();
    waitForTrigger(queue);
    queue.handleUpdateNowIfNeeded();
    ASSERT_EQ(queue.ran.size(), 99u);
    EXPECT_EQ(queue.ran.back(), 98);
}

// The audio thread pushes each notice as soon as the previous one ran, so pushes meet drains that
// are still under way; every notice must still arrive (a thread-sanitizer build checks the hand-over).
TEST_F(TKQLockFreeAsyncUpdateQueueTest, PushesWhileTheMessageThreadDrainsAreAllDelivered)
{
    constexpr int notices = 2000;
    CountingQueue queue;
    std::atomic<int> delivered { 0 };
    std::thread audio([&] {
        for (int i = 0; i < notices; ++i)
        {
            queue.push([&](juce::TKQLockFreeAsyncUpdateQueue*) { delivered.fetch_add(1); });
            while (delivered.load() == i)
                std::this_thread::yield();
        }
    });
    while (delivered.load() < notices)
    {
        waitForTrigger(queue);
        queue.handleUpdateNowIfNeeded();
    }
    audio.join();
    EXPECT_EQ(delivered.load(), notices);
}

// A queue destroyed while its trigger is on the way drops what it held: the messages dispatched after it
// is gone run none of its functions (and reach no freed queue).
TEST_F(TKQLockFreeAsyncUpdateQueueTest, DestroyedWhileATriggerIsOnItsWay)
{
    int ran = 0;
    for (int i = 0; i < 50; ++i)
    {
        auto queue = std::make_unique<CountingQueue>();
        queue->push([&ran](juce::TKQLockFreeAsyncUpdateQueue*) { ++ran; });
        queue.reset(); // waits for the trigger job, stops the thread, cancels the update
    }
    // Every message pending by now (a bound instead of a hang if something kept posting).
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
    EXPECT_EQ(ran, 0);
}
} // namespace
