#include "ui/editor/TKQPeriodicTick.h"

#include "e2e/MessageLoopPoll.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

bool processHasThreadNamed(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string threadName;
        std::getline(comm, threadName);
        if (threadName == name)
            return true;
    }
    return false;
}

TEST(PeriodicTick, TicksComeOnTheMessageThreadNoSoonerThanTheirPeriods)
{
    juce::ScopedJuceInitialiser_GUI gui;
    int ticks = 0;
    bool allOnMessageThread = true;
    Clock::time_point fifthTick;
    TKQPeriodicTick tick([&] {
        allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        if (++ticks == 5)
            fifthTick = Clock::now();
    });
    const auto started = Clock::now();
    tick.start(16);
    EXPECT_TRUE(tick.isRunning());
    ASSERT_TRUE(waitUntil([&] { return ticks >= 5; })) << "the ticks stopped after " << ticks;
    EXPECT_TRUE(allOnMessageThread);
    EXPECT_GE(fifthTick - started, std::chrono::milliseconds(5 * 16));
}

TEST(PeriodicTick, StopEndsTheTicksAndStartBeginsThemAgain)
{
    juce::ScopedJuceInitialiser_GUI gui;
    int ticksOfA = 0;
    int ticksOfB = 0;
    TKQPeriodicTick a([&] { ++ticksOfA; });
    TKQPeriodicTick b([&] { ++ticksOfB; });
    a.start(16);
    ASSERT_TRUE(waitUntil([&] { return ticksOfA >= 2; }));

    a.stop();
    EXPECT_FALSE(a.isRunning());
    const int ticksAtStop = ticksOfA;
    b.start(16);
    ASSERT_TRUE(waitUntil([&] { return ticksOfB >= 4; }));
    EXPECT_EQ(ticksOfA, ticksAtStop) << "a stopped tick went on";

    a.start(16);
    ASSERT_TRUE(waitUntil([&] { return ticksOfA >= ticksAtStop + 2; })) << "a restarted tick stayed silent";
    a.start(0);
    EXPECT_FALSE(a.isRunning()) << "a period of 0 stops the tick, as a juce::Timer's";
}

// JUCE calls the callbacks of every descriptor that was ready at once, in one pass: a callback earlier in
// the pass (a window closed by an X event, say) may destroy the tick whose period has also passed, and
// whatever opens a descriptor next gets the tick's number back.
TEST(PeriodicTick, ATickDestroyedEarlierInTheSameDispatchIsNotCalled)
{
    juce::ScopedJuceInitialiser_GUI gui;
    int pipeEnds[2] = { -1, -1 };
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Created after the pipe, the tick's descriptor gets a higher number and is called after it.
    int ticks = 0;
    int reopened = -1;
    auto tick = std::make_unique<TKQPeriodicTick>([&] { ++ticks; });
    juce::LinuxEventLoop::registerFdCallback(pipeEnds[0], [&](int fd) {
        char byte = 0;
        EXPECT_EQ(read(fd, &byte, 1), 1);
        tick.reset();
        // Readable at once, under the number the tick's descriptor had.
        reopened = eventfd(1, EFD_NONBLOCK);
    });
    tick->start(1);
    // A 1 ms period has passed in 5 ms whatever the load: the tick is ready when the pipe is.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(write(pipeEnds[1], "x", 1), 1);
    ASSERT_TRUE(waitUntil([&] { return tick == nullptr; }));
    juce::LinuxEventLoop::unregisterFdCallback(pipeEnds[0]);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    close(reopened);
    EXPECT_EQ(ticks, 0);
}

// The tick wakes the message thread directly: an idle window that ticks every 16 ms would otherwise keep
// JUCE's timer thread and the message thread passing messages back and forth at every tick. Checked in a
// process of its own, where no juce::Timer has started JUCE's timer thread.
TEST(PeriodicTick, TicksWithoutJucesTimerThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            juce::ScopedJuceInitialiser_GUI gui;
            int ticks = 0;
            TKQPeriodicTick tick([&] { ++ticks; });
            tick.start(16);
            if (!waitUntil([&] { return ticks >= 3; }))
                std::_Exit(2);
            std::_Exit(processHasThreadNamed("JUCE Timer") ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
