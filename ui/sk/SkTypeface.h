#pragma once

#include "ui/sk/SkData.h"
#include "ui/sk/SkFontArguments.h"
#include "ui/sk/SkFontStyle.h"
#include "ui/sk/SkFontTypes.h"
#include "ui/sk/SkRefCnt.h"
#include "ui/sk/SkString.h"

#include <memory>

class SkPath;
struct FaceData;

// A font face at one position on its variation axes. Immutable once made: shaping, metrics and
// outlines may be asked for from any thread. Outlines are cached per glyph.
class SkTypeface : public SkRefCnt
{
public:
    // Null when the bytes (or the file) hold no font face at that index.
    static sk_sp<SkTypeface> MakeFromData(sk_sp<SkData> data, int index = 0);
    static sk_sp<SkTypeface> MakeFromFile(const char path[], int index = 0);
    // The process's default face (DejaVu Sans), shared; never null while that font is installed.
    static sk_sp<SkTypeface> MakeDefault();

    // The same face at another position on its axes; unknown axes are ignored, values are clamped
    // to each axis's range. The collection index must be the one this face was made with.
    sk_sp<SkTypeface> makeClone(const SkFontArguments& arguments) const;

    // The position on every axis of the face (design units); the axis count when coordinates is
    // null or count is too small, -1 on failure.
    int getVariationDesignPosition(SkFontArguments::VariationPosition::Coordinate coordinates[], int count) const;

    int getUnitsPerEm() const;
    int countGlyphs() const;
    // 0 when the face has no glyph for the code point.
    SkGlyphID unicharToGlyph(SkUnichar unichar) const;
    void getFamilyName(SkString* familyName) const;
    // The face's weight (its wght axis where it has one, else its OS/2 class); normal width, upright.
    SkFontStyle fontStyle() const;
    // Same ID for the same face data and axis position made once; clones get their own.
    uint32_t uniqueID() const { return id; }

    struct Engine;
    const Engine& engine() const { return *engineData; }
    ~SkTypeface() override;

private:
    static sk_sp<SkTypeface> MakeFromFace(std::shared_ptr<const FaceData> face);
    explicit SkTypeface(std::unique_ptr<Engine> e);
    std::unique_ptr<Engine> engineData;
    uint32_t id;
};
