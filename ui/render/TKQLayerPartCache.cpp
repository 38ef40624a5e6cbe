/*
 * Copies a rectangle of a layer into one of eight places and back again, keyed by a content
 * number. All kept entries share one area, and storing for another area drops them. Neither copy
 * checks bounds, so the area must lie inside the layer.
 */
#include "ui/render/TKQLayerPartCache.h"

#include <cstring>

namespace
{
bool sameArea(const SkIRect& a, const SkIRect& b)
{
    return a.fLeft == b.fLeft && a.fTop == b.fTop && a.fRight == b.fRight && a.fBottom == b.fBottom;
}
}

bool TKQLayerPartCache::restore(uint64_t content, const SkIRect& area, char* layer, size_t rowBytes) const
{
    if (!sameArea(area, keptArea))
        return false;
    const size_t bytes = size_t(area.width()) * 4;
    for (const Entry& entry : entries)
    {
        if (!entry.valid || entry.content != content)
            continue;
        // Pixels take 4 bytes and the kept rows are packed without gaps. For an area at left 10,
        // top 5 and width 20 in rows of 400 bytes, the first copy takes 80 bytes to offset 5 x 400
        // + 10 x 4 = 2040.
        for (int32_t y = 0; y < area.height(); ++y)
            std::memcpy(layer + size_t(area.fTop + y) * rowBytes + size_t(area.fLeft) * 4,
                        entry.pixels.data() + size_t(y) * bytes, bytes);
        return true;
    }
    return false;
}

void TKQLayerPartCache::store(uint64_t content, const SkIRect& area, const char* layer, size_t rowBytes)
{
    if (!sameArea(area, keptArea))
    {
        forget();
        keptArea = area;
    }
    // Places are taken in a ring, so the ninth store in the same area replaces the first.
    Entry& entry = entries[next];
    next = (next + 1) % entries.size();
    const size_t bytes = size_t(area.width()) * 4;
    // Allocated once per place and size: the same area keeps reusing it.
    if (entry.pixels.size() != bytes * size_t(area.height()))
        entry.pixels.allocateArray(static_cast<unsigned int>(bytes * size_t(area.height())));
    for (int32_t y = 0; y < area.height(); ++y)
        std::memcpy(entry.pixels.data() + size_t(y) * bytes,
                    layer + size_t(area.fTop + y) * rowBytes + size_t(area.fLeft) * 4, bytes);
    entry.content = content;
    entry.valid = true;
}

void TKQLayerPartCache::forget()
{
    for (Entry& entry : entries)
        entry.valid = false;
    next = 0;
}
