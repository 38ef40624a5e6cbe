#pragma once

#include <functional>
#include <memory>

// A call on the message thread every period until stopped or destroyed. Message thread only; the call
// must not destroy its tick.
//
// On Linux the period comes from a timerfd watched by JUCE's event loop (or by the host's run loop, which
// JUCE's plug-in wrappers hand their descriptors to), so a period wakes the message thread once. A
// juce::Timer event instead passes through JUCE's timer thread: its timed wait, a message posted to the
// message thread, the hand-back it waits for, several context switches each, which an idle window would
// pay at every tick. Periods missed while the message thread was busy are called once, as a
// juce::Timer's are. Elsewhere, and where no timerfd can be had, it is a juce::Timer.
class TKQPeriodicTick
{
public:
    explicit TKQPeriodicTick(std::function<void()> onTick);
    ~TKQPeriodicTick();

    TKQPeriodicTick(const TKQPeriodicTick&) = delete;
    TKQPeriodicTick& operator=(const TKQPeriodicTick&) = delete;

    // The first call comes one period from now; a running tick starts over with the new period.
    void start(int periodMs);
    void stop();
    bool isRunning() const noexcept { return source != nullptr; }

    class Source;

private:
    std::shared_ptr<const std::function<void()>> onTick;
    std::unique_ptr<Source> source;
};
