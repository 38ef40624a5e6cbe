/*
 * Queues functions and requests one message-thread update for those pushed before it runs.
 */
#include "plugin/TKQLockFreeAsyncUpdateQueue.h"

namespace juce
{
TKQLockFreeAsyncUpdateQueue::~TKQLockFreeAsyncUpdateQueue()
{
    cancelPendingUpdate();
    workThread.waitUntilIdle();
}

void TKQLockFreeAsyncUpdateQueue::push(Function function)
{
    if (ring.accepts())
        ring.push(std::move(function));

    if (triggerPending.exchange(true))
        return;

    workThread.post([this] { triggerAsyncUpdate(); });
}

void TKQLockFreeAsyncUpdateQueue::handleAsyncUpdate()
{
    // Cleared before draining, so that a push during the drain requests another update instead of
    // being stranded in the ring.
    triggerPending.exchange(false);
    ring.drain(this);
}
} // namespace juce
