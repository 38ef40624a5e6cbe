#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace juce
{
// The MIDI-driven parameter changes of one block, in sample-offset order; changes at the same
// offset keep their arrival order. Storage is reserved once, so the audio thread never allocates.
// The block is processed in segments that start at offset 0 and at each offset listed here.
class TKQParameterChangeList
{
public:
    struct Change
    {
        int32_t offset = 0;
        float normalisedValue = 0.0f;
        float plainValue = 0.0f; // the snapped plain value, so that applying the change snaps no more
        int32_t parameterIndex = 0;
    };

    static constexpr int32_t capacity = 1024;

    TKQParameterChangeList() { changes.reserve(capacity); }

    void clear() noexcept { changes.clear(); }

    // Inserts after every change at the same or an earlier offset. When the list is full, the
    // parameter's latest listed change takes the value instead (or, with none listed, it is lost).
    void add(int32_t offset, float normalisedValue, float plainValue, int32_t parameterIndex) noexcept;

    const std::vector<Change>& getChanges() const noexcept { return changes; }
    bool isEmpty() const noexcept { return changes.empty(); }

    // Bit i set when parameter i changes anywhere in the block.
    uint32_t changedParameterMask() const noexcept;

private:
    std::vector<Change> changes;
};
} // namespace juce
