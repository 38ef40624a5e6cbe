/*
 * Repeats the store's synchronize from a timer while another process holds a file. The
 * process-wide slot is only a weak pointer, so the users own the object and the last release runs
 * the destructor with its final attempt. keepTryingWhileHeld starts the timer; after a tick or
 * tryOnceMore, keepTrying starts or stops it by what the store reports.
 */
#include "plugin/TKQPreferenceRetry.h"

#include "plugin/TKQPreferenceStore.h"

#include <mutex>

namespace
{
// A host may make an instance on a thread of its own.
struct Current
{
    std::mutex mutex;
    std::weak_ptr<TKQPreferenceRetry> retry;
};

Current& current()
{
    static Current instance;
    return instance;
}
} // namespace

std::shared_ptr<TKQPreferenceRetry> TKQPreferenceRetry::shared()
{
    Current& process = current();
    const std::lock_guard lock(process.mutex);
    if (auto existing = process.retry.lock())
        return existing;
    // The constructor is private, so make_shared could not reach it.
    std::shared_ptr<TKQPreferenceRetry> made(new TKQPreferenceRetry());
    process.retry = made;
    return made;
}

TKQPreferenceRetry::~TKQPreferenceRetry()
{
    stopTimer();
    TKQPreferenceStore::shared().synchronizeUnwritten(finalWait);
}

void TKQPreferenceRetry::keepTryingWhileHeld()
{
    std::shared_ptr<TKQPreferenceRetry> retry;
    {
        Current& process = current();
        const std::lock_guard lock(process.mutex);
        retry = process.retry.lock();
    }
    // A running timer is left alone, because starting it again would begin its interval anew.
    if (retry != nullptr && !retry->isTimerRunning() && TKQPreferenceStore::shared().hasHeldFiles())
        retry->startTimer(static_cast<int>(interval.count()));
}

void TKQPreferenceRetry::tryOnceMore()
{
    keepTrying(TKQPreferenceStore::shared().synchronizeUnwritten(finalWait));
}

void TKQPreferenceRetry::timerCallback()
{
    keepTrying(TKQPreferenceStore::shared().synchronizeHeldFiles());
}

void TKQPreferenceRetry::keepTrying(bool held)
{
    if (!held)
        stopTimer();
    else if (!isTimerRunning())
        startTimer(static_cast<int>(interval.count()));
}
