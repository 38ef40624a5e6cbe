// The canvas's text calls. Outline glyphs (cached per typeface instance and glyph) are gathered
// into one path per run and drawn with the paint, so fills, strokes and effects work as for any
// path. Colour glyphs keep their own colours: layered ones as outlines in their palette's colours,
// bitmaps scaled into their ink box. A glyph that promises ink nothing here can draw shows the
// missing-glyph box in the paint.
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkSurface.h"
#include "ui/sk/SkTextBlob.h"
#include "ui/sk/impl/SkBaseDevice.h"
#include "ui/sk/impl/TypefaceEngine.h"

namespace
{
// Colours only where the paint plainly fills: a stroke, shader, dash or blur draws the shapes of a
// layered glyph in the paint like any outline, and no bitmap.
bool drawsInColour(const SkPaint& paint)
{
    return paint.getStyle() == SkPaint::kFill_Style && paint.getShader() == nullptr && paint.getMaskFilter() == nullptr
           && paint.getPathEffect() == nullptr;
}

void drawLayers(SkCanvas& canvas, const SkTypeface::Engine& engine, const std::vector<ColourLayer>& layers,
                const SkMatrix& place, const SkPaint& paint)
{
    SkPaint layerPaint = paint;
    SkPath shape;
    for (const ColourLayer& layer : layers)
    {
        if (!layer.foreground)
        {
            SkColor4f colour = SkColor4f::FromColor(layer.colour);
            colour.fA *= paint.getAlphaf();
            layerPaint.setColor4f(colour);
        }
        else
            layerPaint.setColor4f(paint.getColor4f());
        engine.outline(layer.glyph).transform(place, &shape);
        canvas.drawPath(shape, layerPaint);
    }
}

// The bitmap fills the glyph's ink box, which the font gives in its units.
void drawImage(SkCanvas& canvas, const SkTypeface::Engine& engine, SkGlyphID glyph, const GlyphImage& image,
               const SkMatrix& place, const SkPaint& paint)
{
    hb_glyph_extents_t extents {};
    hb_font_get_glyph_extents(engine.font, glyph, &extents);
    const float em = float(engine.faceData->unitsPerEm);
    SkRect box = SkRect::MakeXYWH(float(extents.x_bearing), -float(extents.y_bearing), float(extents.width),
                                  -float(extents.height));
    if (box.isEmpty())
        box = SkRect::MakeLTRB(0, -em * 0.8f, float(hb_font_get_glyph_h_advance(engine.font, glyph)), em * 0.2f);
    // Read only: the surface only wraps the kept pixels for the device to draw from.
    const sk_sp<SkSurface> pixels = SkSurface::MakeRasterDirect(
        SkImageInfo::MakeN32Premul(image.width, image.height), const_cast<uint32_t*>(image.pixels.data()),
        size_t(image.width) * sizeof(uint32_t));
    if (!pixels)
        return;
    SkMatrix matrix = place;
    matrix.preConcat(SkMatrix::Translate(box.fLeft, box.fTop));
    matrix.preConcat(SkMatrix::Scale(box.width() / float(image.width), box.height() / float(image.height)));
    SkPaint imagePaint;
    imagePaint.setAlphaf(paint.getAlphaf());
    imagePaint.setBlendMode(paint.getBlendMode());
    SkBaseDevice& device = canvas.device();
    device.save();
    device.concat(matrix);
    device.drawSurface(*pixels, 0, 0, SkSamplingOptions(SkFilterMode::kLinear), &imagePaint);
    device.restore();
}
} // namespace

void SkCanvas::drawTextBlob(const SkTextBlob* blob, SkScalar x, SkScalar y, const SkPaint& paint)
{
    if (blob == nullptr)
        return;
    const bool inColour = drawsInColour(paint);
    SkPath runPath;
    const auto drawOutlines = [&] {
        if (!runPath.isEmpty())
            drawPath(runPath, paint);
        runPath.rewind();
    };
    for (const SkTextBlob::Run& run : blob->runs())
    {
        const sk_sp<SkTypeface> tf = run.font.refTypefaceOrDefault();
        if (!tf)
            continue;
        const SkTypeface::Engine& engine = tf->engine();
        const SkScalar scale = run.font.getSize() / SkScalar(tf->getUnitsPerEm());
        for (size_t i = 0; i < run.glyphs.size(); ++i)
        {
            const SkGlyphID glyph = run.glyphs[i];
            SkMatrix place = SkMatrix::Translate(x + run.positions[i].fX, y + run.positions[i].fY);
            place.preConcat(SkMatrix::Scale(scale, scale));
            const SkTypeface::Engine::Glyph& drawing = engine.glyph(glyph);
            switch (drawing.look)
            {
            case GlyphLook::outline:
                runPath.addPath(drawing.outline, place);
                break;
            case GlyphLook::missingGlyph:
                runPath.addPath(engine.missingGlyphBox(glyph), place);
                break;
            case GlyphLook::layers:
                if (inColour)
                {
                    // Drawn in order, so a later glyph still covers an earlier one.
                    drawOutlines();
                    drawLayers(*this, engine, engine.layers(glyph), place, paint);
                }
                else
                    for (const ColourLayer& layer : engine.layers(glyph))
                        runPath.addPath(engine.outline(layer.glyph), place);
                break;
            case GlyphLook::image:
                if (const std::shared_ptr<const GlyphImage> image = engine.image(glyph))
                {
                    if (inColour)
                    {
                        drawOutlines();
                        drawImage(*this, engine, glyph, *image, place, paint);
                    }
                }
                else
                    runPath.addPath(engine.missingGlyphBox(glyph), place);
                break;
            case GlyphLook::blank:
                break;
            }
        }
        drawOutlines();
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
