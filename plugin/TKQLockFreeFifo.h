#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace juce
{
// Single-producer single-consumer ring of functions that the consumer runs with its own context.
// Push, drain and discard never lock and never allocate: the slots are made once, a push moves a
// function into place, and a slot's previous function is destroyed by the producer that reuses it.
// The processor keeps its rings as TKQAudioProcessor::LockFreeFifo<T>.
template <typename T>
class TKQLockFreeFifo
{
public:
    using Function = std::function<void(T*)>;

    // With acceptsOnlyWhenAttached, producers post only while a consumer drains the ring.
    explicit TKQLockFreeFifo(bool acceptsOnlyWhenAttachedToUse)
        : slots(static_cast<size_t>(capacity)), acceptsOnlyWhenAttached(acceptsOnlyWhenAttachedToUse)
    {
    }

    TKQLockFreeFifo(const TKQLockFreeFifo&) = delete;
    TKQLockFreeFifo& operator=(const TKQLockFreeFifo&) = delete;

    // Producer: whether a function posted now may be pushed (otherwise it is dropped).
    bool accepts() const noexcept
    {
        return !acceptsOnlyWhenAttached || consumerAttached.load(std::memory_order_acquire);
    }

    // Producer: stores the function; false when the ring is full (the function is dropped).
    bool push(Function function)
    {
        const int32_t write = writeIndex.load(std::memory_order_relaxed);
        const int32_t next = write + 1 == capacity ? 0 : write + 1;
        if (next == readIndex.load(std::memory_order_acquire))
            return false;
        slots[static_cast<size_t>(write)] = std::move(function);
        writeIndex.store(next, std::memory_order_release);
        return true;
    }

    // Consumer: runs every pending function with the context, oldest first.
    void drain(T* context)
    {
        if (acceptsOnlyWhenAttached && !consumerAttached.load(std::memory_order_relaxed))
            consumerAttached.store(true, std::memory_order_release);

        int32_t read = readIndex.load(std::memory_order_relaxed);
        while (read != writeIndex.load(std::memory_order_acquire))
        {
            // The function stays in its slot: the consumer frees nothing.
            if (auto& function = slots[static_cast<size_t>(read)])
                function(context);
            read = read + 1 == capacity ? 0 : read + 1;
            readIndex.store(read, std::memory_order_release);
        }
    }

    // Consumer: skips every pending function without running it.
    void discardAll() noexcept
    {
        readIndex.store(writeIndex.load(std::memory_order_acquire), std::memory_order_release);
    }

    // Consumer going away: producers drop their functions from now on.
    void detach() noexcept { consumerAttached.store(false, std::memory_order_release); }

    // Any thread: whether functions wait to be drained (a snapshot; the answer may change at once).
    bool hasPending() const noexcept
    {
        return readIndex.load(std::memory_order_acquire) != writeIndex.load(std::memory_order_acquire);
    }

    bool isAttached() const noexcept { return consumerAttached.load(std::memory_order_acquire); }

    static constexpr int32_t capacity = 100;

private:
    std::atomic<int32_t> readIndex { 0 };
    std::atomic<int32_t> writeIndex { 0 };
    std::vector<Function> slots;
    const bool acceptsOnlyWhenAttached;
    std::atomic<bool> consumerAttached { false };
};
} // namespace juce
