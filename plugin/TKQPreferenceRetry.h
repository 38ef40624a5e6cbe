#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <memory>

// Stores the preference values that met another instance's hold on their file's lock (a second
// instance writing on a slow home). A synchronize never waits for that lock, so while such values
// wait a timer on the message thread tries again, without waiting, and the file holds what the
// editor shows soon after the holder lets go. The editor's close and the end of the last user (the
// plug-in unloading, the Standalone quitting) try every value not yet written once more, waiting for
// a holder at most finalWait.
//
// One object per process while anything uses it: each plug-in instance and each editor's preferences
// hold it, and the last to let go ends it. Message thread, but for shared().
class TKQPreferenceRetry : private juce::Timer
{
public:
    // The process's retry, made when there is none. Any thread.
    static std::shared_ptr<TKQPreferenceRetry> shared();
    // Tries once more, waiting at most finalWait.
    ~TKQPreferenceRetry() override;
    TKQPreferenceRetry(const TKQPreferenceRetry&) = delete;
    TKQPreferenceRetry& operator=(const TKQPreferenceRetry&) = delete;

    // After a synchronize: starts trying again when a file was held by another. Nothing without a
    // user of the retry (a process with no plug-in instance and no editor).
    static void keepTryingWhileHeld();
    // Tries every value not yet written, waiting at most finalWait; the timer goes on for a file that
    // is still held.
    void tryOnceMore();

    static constexpr std::chrono::milliseconds interval { 500 };
    static constexpr std::chrono::milliseconds finalWait { 1000 };

private:
    TKQPreferenceRetry() = default;
    void timerCallback() override;
    void keepTrying(bool held);
};
