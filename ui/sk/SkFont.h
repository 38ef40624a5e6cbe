#pragma once

#include "ui/sk/SkFontTypes.h"
#include "ui/sk/SkMatrix.h"
#include "ui/sk/SkTypeface.h"
#include "ui/sk/SkTypes.h"

class SkPath;

// Vertical metrics in points at the font's size; y down, so ascent and top are negative.
struct SkFontMetrics
{
    SkScalar fTop = 0;
    SkScalar fAscent = 0;
    SkScalar fDescent = 0;
    SkScalar fBottom = 0;
    SkScalar fLeading = 0;
    SkScalar fAvgCharWidth = 0;
    SkScalar fXHeight = 0;
    SkScalar fCapHeight = 0;
};

// A typeface at a size with drawing flags. A value. Without a typeface the default face is used.
// Outline glyphs are always filled with greyscale coverage (colour glyphs keep their colours): no
// hinting, unrounded positions.
class SkFont
{
public:
    enum class Edging
    {
        kAlias,
        kAntiAlias,
        kSubpixelAntiAlias,
    };

    SkFont() = default;
    SkFont(sk_sp<SkTypeface> typeface, SkScalar size);

    SkTypeface* getTypeface() const { return face.get(); }
    // The typeface, or the default face when there is none.
    sk_sp<SkTypeface> refTypefaceOrDefault() const;
    void setTypeface(sk_sp<SkTypeface> typeface) { face = std::move(typeface); }

    SkScalar getSize() const { return size; }
    void setSize(SkScalar s) { size = s >= 0 ? s : size; }
    Edging getEdging() const { return edging; }
    void setEdging(Edging e) { edging = e; }
    SkFontHinting getHinting() const { return hinting; }
    void setHinting(SkFontHinting h) { hinting = h; }
    bool isSubpixel() const { return subpixel; }
    void setSubpixel(bool s) { subpixel = s; }

    // Returns the recommended line spacing (descent - ascent + leading).
    SkScalar getMetrics(SkFontMetrics* metrics) const;
    SkScalar getSpacing() const { return getMetrics(nullptr); }

    // Glyphs from the character map and their advances, without shaping. Returns the advance
    // width; bounds (when given) receives the ink box relative to the origin.
    SkScalar measureText(const void* text, size_t byteLength, SkTextEncoding encoding, SkRect* bounds = nullptr) const;
    // Writes up to maxGlyphCount glyphs; returns how many the text has.
    int textToGlyphs(const void* text, size_t byteLength, SkTextEncoding encoding, SkGlyphID glyphs[],
                     int maxGlyphCount) const;
    SkGlyphID unicharToGlyph(SkUnichar unichar) const;
    void getWidths(const SkGlyphID glyphs[], int count, SkScalar widths[]) const;
    // The glyph's outline at this size, origin on the baseline; false when it has none.
    bool getPath(SkGlyphID glyph, SkPath* path) const;
    // Calls proc with each glyph's outline in font units and the matrix that maps it to this size.
    void getPaths(const SkGlyphID glyphs[], int count,
                  void (*proc)(const SkPath* path, const SkMatrix& matrix, void* context), void* context) const;

    friend bool operator==(const SkFont& a, const SkFont& b)
    {
        return a.face == b.face && a.size == b.size && a.edging == b.edging && a.hinting == b.hinting
               && a.subpixel == b.subpixel;
    }

private:
    sk_sp<SkTypeface> face;
    SkScalar size = 12;
    Edging edging = Edging::kAntiAlias;
    SkFontHinting hinting = SkFontHinting::kNormal;
    bool subpixel = false;
};
