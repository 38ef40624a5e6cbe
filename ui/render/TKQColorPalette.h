#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

// Colour ids sorted ascending with an ARGB colour each. The set of ids is fixed at construction; each
// colour is a 32-bit atomic that writers may replace in place while readers look it up (any thread,
// no lock, no allocation).
class TKQColorPalette
{
public:
    using Entry = std::pair<int32_t, uint32_t>;

    TKQColorPalette() = default;
    // A duplicated id keeps both copies in the id list; the colour given last lands in the first copy,
    // which is the one every look-up finds.
    explicit TKQColorPalette(const std::vector<Entry>& entries);
    TKQColorPalette(const TKQColorPalette& other);
    TKQColorPalette& operator=(const TKQColorPalette& other);

    // (id, colour) pairs in ascending id order.
    std::vector<Entry> getEntries() const;
    // The colour of id, when the palette has it.
    bool find(int32_t id, uint32_t& colour) const;
    // Replaces the colour of an id the palette has; false (nothing stored) for an unknown id.
    bool store(int32_t id, uint32_t colour);

private:
    // Index of id, or -1.
    long indexOf(int32_t id) const;

    std::vector<int32_t> ids;
    std::vector<std::atomic<uint32_t>> colours;
};
