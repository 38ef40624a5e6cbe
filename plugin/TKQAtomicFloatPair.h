#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

// Two floats stored as one 64-bit word, so a reader never pairs one value with another's partner.
class TKQAtomicFloatPair
{
public:
    struct Pair
    {
        float first;
        float second;
    };

    TKQAtomicFloatPair(float first, float second) noexcept : bits(pack({ first, second })) {}

    Pair load() const noexcept { return unpack(bits.load()); }
    // A release store: writers only replace the pair (the later one wins), so no exchange is needed.
    void store(Pair pair) noexcept { bits.store(pack(pair), std::memory_order_release); }

private:
    static uint64_t pack(Pair pair) noexcept
    {
        return static_cast<uint64_t>(std::bit_cast<uint32_t>(pair.first))
               | (static_cast<uint64_t>(std::bit_cast<uint32_t>(pair.second)) << 32);
    }

    static Pair unpack(uint64_t packed) noexcept
    {
        return { std::bit_cast<float>(static_cast<uint32_t>(packed)), std::bit_cast<float>(static_cast<uint32_t>(packed >> 32)) };
    }

    std::atomic<uint64_t> bits;
};
