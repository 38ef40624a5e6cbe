#pragma once

#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkPath.h"
#include "ui/sk/SkRRect.h"
#include "ui/sk/SkSamplingOptions.h"

#include <cstddef>

class GrRecordingContext;
class SkSurface;

// A shape as the canvas hands it to a device: a reference to the caller's geometry, so that
// drawing a rectangle or a kept path allocates nothing.
struct SkShape
{
    enum class Kind
    {
        kRect,
        kRRect,
        kOval,
        kPath,
        kPoints,
    };

    static SkShape Rect(const SkRect& r) { return make(Kind::kRect, r); }
    static SkShape RRect(const SkRRect& r)
    {
        SkShape s = make(Kind::kRRect, r.rect());
        s.radii = r.getSimpleRadii();
        return s;
    }
    static SkShape Oval(const SkRect& r) { return make(Kind::kOval, r); }
    static SkShape Path(const SkPath& p)
    {
        SkShape s = make(Kind::kPath, {});
        s.path = &p;
        return s;
    }
    static SkShape Points(SkCanvas::PointMode mode, size_t count, const SkPoint pts[])
    {
        SkShape s = make(Kind::kPoints, {});
        s.points = pts;
        s.count = count;
        s.pointMode = mode;
        return s;
    }

    SkPathFillType fillType() const { return kind == Kind::kPath ? path->getFillType() : SkPathFillType::kWinding; }
    // The shape as a path (allocates): for path effects and blurs.
    SkPath toPath() const;

    Kind kind = Kind::kRect;
    SkRect rect;
    SkVector radii;
    const SkPath* path = nullptr;
    const SkPoint* points = nullptr;
    size_t count = 0;
    SkCanvas::PointMode pointMode = SkCanvas::kLines_PointMode;

private:
    static SkShape make(Kind k, const SkRect& r)
    {
        SkShape s;
        s.kind = k;
        s.rect = r;
        return s;
    }
};

// What a canvas draws into. The device keeps the save stack, the matrix and the clip.
// Text drawing joins this interface with the text classes.
class SkBaseDevice
{
public:
    virtual ~SkBaseDevice() = default;

    virtual void save() = 0;
    virtual void saveLayer(const SkPaint* paint) = 0;
    // Only called while saveCount() > 1.
    virtual void restore() = 0;
    virtual int saveCount() const = 0;

    virtual SkMatrix getMatrix() const = 0;
    virtual void setMatrix(const SkMatrix& matrix) = 0;
    virtual void concat(const SkMatrix& matrix) = 0;

    virtual void clip(const SkShape& shape, SkClipOp op, bool antiAlias) = 0;

    virtual void drawPaint(const SkPaint& paint) = 0;
    virtual void drawShape(const SkShape& shape, const SkPaint& paint) = 0;
    virtual void drawSurface(SkSurface& source, SkScalar x, SkScalar y, const SkSamplingOptions& sampling,
                             const SkPaint* paint) = 0;

    virtual void flush() = 0;
    virtual SkISize size() const = 0;
    virtual GrRecordingContext* recordingContext() const { return nullptr; }
};
