/*
 * Repeats a call at a fixed period through one of two interchangeable sources. start drops the old
 * source, tries a timerfd on Linux and falls back to a juce::Timer; destroying the source ends the
 * calls, so stop is a plain reset. The function is shared between the tick, its source and a call
 * in progress.
 */
#include "ui/editor/TKQPeriodicTick.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <utility>

#if JUCE_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

class TKQPeriodicTick::Source
{
public:
    virtual ~Source() = default;
};

namespace
{
using TickFunction = std::shared_ptr<const std::function<void()>>;

class TimerSource final : public TKQPeriodicTick::Source, private juce::Timer
{
public:
    TimerSource(TickFunction function, int periodMs) : onTick(std::move(function)) { startTimer(periodMs); }
    ~TimerSource() override { stopTimer(); }

private:
    void timerCallback() override
    {
        // The function may stop or restart its tick, which destroys this source; the local
        // reference keeps it alive until it returns, and no member may be touched afterwards.
        const TickFunction call = onTick;
        (*call)();
    }

    TickFunction onTick;
};

#if JUCE_LINUX
// Kept by the registered callback for as long as it runs: JUCE collects the callbacks of every ready
// descriptor before calling any, so one called earlier in the same pass may destroy this source first.
struct TimerFd
{
    int fd;
    TickFunction onTick;
};

class TimerFdSource final : public TKQPeriodicTick::Source
{
public:
    static std::unique_ptr<TimerFdSource> create(TickFunction onTick, int periodMs)
    {
        const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd < 0)
            return nullptr;
        itimerspec period {};
        // The nanosecond field must stay below one second, so 1500 ms is split into 1 s and
        // 500000000 ns.
        period.it_interval.tv_sec = periodMs / 1000;
        period.it_interval.tv_nsec = static_cast<long>(periodMs % 1000) * 1000000L;
        // A zero first expiry would leave the timer disarmed.
        period.it_value = period.it_interval;
        if (timerfd_settime(fd, 0, &period, nullptr) != 0)
        {
            ::close(fd);
            return nullptr;
        }
        return std::unique_ptr<TimerFdSource>(new TimerFdSource(fd, std::move(onTick)));
    }

    ~TimerFdSource() override
    {
        // Unregister before closing, because the system may hand a closed descriptor's number to
        // another file.
        juce::LinuxEventLoop::unregisterFdCallback(timer->fd);
        ::close(timer->fd);
    }

private:
    TimerFdSource(int fd, TickFunction onTick) : timer(std::make_shared<TimerFd>(TimerFd { fd, std::move(onTick) }))
    {
        // Holding only a weak pointer lets a late callback see that the source is gone and leave
        // the closed descriptor alone.
        juce::LinuxEventLoop::registerFdCallback(fd, [weak = std::weak_ptr<TimerFd>(timer)](int) {
            const std::shared_ptr<TimerFd> alive = weak.lock();
            if (alive == nullptr)
                return;
            // Reading empties the count of periods that passed, so the descriptor stops being ready.
            uint64_t periodsPassed = 0;
            if (::read(alive->fd, &periodsPassed, sizeof periodsPassed) != sizeof periodsPassed)
                return;
            const TickFunction call = alive->onTick;
            (*call)();
        });
    }

    std::shared_ptr<TimerFd> timer;
};
#endif
} // namespace

TKQPeriodicTick::TKQPeriodicTick(std::function<void()> function)
    : onTick(std::make_shared<const std::function<void()>>(std::move(function)))
{
}

TKQPeriodicTick::~TKQPeriodicTick() = default;

void TKQPeriodicTick::start(int periodMs)
{
    // Dropped first, so two sources never run together and a period of zero or less leaves the
    // tick stopped.
    source.reset();
    if (periodMs <= 0)
        return;
#if JUCE_LINUX
    source = TimerFdSource::create(onTick, periodMs);
    if (source != nullptr)
        return;
#endif
    source = std::make_unique<TimerSource>(onTick, periodMs);
}

void TKQPeriodicTick::stop() { source.reset(); }
