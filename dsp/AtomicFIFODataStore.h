#pragma once

#include "dsp/DataStore.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Single-producer single-consumer ring of pre-built items: the audio thread fills the item at
// the write index and then publishes it, the render thread reads the item at the read index and
// then releases it. One slot always stays free, so `capacity` slots hold capacity - 1 items.
// Nothing allocates after construction.
template <typename T>
class AtomicFIFODataStore final : public DataStore
{
public:
    // Builds `capacity` items, each from itemArgs.
    template <typename... Args>
    explicit AtomicFIFODataStore(uint32_t capacity_, const Args&... itemArgs) : capacity(capacity_)
    {
        items.reserve(capacity);
        for (uint32_t i = 0; i < capacity; ++i)
            items.emplace_back(itemArgs...);
    }

    bool isEmpty() const override
    {
        return readIndex.load(std::memory_order_relaxed) == writeIndex.load(std::memory_order_acquire);
    }

    T& front() override { return items[readIndex.load(std::memory_order_relaxed)]; }

    void pop() override
    {
        const uint32_t read = readIndex.load(std::memory_order_relaxed);
        readIndex.store(read + 1 == capacity ? 0 : read + 1, std::memory_order_release);
    }

    unsigned available() const override
    {
        const uint32_t read = readIndex.load(std::memory_order_acquire);
        const uint32_t write = writeIndex.load(std::memory_order_acquire);
        if (write == read)
            return 0;
        return write > read ? write - read : write + capacity - read;
    }

    // Producer side: fill(item) completes the free item, which is then published. Returns
    // false, calling nothing, when the ring is full.
    template <typename Fill>
    bool tryPush(Fill&& fill)
    {
        const uint32_t write = writeIndex.load(std::memory_order_relaxed);
        const uint32_t next = write + 1 == capacity ? 0 : write + 1;
        if (next == readIndex.load(std::memory_order_acquire))
            return false;
        fill(items[write]);
        writeIndex.store(next, std::memory_order_release);
        return true;
    }

    uint32_t getCapacity() const { return capacity; }

private:
    uint32_t capacity;
    std::atomic<uint32_t> readIndex { 0 };
    std::atomic<uint32_t> writeIndex { 0 };
    std::vector<T> items;
};
