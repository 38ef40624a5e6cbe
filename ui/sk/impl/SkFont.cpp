/*
 * Turns text into glyphs and reports their metrics, advances, ink and outlines at the font's size.
 * Text is first decoded to units and mapped to glyph IDs, then HarfBuzz or the typeface engine is
 * asked about each glyph. The answers are treated as font units and multiplied by size /
 * unitsPerEm. Each query resolves the typeface anew through refTypefaceOrDefault and has its own
 * result for the case that even the default is missing.
 */
#include "ui/sk/SkFont.h"
#include "ui/sk/SkPath.h"
#include "ui/sk/impl/TextDecoding.h"
#include "ui/sk/impl/TypefaceEngine.h"

#include <hb-ot.h>

#include <vector>

namespace
{
// The glyph IDs of a text: for kGlyphID the values themselves, else the character map's glyphs.
std::vector<SkGlyphID> glyphsOf(const SkTypeface& face, const void* text, size_t byteLength, SkTextEncoding encoding)
{
    // One glyph comes out per decoded unit, in order; no shaping takes place, so ligatures and
    // kerning play no part.
    const std::vector<SkUnichar> units = decodeText(text, byteLength, encoding);
    std::vector<SkGlyphID> glyphs;
    glyphs.reserve(units.size());
    for (SkUnichar u : units)
        glyphs.push_back(encoding == SkTextEncoding::kGlyphID ? SkGlyphID(u) : face.unicharToGlyph(u));
    return glyphs;
}
} // namespace

// A negative or NaN size falls back to 12, while 0 is kept.
SkFont::SkFont(sk_sp<SkTypeface> typeface, SkScalar s) : face(std::move(typeface)), size(s >= 0 ? s : 12) {}

sk_sp<SkTypeface> SkFont::refTypefaceOrDefault() const { return face ? face : SkTypeface::MakeDefault(); }

// Returns the line spacing and fills in the metrics if asked. Heights above the baseline are
// negative: with 1000 units per em and size 20, an ascender of 900 gives -18, a descender of -200
// gives 4, and without a line gap the spacing is 4 + 18 = 22.
SkScalar SkFont::getMetrics(SkFontMetrics* metrics) const
{
    const sk_sp<SkTypeface> tf = refTypefaceOrDefault();
    SkFontMetrics m;
    if (tf)
    {
        hb_font_t* font = tf->engine().font;
        const float scale = size / float(tf->getUnitsPerEm());
        hb_font_extents_t extents {};
        hb_font_get_h_extents(font, &extents);
        // HarfBuzz measures upwards from the baseline and SkFontMetrics downwards, so both extents
        // change sign.
        m.fAscent = -float(extents.ascender) * scale;
        m.fDescent = -float(extents.descender) * scale;
        m.fLeading = float(extents.line_gap) * scale;
        m.fTop = m.fAscent;
        m.fBottom = m.fDescent;

        // From OS/2 when the font carries the values, else from the ink of "H" and "x".
        const auto heightOf = [&](hb_ot_metrics_tag_t tag, SkUnichar probe) {
            hb_position_t value = 0;
            if (hb_ot_metrics_get_position(font, tag, &value) && value > 0)
                return float(value) * scale;
            hb_glyph_extents_t ink {};
            const SkGlyphID glyph = tf->unicharToGlyph(probe);
            // Glyph 0 means the font lacks the character; measuring it would report the height of
            // the missing-glyph box.
            if (glyph != 0 && hb_font_get_glyph_extents(font, glyph, &ink))
                return float(ink.y_bearing) * scale;
            return 0.0f;
        };
        m.fCapHeight = heightOf(HB_OT_METRICS_TAG_CAP_HEIGHT, 'H');
        m.fXHeight = heightOf(HB_OT_METRICS_TAG_X_HEIGHT, 'x');
        hb_position_t average = 0;
        if (hb_ot_metrics_get_position(font, hb_ot_metrics_tag_t(HB_TAG('x', 'a', 'v', 'g')), &average))
            m.fAvgCharWidth = float(average) * scale;
    }
    if (metrics)
        *metrics = m;
    return m.fDescent - m.fAscent + m.fLeading;
}

// Returns the sum of the advances. The ink box is gathered only on request, since it costs an
// extents lookup per glyph.
SkScalar SkFont::measureText(const void* text, size_t byteLength, SkTextEncoding encoding, SkRect* bounds) const
{
    const sk_sp<SkTypeface> tf = refTypefaceOrDefault();
    // Set before the early return, so the caller never reads stale bounds when there is no
    // typeface.
    if (bounds)
        *bounds = SkRect::MakeEmpty();
    if (!tf)
        return 0;
    const std::vector<SkGlyphID> glyphs = glyphsOf(*tf, text, byteLength, encoding);
    hb_font_t* font = tf->engine().font;
    const float scale = size / float(tf->getUnitsPerEm());
    float pen = 0;
    SkRect ink = SkRect::MakeEmpty();
    for (SkGlyphID g : glyphs)
    {
        if (bounds)
        {
            hb_glyph_extents_t e {};
            // Glyphs without ink, such as a space, only move the pen. HarfBuzz gives a height that
            // runs downwards as negative: at scale 0.01, y_bearing 700 and height -700 become top
            // -7 and bottom 0.
            if (hb_font_get_glyph_extents(font, g, &e) && e.width != 0 && e.height != 0)
                ink.join(SkRect::MakeLTRB(pen + float(e.x_bearing) * scale, -float(e.y_bearing) * scale,
                                          pen + float(e.x_bearing + e.width) * scale,
                                          -float(e.y_bearing + e.height) * scale));
        }
        pen += float(hb_font_get_glyph_h_advance(font, g)) * scale;
    }
    if (bounds)
        *bounds = ink;
    return pen;
}

// Returns the number of glyphs in the text, not the number written. With 5 glyphs and room for 3,
// three are stored and 5 is returned, so a call with a null array serves to find the size needed.
int SkFont::textToGlyphs(const void* text, size_t byteLength, SkTextEncoding encoding, SkGlyphID glyphs[],
                         int maxGlyphCount) const
{
    const sk_sp<SkTypeface> tf = refTypefaceOrDefault();
    if (!tf)
        return 0;
    const std::vector<SkGlyphID> found = glyphsOf(*tf, text, byteLength, encoding);
    for (size_t i = 0; glyphs != nullptr && i < found.size() && int(i) < maxGlyphCount; ++i)
        glyphs[i] = found[i];
    return int(found.size());
}

SkGlyphID SkFont::unicharToGlyph(SkUnichar unichar) const
{
    const sk_sp<SkTypeface> tf = refTypefaceOrDefault();
    return tf ? tf->unicharToGlyph(unichar) : 0;
}

// Without a typeface the widths are set to 0, so the array is filled in either case.
void SkFont::getWidths(const SkGlyphID glyphs[], int count, SkScalar widths[]) const
{
    const sk_sp<SkTypeface> tf = refTypefaceOrDefault();
    const float scale = tf ? size / float(tf->getUnitsPerEm()) : 0;
    for (int i = 0; i < count; ++i)
        widths[i] = tf ? float(hb_font_get_glyph_h_advance(tf->engine().font, glyphs[i])) * scale : 0;
}

// A glyph without an outline still returns true, with an empty path; false means no typeface or no
// destination.
bool SkFont::getPath(SkGlyphID glyph, SkPath* path) const
{
    const sk_sp<SkTypeface> tf = refTypefaceOrDefault();
    if (!tf || path == nullptr)
        return false;
    const float scale = size / float(tf->getUnitsPerEm());
    tf->engine().outline(glyph).transform(SkMatrix::Scale(scale, scale), path);
    return true;
}

// Passes on the unscaled outline together with the scaling matrix, which leaves the transform to
// the callback.
void SkFont::getPaths(const SkGlyphID glyphs[], int count,
                      void (*proc)(const SkPath* path, const SkMatrix& matrix, void* context), void* context) const
{
    const sk_sp<SkTypeface> tf = refTypefaceOrDefault();
    if (!tf)
        return;
    const float scale = size / float(tf->getUnitsPerEm());
    const SkMatrix matrix = SkMatrix::Scale(scale, scale);
    for (int i = 0; i < count; ++i)
    {
        const SkPath& outline = tf->engine().outline(glyphs[i]);
        // The callback also runs for blank glyphs, with a null path, so its calls stay in step
        // with the glyph array.
        proc(outline.isEmpty() ? nullptr : &outline, matrix, context);
    }
}
