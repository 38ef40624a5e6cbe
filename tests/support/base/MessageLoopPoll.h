#pragma once

#include <juce_events/juce_events.h>

#include <chrono>

namespace juce
{
// JUCE's own step of its message loop (the loops that run it are left out of this build).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

// Runs the message loop until the condition holds, for at most the limit; whether it held. The default
// limit is generous: software OpenGL on a loaded machine can take seconds for what takes milliseconds when
// idle, and the loop returns as soon as the condition holds.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}
