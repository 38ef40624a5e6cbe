/*
 * Keeps the ids in a sorted vector and the colours in a parallel vector of atomics, so that a
 * look-up is a binary search followed by one relaxed load. Colours do not depend on one another,
 * so relaxed order is enough, but a reader may see some new and some old colours while several are
 * being replaced.
 */
#include "ui/render/TKQColorPalette.h"

#include <algorithm>

TKQColorPalette::TKQColorPalette(const std::vector<Entry>& entries) : colours(entries.size())
{
    ids.reserve(entries.size());
    for (const Entry& e : entries)
        ids.push_back(e.first);
    // The ids must be sorted before indexOf can place the colours.
    std::sort(ids.begin(), ids.end());
    for (const Entry& e : entries)
        colours[size_t(indexOf(e.first))].store(e.second, std::memory_order_relaxed);
}

TKQColorPalette::TKQColorPalette(const TKQColorPalette& other) : ids(other.ids), colours(other.ids.size())
{
    for (size_t i = 0; i < ids.size(); ++i)
        colours[i].store(other.colours[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
}

TKQColorPalette& TKQColorPalette::operator=(const TKQColorPalette& other)
{
    if (this != &other)
    {
        ids = other.ids;
        // Atomics cannot be copied, so a new vector is built and filled one by one. Assignment
        // replaces the storage itself, unlike store, so no other thread may use the palette
        // meanwhile.
        colours = std::vector<std::atomic<uint32_t>>(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            colours[i].store(other.colours[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    return *this;
}

std::vector<TKQColorPalette::Entry> TKQColorPalette::getEntries() const
{
    std::vector<Entry> entries;
    entries.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        entries.emplace_back(ids[i], colours[i].load(std::memory_order_relaxed));
    return entries;
}

long TKQColorPalette::indexOf(int32_t id) const
{
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    return it != ids.end() && *it == id ? long(it - ids.begin()) : -1;
}

bool TKQColorPalette::find(int32_t id, uint32_t& colour) const
{
    const long i = indexOf(id);
    if (i < 0)
        return false;
    colour = colours[size_t(i)].load(std::memory_order_relaxed);
    return true;
}

bool TKQColorPalette::store(int32_t id, uint32_t colour)
{
    const long i = indexOf(id);
    if (i < 0)
        return false;
    colours[size_t(i)].store(colour, std::memory_order_relaxed);
    return true;
}
