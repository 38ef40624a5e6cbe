// The canvas's text calls: glyph outlines (cached per typeface instance and glyph) gathered into
// one path per run and drawn with the paint, so fills, strokes and effects work as for any path.
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkTextBlob.h"
#include "ui/sk/impl/TypefaceEngine.h"

void SkCanvas::drawTextBlob(const SkTextBlob* blob, SkScalar x, SkScalar y, const SkPaint& paint)
{
    if (blob == nullptr)
        return;
    SkPath runPath;
    for (const SkTextBlob::Run& run : blob->runs())
    {
        const sk_sp<SkTypeface> tf = run.font.refTypefaceOrDefault();
        if (!tf)
            continue;
        const SkScalar scale = run.font.getSize() / SkScalar(tf->getUnitsPerEm());
        runPath.rewind();
        for (size_t i = 0; i < run.glyphs.size(); ++i)
        {
            const SkPath& outline = tf->engine().outline(run.glyphs[i]);
            if (outline.isEmpty())
                continue;
            SkMatrix place = SkMatrix::Translate(x + run.positions[i].fX, y + run.positions[i].fY);
            place.preConcat(SkMatrix::Scale(scale, scale));
            runPath.addPath(outline, place);
        }
        if (!runPath.isEmpty())
            drawPath(runPath, paint);
    }
}

void SkCanvas::drawSimpleText(const void* text, size_t byteLength, SkTextEncoding encoding, SkScalar x, SkScalar y,
                              const SkFont& font, const SkPaint& paint)
{
    const int count = font.textToGlyphs(text, byteLength, encoding, nullptr, 0);
    if (count <= 0)
        return;
    SkTextBlobBuilder builder;
    const auto& buffer = builder.allocRunPos(font, count);
    font.textToGlyphs(text, byteLength, encoding, buffer.glyphs, count);
    std::vector<SkScalar> widths(size_t(count), 0);
    font.getWidths(buffer.glyphs, count, widths.data());
    SkScalar pen = 0;
    for (int i = 0; i < count; ++i)
    {
        buffer.points()[i] = { pen, 0 };
        pen += widths[size_t(i)];
    }
    const sk_sp<SkTextBlob> blob = builder.make();
    drawTextBlob(blob.get(), x, y, paint);
}
