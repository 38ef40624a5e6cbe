/*
 * Shapes one line of UTF-8 text into a glyph blob and draws it aligned in a box. shape() splits
 * the text by font, direction, script and language, and the shaper fills buffers that the run
 * handler lends it from the blob builder. The blob and its box are kept for draw(), so shape() has
 * to come first; drawAlignedText() does both in one call. The box is as tall as the capitals, so
 * accents and descenders can reach outside it.
 */
#include "ui/text/TKQShapedText.h"

#include "ui/sk/SkCanvas.h"

#include <climits>
#include <cstdio>
#include <cstring>

void TKQSkTextBlobBuilderRunHandler::beginLine()
{
    pen = { 0, 0 };
    capHeight = 0;
}

void TKQSkTextBlobBuilderRunHandler::runInfo(const RunInfo& info)
{
    SkFontMetrics metrics;
    info.fFont.getMetrics(&metrics);
    capHeight = std::max(capHeight, metrics.fCapHeight);
}

// The shaper writes straight into the builder's memory, so clusters and glyphCount are kept for
// commitRunBuffer(), which runs once they are filled. Passing pen as the last value sets this run
// right after the previous one.
SkShaper::RunHandler::Buffer TKQSkTextBlobBuilderRunHandler::runBuffer(const RunInfo& info)
{
    const int count = int(std::min<size_t>(info.glyphCount, INT_MAX));
    const int bytes = int(std::min<size_t>(info.utf8Range.size(), INT_MAX));
    const auto& buffer = blobBuilder.allocRunTextPos(info.fFont, count, bytes);
    if (buffer.utf8text != nullptr)
        std::memcpy(buffer.utf8text, utf8 + info.utf8Range.begin(), size_t(bytes));
    clusters = buffer.clusters;
    runStart = info.utf8Range.begin();
    glyphCount = size_t(count);
    return { buffer.glyphs, buffer.points(), nullptr, buffer.clusters, pen };
}

// The shaper counts clusters from the start of the whole text: for a run starting at byte 5,
// cluster 7 becomes 2. Moving the pen gives the next run its start and, after the last run, the
// line its width.
void TKQSkTextBlobBuilderRunHandler::commitRunBuffer(const RunInfo& info)
{
    // Clusters count from the run's own text.
    for (size_t i = 0; clusters != nullptr && i < glyphCount; ++i)
        clusters[i] -= uint32_t(runStart);
    pen.fX += info.fAdvance.fX;
    pen.fY += info.fAdvance.fY;
}

// The last two numbers of an entry are the stretch of UTF-8 bytes it covers, so kerning reaches to
// byte 1000 while the digit features end at byte 100.
std::vector<SkShaper::Feature> shapingFeatures(TKQFontKind fontKind)
{
    if (fontKind == TKQFontKind::narrowNumbers)
        return { { SkSetFourByteTag('s', 's', '0', '1'), 1, 0, 100 } };
    return { { SkSetFourByteTag('t', 'n', 'u', 'm'), 1, 0, 100 }, { SkSetFourByteTag('k', 'e', 'r', 'n'), 1, 0, 1000 } };
}

void TKQShapedText::shape(const std::string& utf8, const TKQTextStyle& textStyle, SkPoint origin)
{
    text = utf8;
    style = textStyle;
    font = textStyle.font;
    SkShaper::PurgeCaches();
    const std::unique_ptr<SkShaper> shaper = SkShaper::Make(SkFontMgr::RefDefault());
    const char* bytes = text.c_str();
    const size_t length = text.size();

    auto bidi = SkShaper::MakeBiDiRunIterator(bytes, length, 0xFE);
    auto language = SkShaper::MakeStdLanguageRunIterator(bytes, length);
    auto script = SkShaper::MakeScriptRunIterator(bytes, length, SkSetFourByteTag('Z', 'y', 'y', 'y'));
    // Characters that font has no glyph for get runs in a fallback face from the font manager;
    // language is made first because that search uses it.
    auto fontRuns = SkShaper::MakeFontMgrRunIterator(bytes, length, font, SkFontMgr::RefDefault(), "Times",
                                                     SkFontStyle(700, 5, SkFontStyle::kUpright_Slant), language.get());
    if (!bidi)
        std::puts("no bidi");
    if (!language)
        std::puts("no lang");
    if (!script)
        std::puts("no script");
    if (!fontRuns)
        std::puts("no font");
    if (!shaper || !bidi || !language || !script || !fontRuns)
    {
        blob = nullptr;
        bounds = { origin.fX, origin.fY, origin.fX, origin.fY };
        return;
    }

    const std::vector<SkShaper::Feature> features = shapingFeatures(style.fontKind);
    TKQSkTextBlobBuilderRunHandler handler(bytes);
    shaper->shape(bytes, length, *fontRuns, *bidi, *script, *language, features.data(), features.size(), 5000, &handler);
    blob = handler.blobBuilder.make();
    bounds = { origin.fX, origin.fY - handler.capHeight, origin.fX + handler.pen.fX, origin.fY };
}

std::array<float, 4> TKQShapedText::draw(SkCanvas* canvas, SkPoint p, SkPoint areaTopLeft, SkPoint areaBottomRight) const
{
    const auto [x0, y0, x1, y1] = bounds;
    const float l = areaTopLeft.fX, t = areaTopLeft.fY, r = areaBottomRight.fX, b = areaBottomRight.fY;
    // With p at 0, a centred box 40 wide and 10 tall, its baseline at y 0, in an area from (10, 0)
    // to (110, 30) moves 50 + 10 - 20 = 40 across and 15 + 10 - 5 = 20 down, covering x 40 to 80
    // and y 10 to 20.
    if (r > l && b > t)
    {
        if (style.alignment == TKQTextAlign::left)
            p.fX += l - x0;
        else if (style.alignment == TKQTextAlign::right)
            p.fX += r - x1;
        else
            p.fX += (r - l) * 0.5f + (l - x0) - (x1 - x0) * 0.5f;
        p.fY += (b - t) * 0.5f + (t - y0) - (y1 - y0) * 0.5f;
    }
    if (style.outlineWidth > 0)
    {
        // A stroke straddles the glyph's edge and an opaque fill drawn after it covers the inner
        // half, so width 4 shows 2 outside the letters.
        SkPaint outline;
        outline.setAntiAlias(true);
        outline.setStyle(SkPaint::kStroke_Style);
        outline.setColor(style.outlineColour);
        outline.setStrokeWidth(float(style.outlineWidth));
        canvas->drawTextBlob(blob.get(), p.fX + x0, p.fY + y1, outline);
    }
    SkPaint fill;
    fill.setAntiAlias(true);
    fill.setColor(style.colour);
    canvas->drawTextBlob(blob.get(), p.fX + x0, p.fY + y1, fill);
    return { p.fX + x0, p.fY + y0, p.fX + x1, p.fY + y1 };
}

void drawAlignedText(SkCanvas* canvas, const char* text, const TKQTextStyle& style, int32_t vertical, SkPoint topLeft,
                     SkPoint bottomRight)
{
    TKQShapedText shaped;
    shaped.shape(text ? text : "", style, { 0, 0 });
    const auto [x0, y0, x1, y1] = shaped.bounds;
    const float left = topLeft.fX, top = topLeft.fY, right = bottomRight.fX, bottom = bottomRight.fY;
    const float x = style.alignment == TKQTextAlign::left    ? left - x0
                    : style.alignment == TKQTextAlign::right ? right - x1
                                                             : (right - left) * 0.5f + (left - x0) - (x1 - x0) * 0.5f;
    const float y = vertical == 2 ? bottom - y1 : (bottom - top) * 0.5f + (top - y0) - (y1 - y0) * 0.5f;
    // x and y already hold the alignment; the empty area keeps draw() from applying it a second
    // time.
    shaped.draw(canvas, { x, y }, {}, {});
}
