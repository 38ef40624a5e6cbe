#pragma once

#include "ui/sk/SkColor.h"
#include "ui/sk/SkFontTypes.h"
#include "ui/sk/SkM44.h"
#include "ui/sk/SkMatrix.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkPath.h"
#include "ui/sk/SkRRect.h"
#include "ui/sk/SkTypes.h"

#include <memory>
#include <string>

class GrRecordingContext;
class SkBaseDevice;
class SkFont;
class SkTextBlob;
class SkSurface;

enum class SkClipOp
{
    kDifference,
    kIntersect,
};

// Draws into a device (pixels through Cairo, or a recorder in tests). Holds the save stack:
// save count starts at 1; layers (saveLayer) are composited when they are restored.
// Matrix and clip live in the device. One thread at a time.
class SkCanvas
{
public:
    enum PointMode
    {
        kPoints_PointMode,
        kLines_PointMode,
        kPolygon_PointMode,
    };

    // surface: the owner reported by getSurface (may be null).
    explicit SkCanvas(std::unique_ptr<SkBaseDevice> device, SkSurface* surface = nullptr);
    SkCanvas(const SkCanvas&) = delete;
    SkCanvas& operator=(const SkCanvas&) = delete;
    ~SkCanvas();

    int save();
    // An offscreen layer covering the clip; at restore it is drawn back at the paint's alpha, through
    // the paint's image filter when it has one. bounds is only a hint.
    int saveLayer(const SkRect* bounds, const SkPaint* paint);
    int saveLayerAlpha(const SkRect* bounds, U8CPU alpha);
    void restore();
    int getSaveCount() const;
    // Restores (layers included) until the count is saveCount; counts below 1 count as 1.
    void restoreToCount(int saveCount);

    void translate(SkScalar dx, SkScalar dy);
    void scale(SkScalar sx, SkScalar sy);
    void rotate(SkScalar degrees);
    void rotate(SkScalar degrees, SkScalar px, SkScalar py);
    void concat(const SkMatrix& matrix);
    void setMatrix(const SkMatrix& matrix);
    void resetMatrix();
    SkMatrix getTotalMatrix() const;
    SkM44 getLocalToDevice() const;

    void clipRect(const SkRect& rect, SkClipOp op, bool doAntiAlias);
    void clipRect(const SkRect& rect, bool doAntiAlias = false) { clipRect(rect, SkClipOp::kIntersect, doAntiAlias); }
    void clipRRect(const SkRRect& rrect, SkClipOp op, bool doAntiAlias);
    void clipRRect(const SkRRect& rrect, bool doAntiAlias = false) { clipRRect(rrect, SkClipOp::kIntersect, doAntiAlias); }
    void clipPath(const SkPath& path, SkClipOp op, bool doAntiAlias);
    void clipPath(const SkPath& path, bool doAntiAlias = false) { clipPath(path, SkClipOp::kIntersect, doAntiAlias); }

    // Fills the clip.
    void drawColor(SkColor color, SkBlendMode mode = SkBlendMode::kSrcOver);
    void drawColor(const SkColor4f& color, SkBlendMode mode = SkBlendMode::kSrcOver);
    void clear(SkColor color) { drawColor(color, SkBlendMode::kSrc); }
    void clear(const SkColor4f& color) { drawColor(color, SkBlendMode::kSrc); }
    void drawPaint(const SkPaint& paint);

    void drawRect(const SkRect& rect, const SkPaint& paint);
    void drawRRect(const SkRRect& rrect, const SkPaint& paint);
    void drawOval(const SkRect& oval, const SkPaint& paint);
    void drawCircle(SkScalar cx, SkScalar cy, SkScalar radius, const SkPaint& paint);
    void drawCircle(SkPoint center, SkScalar radius, const SkPaint& paint) { drawCircle(center.fX, center.fY, radius, paint); }
    // Lines and points are always stroked.
    void drawLine(SkScalar x0, SkScalar y0, SkScalar x1, SkScalar y1, const SkPaint& paint);
    void drawLine(SkPoint p0, SkPoint p1, const SkPaint& paint) { drawLine(p0.fX, p0.fY, p1.fX, p1.fY, paint); }
    // kLines: point pairs as separate segments; kPolygon: one open polyline; kPoints: a dot per point.
    void drawPoints(PointMode mode, size_t count, const SkPoint pts[], const SkPaint& paint);
    void drawPath(const SkPath& path, const SkPaint& paint);

    // Text: the glyph outlines of each run filled (or stroked) with the paint, (x, y) = the origin. Colour
    // glyphs keep their own colours at the paint's alpha where the paint plainly fills; a glyph nothing
    // can draw shows the missing-glyph box.
    void drawTextBlob(const SkTextBlob* blob, SkScalar x, SkScalar y, const SkPaint& paint);
    void drawTextBlob(const sk_sp<SkTextBlob>& blob, SkScalar x, SkScalar y, const SkPaint& paint)
    {
        drawTextBlob(blob.get(), x, y, paint);
    }
    // Character-map glyphs at their advances, no shaping and no fallback.
    void drawSimpleText(const void* text, size_t byteLength, SkTextEncoding encoding, SkScalar x, SkScalar y,
                        const SkFont& font, const SkPaint& paint);
    void drawString(const char* text, SkScalar x, SkScalar y, const SkFont& font, const SkPaint& paint)
    {
        drawSimpleText(text, text ? std::char_traits<char>::length(text) : 0, SkTextEncoding::kUTF8, x, y, font, paint);
    }

    // Finishes pending drawing into the surface (and uploads a texture surface).
    void flush();

    SkISize getBaseLayerSize() const;
    // Non-null only on "GPU mode" surfaces.
    GrRecordingContext* recordingContext() const;
    SkSurface* getSurface() const { return surface; }

    SkBaseDevice& device() const { return *dev; }

private:
    std::unique_ptr<SkBaseDevice> dev;
    SkSurface* surface;
};
