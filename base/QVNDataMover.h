#pragma once

#include <atomic>
#include <cstdint>

// Lock-free triple buffer: one producer thread hands values of T to one consumer thread, neither
// ever waits, and the consumer always gets the newest complete value. The producer fills its own
// slot, the consumer reads its own, and they trade through the third. The shared slot's index and
// the "not yet taken" bit travel in one atomic, so the consumer can never take a slot twice or
// trade its newer value back for an older one.
template <typename T>
class QVNDataMover
{
public:
    // With a working value, the default value is published at once, so acquire never yields null.
    explicit QVNDataMover(bool publishWorkingValue = false)
    {
        if (publishWorkingValue)
            publish();
    }

    QVNDataMover(const QVNDataMover&) = delete;
    QVNDataMover& operator=(const QVNDataMover&) = delete;

    // Producer: the slot to fill in place before handOver.
    T& writeSlot() noexcept { return slots[writeIndex]; }

    // Producer: copies the working value into the write slot and hands it over.
    void publish()
    {
        slots[writeIndex] = data;
        handOver();
    }

    // Producer: publishes the write slot as the newest value and takes the shared slot back.
    void handOver() noexcept
    {
        const uint8_t previous = shared.exchange(static_cast<uint8_t>(writeIndex | freshBit), std::memory_order_acq_rel);
        writeIndex = previous & indexMask;
    }

    // Consumer: the newest value, the one taken before when nothing new came, or null when
    // nothing was ever published.
    const T* acquire() noexcept
    {
        if ((shared.load(std::memory_order_acquire) & freshBit) != 0)
        {
            // Only the consumer clears the bit, so the exchange still takes a fresh slot.
            const uint8_t previous = shared.exchange(readIndex, std::memory_order_acq_rel);
            readIndex = previous & indexMask;
            latest = &slots[readIndex];
        }
        return latest;
    }

    // Consumer: the newest value if one was handed over since the last take, otherwise null. The
    // slot stays the consumer's own until its next take, so it may swap the value out; the producer
    // overwrites what it left there once the slot comes back round.
    T* takeFresh() noexcept
    {
        if ((shared.load(std::memory_order_acquire) & freshBit) == 0)
            return nullptr;
        acquire();
        return &slots[readIndex];
    }

    // The producer's working value, for movers whose producer edits a copy and publishes it.
    T data {};

private:
    static constexpr uint8_t indexMask = 0x3;
    static constexpr uint8_t freshBit = 0x4;

    T slots[3] {};
    uint8_t readIndex = 2;
    uint8_t writeIndex = 0;
    std::atomic<uint8_t> shared { 1 };
    const T* latest = nullptr;
};
