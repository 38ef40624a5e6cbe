#pragma once

#include "plugin/QVNSingleFunctionWorkThread.h"
#include "plugin/TKQLockFreeFifo.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace juce
{
// Functions from the audio thread to the message thread. The audio thread never enters JUCE's
// message queue: the first push after a drain hands triggerAsyncUpdate to a work thread, taking
// that thread's mutex once per update. The processor keeps it as
// TKQAudioProcessor::LockFreeAsyncUpdateQueue.
class TKQLockFreeAsyncUpdateQueue : public AsyncUpdater
{
public:
    using Function = TKQLockFreeFifo<TKQLockFreeAsyncUpdateQueue>::Function;

    TKQLockFreeAsyncUpdateQueue() = default;
    // Message thread. Waits for a trigger still in the work thread, then stops that thread.
    ~TKQLockFreeAsyncUpdateQueue() override;

    // Audio thread. A full ring drops the function; the update is triggered all the same, so the
    // message thread drains what is queued.
    void push(Function function);

    // Message thread.
    void handleAsyncUpdate() override;

private:
    TKQLockFreeFifo<TKQLockFreeAsyncUpdateQueue> ring { false };
    QVNSingleFunctionWorkThread workThread;
    std::atomic<bool> triggerPending { false };
};
} // namespace juce
