#pragma once

#include "ui/sk/SkPath.h"
#include "ui/sk/SkTypeface.h"

#include <hb.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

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
};

// What a typeface is made of: the shared face, one hb_font at a position on the axes (scale =
// units per em, so every HarfBuzz number is in font units), and the outline cache of that instance.
struct SkTypeface::Engine
{
    explicit Engine(std::shared_ptr<const FaceData> faceData);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The glyph's outline in font units, y down; cached. Any thread.
    const SkPath& outline(SkGlyphID glyph) const;

    std::shared_ptr<const FaceData> faceData;
    hb_font_t* font = nullptr;

private:
    mutable std::mutex outlineMutex;
    mutable std::unordered_map<SkGlyphID, std::unique_ptr<SkPath>> outlines;
};
