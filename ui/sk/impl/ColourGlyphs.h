#pragma once

#include "ui/sk/SkColor.h"
#include "ui/sk/SkFontTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct hb_face_t;
struct hb_blob_t;

// A layer of a layered colour glyph: another glyph's outline in one colour.
struct ColourLayer
{
    SkGlyphID glyph = 0;
    SkColor colour = SK_ColorBLACK;
    // Drawn in the text's own colour instead.
    bool foreground = false;
};

// A glyph's bitmap as premultiplied B,G,R,A words, top row first. Immutable once made.
struct GlyphImage
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// What a face holds to draw glyphs in colour, read once when the face is made.
class ColourTables
{
public:
    explicit ColourTables(hb_face_t* face);
    ~ColourTables();
    ColourTables(const ColourTables&) = delete;
    ColourTables& operator=(const ColourTables&) = delete;

    // Layered glyphs (COLR version 0) with the colours of the first palette.
    bool hasLayers = false;
    std::vector<SkColor> palette;
    // PNG bitmaps (CBDT or sbix).
    bool hasImages = false;
    // SVG documents, which nothing here draws.
    bool hasSvg = false;
    // Whether the glyph is a paint graph (COLR version 1), which nothing here draws.
    bool hasPaintGraph(SkGlyphID glyph) const;
    // Whether the face draws any glyph in colour.
    bool any() const { return hasLayers || hasImages || paintRecords > 0; }

private:
    hb_blob_t* colr = nullptr;
    size_t paintRecordsAt = 0;
    size_t paintRecords = 0;
};

// The PNG's pixels; null when the bytes are not a PNG that can be read, a chunk before its end claims
// more bytes than follow, or its image is larger than any glyph bitmap (the size and the chunks are
// checked before a pixel is decoded).
std::shared_ptr<const GlyphImage> decodeGlyphPng(const char* bytes, size_t size);

// Decoded bitmaps by glyph: the most recently asked for within a budget of bytes, and which glyphs
// have none. Thread-safe.
class GlyphImageCache
{
public:
    explicit GlyphImageCache(size_t budgetBytes = size_t(8) << 20) : budget(budgetBytes) {}

    // The kept image, else decode()'s, which is kept (a null one as the glyph having none).
    std::shared_ptr<const GlyphImage> find(SkGlyphID glyph, const std::function<std::shared_ptr<const GlyphImage>()>& decode);
    size_t keptBytes() const;

private:
    struct Kept
    {
        std::shared_ptr<const GlyphImage> image;
        std::list<SkGlyphID>::iterator use;
    };
    const size_t budget;
    mutable std::mutex mutex;
    std::unordered_map<SkGlyphID, Kept> kept;
    std::unordered_set<SkGlyphID> withoutImage;
    // Most recent first.
    std::list<SkGlyphID> uses;
    size_t bytes = 0;
};
