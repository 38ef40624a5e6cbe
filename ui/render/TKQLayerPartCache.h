#pragma once

#include "ui/sk/SkTypes.h"
#include "vector/QVNArray.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The pixels one part of a layer showed for a few contents (a control's choices), so that the part
// showing a content again is copied back instead of painted. Only valid while the rest of the layer
// holds: the layer forgets them whenever it paints anything but that part. Render thread.
class TKQLayerPartCache
{
public:
    // Copies content's pixels of area back into the layer (rows of rowBytes); false when they are not kept.
    bool restore(uint64_t content, const SkIRect& area, char* layer, size_t rowBytes) const;
    // Keeps the pixels of area as content's, in place of the oldest kept when all places are taken.
    // Another area than the kept ones' makes them forgotten first.
    void store(uint64_t content, const SkIRect& area, const char* layer, size_t rowBytes);
    // Forgets every content; the memory stays for the next ones.
    void forget();

private:
    struct Entry
    {
        bool valid = false;
        uint64_t content = 0;
        QVNArray<char> pixels;
    };

    std::array<Entry, 8> entries;
    SkIRect keptArea;
    size_t next = 0;
};
