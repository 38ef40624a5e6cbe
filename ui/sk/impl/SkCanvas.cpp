/*
 * Forwards canvas calls to the device it owns, which holds the save stack, matrix and clip, so the
 * canvas has no drawing state of its own to keep in step. Geometry calls wrap the caller's
 * rectangle, path or points in an SkShape and pass it on with the paint or clip settings. Matrix
 * helpers build an SkMatrix and concatenate it onto the device's current one. Saves and restores
 * must be paired by the caller, or unwound with restoreToCount.
 */
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkSurface.h"
#include "ui/sk/impl/SkBaseDevice.h"

#include <algorithm>

// The device is owned, while the surface is a plain pointer that may be null and is used only by
// flush.
SkCanvas::SkCanvas(std::unique_ptr<SkBaseDevice> device, SkSurface* owner) : dev(std::move(device)), surface(owner) {}

SkCanvas::~SkCanvas() = default;

int SkCanvas::save()
{
    // The count is read before the push, so passing it to restoreToCount undoes this save: at
    // depth 3 it returns 3 and leaves depth 4.
    const int count = dev->saveCount();
    dev->save();
    return count;
}

int SkCanvas::saveLayer(const SkRect* bounds, const SkPaint* paint)
{
    const int count = dev->saveCount();
    dev->saveLayer(paint);
    return count;
}

int SkCanvas::saveLayerAlpha(const SkRect* bounds, U8CPU alpha)
{
    SkPaint paint;
    paint.setAlpha(alpha);
    return saveLayer(bounds, &paint);
}

void SkCanvas::restore()
{
    // Surplus restores are ignored here, which keeps the device's precondition.
    if (dev->saveCount() > 1)
        dev->restore();
}

int SkCanvas::getSaveCount() const { return dev->saveCount(); }

void SkCanvas::restoreToCount(int saveCount)
{
    // Zero or negative counts become 1, so the loop stops at the base level. A count at or above
    // the current depth pops nothing.
    saveCount = std::max(saveCount, 1);
    while (dev->saveCount() > saveCount)
        dev->restore();
}

void SkCanvas::translate(SkScalar dx, SkScalar dy) { dev->concat(SkMatrix::Translate(dx, dy)); }
void SkCanvas::scale(SkScalar sx, SkScalar sy) { dev->concat(SkMatrix::Scale(sx, sy)); }
void SkCanvas::rotate(SkScalar degrees) { dev->concat(SkMatrix::RotateDeg(degrees)); }
void SkCanvas::rotate(SkScalar degrees, SkScalar px, SkScalar py) { dev->concat(SkMatrix::RotateDeg(degrees, { px, py })); }
void SkCanvas::concat(const SkMatrix& matrix) { dev->concat(matrix); }
void SkCanvas::setMatrix(const SkMatrix& matrix) { dev->setMatrix(matrix); }
void SkCanvas::resetMatrix() { dev->setMatrix(SkMatrix::I()); }
SkMatrix SkCanvas::getTotalMatrix() const { return dev->getMatrix(); }
SkM44 SkCanvas::getLocalToDevice() const { return SkM44(dev->getMatrix()); }

void SkCanvas::clipRect(const SkRect& rect, SkClipOp op, bool doAntiAlias) { dev->clip(SkShape::Rect(rect), op, doAntiAlias); }
void SkCanvas::clipRRect(const SkRRect& rrect, SkClipOp op, bool doAntiAlias) { dev->clip(SkShape::RRect(rrect), op, doAntiAlias); }
void SkCanvas::clipPath(const SkPath& path, SkClipOp op, bool doAntiAlias) { dev->clip(SkShape::Path(path), op, doAntiAlias); }

void SkCanvas::drawColor(SkColor color, SkBlendMode mode) { drawColor(SkColor4f::FromColor(color), mode); }

void SkCanvas::drawColor(const SkColor4f& color, SkBlendMode mode)
{
    SkPaint paint(color);
    paint.setBlendMode(mode);
    dev->drawPaint(paint);
}

void SkCanvas::drawPaint(const SkPaint& paint) { dev->drawPaint(paint); }
void SkCanvas::drawRect(const SkRect& rect, const SkPaint& paint) { dev->drawShape(SkShape::Rect(rect), paint); }
void SkCanvas::drawRRect(const SkRRect& rrect, const SkPaint& paint) { dev->drawShape(SkShape::RRect(rrect), paint); }
void SkCanvas::drawOval(const SkRect& oval, const SkPaint& paint) { dev->drawShape(SkShape::Oval(oval), paint); }

void SkCanvas::drawCircle(SkScalar cx, SkScalar cy, SkScalar radius, const SkPaint& paint)
{
    // A negative or NaN radius draws nothing. Centre (10, 10) with radius 4 gives the oval 6, 6,
    // 14, 14.
    if (radius >= 0)
        drawOval(SkRect::MakeLTRB(cx - radius, cy - radius, cx + radius, cy + radius), paint);
}

void SkCanvas::drawLine(SkScalar x0, SkScalar y0, SkScalar x1, SkScalar y1, const SkPaint& paint)
{
    // The shape will only point at this stack array, so a device must copy the points if it needs
    // them after drawShape returns.
    const SkPoint pts[2] = { { x0, y0 }, { x1, y1 } };
    drawPoints(kLines_PointMode, 2, pts, paint);
}

void SkCanvas::drawPoints(PointMode mode, size_t count, const SkPoint pts[], const SkPaint& paint)
{
    if (count == 0 || pts == nullptr)
        return;
    dev->drawShape(SkShape::Points(mode, count, pts), paint);
}

void SkCanvas::drawPath(const SkPath& path, const SkPaint& paint) { dev->drawShape(SkShape::Path(path), paint); }

void SkCanvas::flush()
{
    // With an owning surface the flush goes through it rather than straight to the device.
    if (surface)
        surface->flush();
    else
        dev->flush();
}

SkISize SkCanvas::getBaseLayerSize() const { return dev->size(); }
GrRecordingContext* SkCanvas::recordingContext() const { return dev->recordingContext(); }
