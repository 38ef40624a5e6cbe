#pragma once

#include "ui/sk/SkColor.h"
#include "ui/sk/SkPath.h"
#include "ui/sk/SkTypeface.h"
#include "ui/sk/impl/ColourGlyphs.h"

#include <hb.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// One font face's data, shared by every instance (clone) of it.
struct FaceData
{
    FaceData(hb_blob_t* blob, unsigned index);
    ~FaceData();
    FaceData(const FaceData&) = delete;
    FaceData& operator=(const FaceData&) = delete;

    hb_face_t* face = nullptr;
    unsigned index = 0;
    int unitsPerEm = 1000;
    std::string familyName;
    ColourTables colour;
};

// How a glyph of a face is drawn.
enum class GlyphLook
{
    outline,       // its outline, filled or stroked with the paint
    layers,        // coloured layers, each an outline of another glyph
    image,         // a bitmap (PNG) in its own colours
    missingGlyph,  // ink it promises but that nothing here can draw: the missing-glyph box
    blank,         // nothing to draw (a space)
};

// What a typeface is made of: the shared face, one hb_font at a position on the axes (scale =
// units per em, so every HarfBuzz number is in font units), and the glyph caches of that instance.
// Every method may be called from any thread.
struct SkTypeface::Engine
{
    explicit Engine(std::shared_ptr<const FaceData> faceData);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    struct Glyph
    {
        // In font units, y down.
        SkPath outline;
        GlyphLook look = GlyphLook::blank;
    };
    // The glyph's outline and how it is drawn; cached.
    const Glyph& glyph(SkGlyphID glyph) const;
    const SkPath& outline(SkGlyphID glyph) const { return this->glyph(glyph).outline; }
    // The glyph's colour layers, bottom first; empty when it has none.
    std::vector<ColourLayer> layers(SkGlyphID glyph) const;
    // The glyph's bitmap decoded; null when it has none or it cannot be read.
    std::shared_ptr<const GlyphImage> image(SkGlyphID glyph) const;
    // The missing-glyph box over the glyph's advance, in font units, y down.
    SkPath missingGlyphBox(SkGlyphID glyph) const;

    std::shared_ptr<const FaceData> faceData;
    hb_font_t* font = nullptr;

private:
    mutable std::mutex glyphMutex;
    mutable std::unordered_map<SkGlyphID, std::unique_ptr<Glyph>> glyphs;
    mutable GlyphImageCache images;
};
