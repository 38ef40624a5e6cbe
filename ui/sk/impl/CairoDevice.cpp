/*
 * Draws shapes, surfaces, blurs and layers through the Cairo context cr. save() and saveLayer()
 * push a record, and restore() pops the last one and picks the way back from it: plain state, a
 * layer in kept memory, a group with a drop shadow or a plain group. A kept layer replaces cr with
 * a context of its own until it is restored, so a copy of cr must not be held across those calls.
 * Each draw sets its own source and operator, so neither carries over from the draw before. Blurs
 * are made in an 8-bit coverage mask, which then lets a colour or the paint's source through.
 */
#include "ui/sk/impl/CairoDevice.h"
#include "ui/sk/impl/CairoPaint.h"
#include "ui/sk/impl/CairoPath.h"
#include "ui/sk/impl/MaskBlur.h"
#include "ui/sk/impl/SkSurfaceAccess.h"

#include <cmath>

namespace
{
// Device-space clip extents of the current clip.
SkRect deviceClipExtents(cairo_t* cr)
{
    // Cairo reports clip extents in user space, so the matrix is set to identity for the query and
    // put back afterwards.
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_identity_matrix(cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_set_matrix(cr, &matrix);
    return SkRect::MakeLTRB(float(x1), float(y1), float(x2), float(y2));
}

// The caller owns the mask and must destroy it. Cairo reports failure through an error surface,
// not null, hence the status check. New image surfaces start at zero, so the blur margins around
// the copied or drawn coverage need no clearing.
cairo_surface_t* makeMask(int width, int height)
{
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(mask);
        return nullptr;
    }
    return mask;
}
}

CairoDevice::CairoDevice(cairo_surface_t* surface, GrRecordingContext* ctx)
    : target(cairo_surface_reference(surface)), cr(cairo_create(surface)), context(ctx)
{
    // Layers nest only a few deep; reserving keeps save/restore free of allocation.
    records.reserve(16);
    layerPixels.reserve(16);
}

CairoDevice::~CairoDevice()
{
    // Layers still open are composited as their records are popped, and cr is the first context
    // again by the time it is destroyed.
    while (!records.empty())
        restore();
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}

void CairoDevice::save()
{
    SaveRecord record;
    cairo_get_matrix(cr, &record.matrix);
    // Cairo's own saved state does not include this flag, so the record carries it.
    record.clipped = clipped;
    records.push_back(std::move(record));
    cairo_save(cr);
}

void CairoDevice::saveLayer(const SkPaint* paint)
{
    SaveRecord record;
    record.layer = true;
    record.alpha = paint ? paint->getAlphaf() : 1.0;
    // The record takes its own reference, since the filter is needed again at restore(), when the
    // paint may be gone.
    record.filter = paint ? sk_ref_sp(paint->getImageFilter()) : nullptr;
    record.clipped = clipped;
    cairo_get_matrix(cr, &record.matrix);
    // The group keeps the matrix and clip and covers the clip's extent.
    if (record.filter || !pushKeptLayer(record))
        cairo_push_group(cr);
    records.push_back(std::move(record));
}

// What cairo_push_group makes, in kept memory: a transparent surface over the target's pixels
// within the clip, placed by its device offset, drawn through a context with the same matrix and clip.
bool CairoDevice::pushKeptLayer(SaveRecord& record)
{
    cairo_surface_t* parentSurface = cairo_get_group_target(cr);
    double scaleX = 0, scaleY = 0, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(parentSurface, &scaleX, &scaleY);
    cairo_surface_get_device_offset(parentSurface, &offsetX, &offsetY);
    // Only an unscaled image surface at a whole-pixel offset qualifies. Returning false leaves cr
    // in place with its matrix, and saveLayer() falls back to a Cairo group.
    if (cairo_surface_get_type(parentSurface) != CAIRO_SURFACE_TYPE_IMAGE || scaleX != 1 || scaleY != 1
        || offsetX != std::floor(offsetX) || offsetY != std::floor(offsetY))
        return false;

    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* clipRectangles = clipped ? cairo_copy_clip_rectangle_list(cr) : nullptr;
    // Whole pixels of the target within the clip; in device space, as the rectangles are.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_set_matrix(cr, &record.matrix);
    const int left = int(x1), top = int(y1), width = int(x2) - left, height = int(y2) - top;
    // The list has an error status when the clip cannot be expressed as rectangles; a group
    // handles that case, and an empty clip too.
    if ((clipRectangles && clipRectangles->status != CAIRO_STATUS_SUCCESS) || width <= 0 || height <= 0)
    {
        cairo_rectangle_list_destroy(clipRectangles);
        return false;
    }

    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    // One buffer per nesting depth of kept layers: the first uses slot 0, one nested in it slot 1.
    // A buffer only grows, so later layers at that depth can reuse its memory.
    if (layerPixels.size() <= keptLayers)
        layerPixels.resize(keptLayers + 1);
    std::vector<uint32_t>& pixels = layerPixels[keptLayers];
    const size_t words = size_t(stride / 4) * size_t(height);
    if (pixels.size() < words)
        pixels.resize(words);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, width, height, stride);
    // With the clip at 10..110, left is 10 and the surface 100 wide; the offset of -10 puts device
    // x = 10 in column 0, so the parent's coordinates stay valid here.
    cairo_surface_set_device_offset(surface, -left, -top);
    cairo_t* layer = cairo_create(surface);
    cairo_surface_destroy(surface);
    // Cleared as a group surface is: Cairo then knows it is clear, and draws the first shapes onto it
    // as it would onto a new group.
    cairo_set_operator(layer, CAIRO_OPERATOR_CLEAR);
    // Runs before the clip is set, so pixels left by an earlier layer are wiped over the whole
    // surface.
    cairo_paint(layer);
    cairo_set_operator(layer, CAIRO_OPERATOR_OVER);
    if (clipRectangles)
    {
        for (int i = 0; i < clipRectangles->num_rectangles; ++i)
        {
            const cairo_rectangle_t& r = clipRectangles->rectangles[i];
            cairo_rectangle(layer, r.x, r.y, r.width, r.height);
        }
        cairo_clip(layer);
        cairo_rectangle_list_destroy(clipRectangles);
    }
    // Set only now, because the clip rectangles above are in device space and needed the new
    // context's identity matrix.
    cairo_set_matrix(layer, &record.matrix);
    if (cairo_status(layer) != CAIRO_STATUS_SUCCESS)
    {
        cairo_destroy(layer);
        return false;
    }
    // The parent context is left untouched while the layer is drawn, so restoring needs no
    // cairo_restore on it.
    record.parent = cr;
    cr = layer;
    ++keptLayers;
    return true;
}

// What cairo_pop_group_to_source and a paint with the layer's alpha do.
void CairoDevice::popKeptLayer(const SaveRecord& record)
{
    // Destroying the layer's context drops its hold on the surface, so a reference is taken first.
    cairo_surface_t* surface = cairo_surface_reference(cairo_get_target(cr));
    cairo_destroy(cr);
    cr = record.parent;
    --keptLayers;
    cairo_surface_flush(surface);
    cairo_pattern_t* layer = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // A pattern matrix maps user space to pattern space. Using the current matrix cancels the
    // transform, so the layer's pixels land where they were drawn, unscaled.
    cairo_pattern_set_matrix(layer, &matrix);
    cairo_set_source(cr, layer);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, record.alpha);
    // Nothing may hold the kept memory once the layer is gone.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_pattern_destroy(layer);
    // Finishing cuts the surface off from the buffer, which the next layer at this depth may
    // overwrite or reallocate.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

void CairoDevice::restore()
{
    // A restore without a matching save is ignored.
    if (records.empty())
        return;
    const SaveRecord record = std::move(records.back());
    records.pop_back();
    // Applies to all the record kinds below, so it comes before they part ways.
    clipped = record.clipped;
    if (!record.layer)
    {
        cairo_restore(cr);
        return;
    }
    if (record.parent)
    {
        popKeptLayer(record);
        return;
    }
    if (record.filter)
    {
        restoreLayerWithShadow(record);
        return;
    }
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, record.alpha);
}

void CairoDevice::restoreLayerWithShadow(const SaveRecord& record)
{
    // The group must be fetched before the pop ends it; afterwards the layer pattern keeps the
    // surface alive, so its pixels can still be read.
    cairo_surface_t* group = cairo_get_group_target(cr);
    cairo_surface_flush(group);
    cairo_pattern_t* layer = cairo_pop_group(cr);
    const SkImageFilter::DropShadow& shadow = record.filter->dropShadow();

    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(group, &offsetX, &offsetY);
    const bool image = cairo_surface_get_type(group) == CAIRO_SURFACE_TYPE_IMAGE;
    const int width = image ? cairo_image_surface_get_width(group) : 0;
    const int height = image ? cairo_image_surface_get_height(group) : 0;

    // Sigma and offset are in the local units in force at saveLayer.
    const cairo_matrix_t& m = record.matrix;
    const double scale = maxScaleOf(m);
    const float sigmaX = float(shadow.sigmaX * scale), sigmaY = float(shadow.sigmaY * scale);
    // Only the linear part of the matrix applies, since an offset is a direction: at scale 2, a dx
    // of 3 becomes 6 pixels wherever the layer sits.
    const double dx = m.xx * shadow.dx + m.xy * shadow.dy, dy = m.yx * shadow.dx + m.yy * shadow.dy;
    const int marginX = blurMargin(sigmaX), marginY = blurMargin(sigmaY);

    // Shadow and layer are first combined at full strength and then faded as one. Fading them
    // separately would let the shadow show through the translucent layer.
    const bool fade = record.alpha < 1;
    if (fade)
        cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    // The margin on each side leaves room for the blur to spread: a group 100 wide with a margin
    // of 6 needs a mask 112 wide. Without a mask the layer is still drawn, only with no shadow.
    cairo_surface_t* mask = width > 0 && height > 0 ? makeMask(width + 2 * marginX, height + 2 * marginY) : nullptr;
    if (mask)
    {
        const uint8_t* src = cairo_image_surface_get_data(group);
        const int srcStride = cairo_image_surface_get_stride(group);
        uint8_t* dst = cairo_image_surface_get_data(mask);
        const int dstStride = cairo_image_surface_get_stride(mask);
        cairo_surface_flush(mask);
        // Premultiplied B,G,R,A: alpha is the fourth byte of each pixel.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                dst[(y + marginY) * dstStride + x + marginX] = src[y * srcStride + x * 4 + 3];
        blurMask(dst, width + 2 * marginX, height + 2 * marginY, dstStride, sigmaX, sigmaY);
        cairo_surface_mark_dirty(mask);

        cairo_matrix_t current;
        cairo_get_matrix(cr, &current);
        // Mask position and shadow offset are in device pixels. With a group offset of -10, a
        // margin of 6 and dx of 3, the mask goes to 10 - 6 + 3 = 7, so the group's first column,
        // at 6 in the mask, lands at 13, which is 3 right of the original.
        cairo_identity_matrix(cr);
        const SkColor4f c = SkColor4f::FromColor(shadow.color);
        cairo_set_source_rgba(cr, c.fR, c.fG, c.fB, c.fA);
        // The group's pixel (0, 0) sits at minus its device offset.
        cairo_mask_surface(cr, mask, -offsetX - marginX + dx, -offsetY - marginY + dy);
        cairo_set_matrix(cr, &current);
        cairo_surface_destroy(mask);
    }

    // Painted after the shadow so that it lies on top.
    cairo_set_source(cr, layer);
    cairo_paint(cr);
    cairo_pattern_destroy(layer);
    if (fade)
    {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, record.alpha);
    }
}

SkMatrix CairoDevice::getMatrix() const
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return fromCairoMatrix(m);
}

void CairoDevice::setMatrix(const SkMatrix& matrix)
{
    const cairo_matrix_t m = toCairoMatrix(matrix);
    cairo_set_matrix(cr, &m);
}

void CairoDevice::concat(const SkMatrix& matrix)
{
    const cairo_matrix_t m = toCairoMatrix(matrix);
    // The new matrix acts on points before the current one, whereas setMatrix() replaces it.
    cairo_transform(cr, &m);
}

void CairoDevice::clip(const SkShape& shape, SkClipOp op, bool antiAlias)
{
    cairo_new_path(cr);
    cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (op == SkClipOp::kIntersect)
    {
        emitShape(cr, shape);
        cairo_set_fill_rule(cr, cairoFillRule(shape.fillType()));
    }
    else
    {
        // Clip-out: the current extent (grown by 1) with the shape cut out of it, for simple closed shapes.
        double x1, y1, x2, y2;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        // Under the even-odd rule the rectangle counts once and the shape inside it twice, so the
        // shape's interior drops out. The extra 1 keeps the outer edge clear of the existing clip.
        cairo_rectangle(cr, x1 - 1, y1 - 1, x2 - x1 + 2, y2 - y1 + 2);
        emitShape(cr, shape);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    }
    // Cairo can only narrow a clip, so widening it again takes a restore().
    cairo_clip(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // Tells pushKeptLayer() that there are clip rectangles to copy.
    clipped = true;
}

void CairoDevice::drawPaint(const SkPaint& paint)
{
    setSource(cr, paint);
    cairo_set_operator(cr, cairoOperator(paint.getBlendMode()));
    cairo_paint(cr);
}

void CairoDevice::drawShape(const SkShape& shape, const SkPaint& paint)
{
    if (paint.getMaskFilter())
    {
        drawBlurred(shape, paint);
        return;
    }
    setSource(cr, paint);
    cairo_set_operator(cr, cairoOperator(paint.getBlendMode()));
    renderShape(cr, shape, paint);
}

void CairoDevice::drawBlurred(const SkShape& shape, const SkPaint& paint)
{
    const SkMaskFilter& filter = *paint.getMaskFilter();
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    const float sigma = float(filter.sigma() * (filter.respectsCTM() ? maxScaleOf(matrix) : 1.0));
    const float margin = float(blurMargin(sigma));

    // The blur spreads beyond the shape; the clip limits only what is composited.
    SkRect bounds = deviceBoundsOf(cr, shape, paint).makeOutset(margin, margin);
    // The clip is grown by the margin too: with a margin of 6, a shape ending 4 pixels outside the
    // clip still blurs into it. When nothing overlaps, there is nothing to draw.
    if (!bounds.intersect(deviceClipExtents(cr).makeOutset(margin, margin)))
        return;
    const SkIRect area = bounds.roundOut();
    cairo_surface_t* mask = makeMask(area.width(), area.height());
    if (!mask)
        return;

    cairo_t* coverage = cairo_create(mask);
    cairo_matrix_t shifted = matrix;
    // The shift is in device pixels, after the draw's own transform: with area.fLeft at 40, device
    // x = 45 goes to mask column 5, and compositing the mask at 40 brings it back.
    shifted.x0 -= area.fLeft;
    shifted.y0 -= area.fTop;
    cairo_set_matrix(coverage, &shifted);
    // Opaque, because the mask records coverage only; colour and alpha come from the paint's
    // source below.
    cairo_set_source_rgba(coverage, 0, 0, 0, 1);
    renderShape(coverage, shape, paint);
    cairo_destroy(coverage);

    cairo_surface_flush(mask);
    blurMask(cairo_image_surface_get_data(mask), area.width(), area.height(), cairo_image_surface_get_stride(mask), sigma, sigma);
    cairo_surface_mark_dirty(mask);

    // The source is fixed in the draw's user space before the matrix is dropped for the mask.
    setSource(cr, paint);
    cairo_set_operator(cr, cairoOperator(paint.getBlendMode()));
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, mask, area.fLeft, area.fTop);
    cairo_set_matrix(cr, &matrix);
    cairo_surface_destroy(mask);
}

void CairoDevice::drawSurface(SkSurface& source, SkScalar x, SkScalar y, const SkSamplingOptions& sampling,
                              const SkPaint* paint)
{
    cairo_surface_t* src = SkSurfaceAccess::cairoSurface(source);
    // Completes pending drawing in the source before its pixels are read.
    cairo_surface_flush(src);
    // x and y are in user space, so the current matrix moves and scales the pixels along with
    // them.
    cairo_set_source_surface(cr, src, x, y);
    // Cairo's good filter is bilinear, but averages every source pixel under a destination pixel where it
    // scales down by more than a third (a colour glyph's bitmap drawn at text size).
    cairo_pattern_set_filter(cairo_get_source(cr),
                             sampling.filter == SkFilterMode::kLinear ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, paint ? cairoOperator(paint->getBlendMode()) : CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, paint ? paint->getAlphaf() : 1.0);
}

void CairoDevice::flush() { cairo_surface_flush(target); }

SkISize CairoDevice::size() const
{
    // Only image surfaces can be asked for their size; other kinds report 0 x 0.
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    return { cairo_image_surface_get_width(target), cairo_image_surface_get_height(target) };
}
