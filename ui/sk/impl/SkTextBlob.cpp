/*
 * Gathers glyphs and their positions into runs and turns the runs into a blob with the bounds of
 * their ink. A caller asks the builder for a run, fills the buffers it gets back and then calls
 * make, which measures the ink from what the buffers hold at that moment. MakeFromString takes the
 * same path for one run of UTF-8 text along a baseline at y 0.
 */
#include "ui/sk/SkTextBlob.h"
#include "ui/sk/impl/TypefaceEngine.h"

#include <cstring>

namespace
{
SkRect inkBoundsOf(const SkTextBlob::Run& run)
{
    SkRect ink = SkRect::MakeEmpty();
    const sk_sp<SkTypeface> tf = run.font.refTypefaceOrDefault();
    if (!tf)
        return ink;
    const float scale = run.font.getSize() / float(tf->getUnitsPerEm());
    for (size_t i = 0; i < run.glyphs.size(); ++i)
    {
        hb_glyph_extents_t e {};
        // Glyphs without ink, such as a space, must not widen the bounds.
        if (!hb_font_get_glyph_extents(tf->engine().font, run.glyphs[i], &e) || e.width == 0 || e.height == 0)
            continue;
        const SkPoint p = run.positions[i];
        // HarfBuzz counts y upwards and gives a negative height. At scale 0.01, a y_bearing of 700
        // and a height of -900 reach from 7 above the baseline to 2 below it.
        ink.join(SkRect::MakeLTRB(p.fX + float(e.x_bearing) * scale, p.fY - float(e.y_bearing) * scale,
                                  p.fX + float(e.x_bearing + e.width) * scale,
                                  p.fY - float(e.y_bearing + e.height) * scale));
    }
    return ink;
}
} // namespace

sk_sp<SkTextBlob> SkTextBlob::MakeFromString(const char* text, const SkFont& font)
{
    if (text == nullptr || *text == '\0')
        return nullptr;
    const size_t length = std::strlen(text);
    // This first call has no output buffer and only counts the glyphs, so that the run can be
    // sized.
    const int count = font.textToGlyphs(text, length, SkTextEncoding::kUTF8, nullptr, 0);
    SkTextBlobBuilder builder;
    const auto& buffer = builder.allocRunPos(font, count);
    font.textToGlyphs(text, length, SkTextEncoding::kUTF8, buffer.glyphs, count);
    std::vector<SkScalar> widths(size_t(count), 0);
    font.getWidths(buffer.glyphs, count, widths.data());
    SkScalar pen = 0;
    for (int i = 0; i < count; ++i)
    {
        buffer.points()[i] = { pen, 0 };
        pen += widths[size_t(i)];
    }
    return builder.make();
}

const SkTextBlobBuilder::RunBuffer& SkTextBlobBuilder::allocRunTextPos(const SkFont& font, int count,
                                                                       int textByteCount, const SkRect*)
{
    // Each call overwrites the single member current, so a caller fills one run before asking for
    // the next.
    SkTextBlob::Run& run = runs.emplace_back();
    run.font = font;
    run.glyphs.assign(size_t(std::max(count, 0)), 0);
    run.positions.assign(size_t(std::max(count, 0)), SkPoint {});
    run.utf8.assign(size_t(std::max(textByteCount, 0)), '\0');
    run.clusters.assign(textByteCount > 0 ? size_t(std::max(count, 0)) : 0, 0);
    current.glyphs = run.glyphs.data();
    current.pos = reinterpret_cast<SkScalar*>(run.positions.data());
    current.utf8text = textByteCount > 0 ? run.utf8.data() : nullptr;
    current.clusters = textByteCount > 0 ? run.clusters.data() : nullptr;
    return current;
}

const SkTextBlobBuilder::RunBuffer& SkTextBlobBuilder::allocRunPos(const SkFont& font, int count, const SkRect* bounds)
{
    return allocRunTextPos(font, count, 0, bounds);
}

sk_sp<SkTextBlob> SkTextBlobBuilder::make()
{
    std::vector<SkTextBlob::Run> kept;
    SkRect bounds = SkRect::MakeEmpty();
    for (auto& run : runs)
    {
        if (run.glyphs.empty())
            continue;
        // Has to come before the move, which takes the glyphs and positions away.
        bounds.join(inkBoundsOf(run));
        kept.push_back(std::move(run));
    }
    runs.clear();
    current = {};
    if (kept.empty())
        return nullptr;
    return sk_sp<SkTextBlob>(new SkTextBlob(std::move(kept), bounds));
}
