#pragma once

#include "base/TKQSignals.h"

#include <juce_events/juce_events.h>

namespace juce
{
// Emits a signal on the message thread: at once when called there (or when no message thread
// exists), otherwise through JUCE's asynchronous update. Signals and their slots belong to the
// message thread, while a host may restore a state on a thread of its own.
class TKQMessageThreadEmitter : private AsyncUpdater
{
public:
    explicit TKQMessageThreadEmitter(TKQSignals::Signal<void()>& signalToEmit) : signal(signalToEmit) {}
    ~TKQMessageThreadEmitter() override { cancelPendingUpdate(); }

    // Message thread: emits now when an emission is waiting for the message loop.
    using AsyncUpdater::handleUpdateNowIfNeeded;
    using AsyncUpdater::isUpdatePending;

    // Any thread.
    void emit()
    {
        if (MessageManager::getInstanceWithoutCreating() == nullptr || MessageManager::existsAndIsCurrentThread())
            signal.emit();
        else
            triggerAsyncUpdate();
    }

private:
    void handleAsyncUpdate() override { signal.emit(); }

    TKQSignals::Signal<void()>& signal;
};
} // namespace juce
