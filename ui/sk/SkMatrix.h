#pragma once

#include "ui/sk/SkTypes.h"

// 3 x 3 affine matrix (the perspective row stays 0, 0, 1). Row-major indices as the platform
// names them: scaleX, skewX, transX, skewY, scaleY, transY, persp0, persp1, persp2.
// Maps (x, y) to (scaleX x + skewX y + transX, skewY x + scaleY y + transY).
class SkMatrix
{
public:
    enum
    {
        kMScaleX,
        kMSkewX,
        kMTransX,
        kMSkewY,
        kMScaleY,
        kMTransY,
        kMPersp0,
        kMPersp1,
        kMPersp2,
    };

    constexpr SkMatrix() = default;

    static const SkMatrix& I();
    static SkMatrix Translate(SkScalar dx, SkScalar dy);
    static SkMatrix Scale(SkScalar sx, SkScalar sy);
    static SkMatrix RotateDeg(SkScalar degrees);
    static SkMatrix RotateDeg(SkScalar degrees, SkPoint pivot);
    static SkMatrix RotateRad(SkScalar radians);
    static SkMatrix MakeAll(SkScalar scaleX, SkScalar skewX, SkScalar transX, SkScalar skewY, SkScalar scaleY,
                            SkScalar transY, SkScalar p0 = 0, SkScalar p1 = 0, SkScalar p2 = 1);
    // a x b: b is applied first.
    static SkMatrix Concat(const SkMatrix& a, const SkMatrix& b);

    SkMatrix& setAll(SkScalar scaleX, SkScalar skewX, SkScalar transX, SkScalar skewY, SkScalar scaleY,
                     SkScalar transY, SkScalar p0 = 0, SkScalar p1 = 0, SkScalar p2 = 1);
    SkMatrix& setIdentity() { return *this = SkMatrix(); }
    SkMatrix& reset() { return setIdentity(); }

    // this = this x m (m applied first).
    SkMatrix& preConcat(const SkMatrix& m) { return *this = Concat(*this, m); }

    SkScalar operator[](int index) const { return m[index]; }
    SkScalar get(int index) const { return m[index]; }
    void set(int index, SkScalar value) { m[index] = value; }
    SkScalar getScaleX() const { return m[kMScaleX]; }
    SkScalar getScaleY() const { return m[kMScaleY]; }
    SkScalar getSkewX() const { return m[kMSkewX]; }
    SkScalar getSkewY() const { return m[kMSkewY]; }
    SkScalar getTranslateX() const { return m[kMTransX]; }
    SkScalar getTranslateY() const { return m[kMTransY]; }

    bool isIdentity() const;
    bool isTranslate() const { return m[kMScaleX] == 1 && m[kMScaleY] == 1 && m[kMSkewX] == 0 && m[kMSkewY] == 0; }
    // False, leaving inverse untouched, when the matrix is singular.
    bool invert(SkMatrix* inverse) const;

    SkPoint mapXY(SkScalar x, SkScalar y) const
    {
        return { m[kMScaleX] * x + m[kMSkewX] * y + m[kMTransX], m[kMSkewY] * x + m[kMScaleY] * y + m[kMTransY] };
    }
    SkPoint mapPoint(SkPoint p) const { return mapXY(p.fX, p.fY); }
    // Vectors ignore the translation.
    SkVector mapVector(SkScalar dx, SkScalar dy) const
    {
        return { m[kMScaleX] * dx + m[kMSkewX] * dy, m[kMSkewY] * dx + m[kMScaleY] * dy };
    }
    void mapPoints(SkPoint dst[], const SkPoint src[], int count) const;
    void mapPoints(SkPoint pts[], int count) const { mapPoints(pts, pts, count); }
    // Bounds of the four mapped corners.
    SkRect mapRect(const SkRect& src) const;
    bool mapRect(SkRect* dst, const SkRect& src) const
    {
        *dst = mapRect(src);
        return isTranslate() || (m[kMSkewX] == 0 && m[kMSkewY] == 0) || (m[kMScaleX] == 0 && m[kMScaleY] == 0);
    }
    // The largest factor by which the matrix stretches a length (for tolerances and blur radii).
    SkScalar getMaxScale() const;

    friend bool operator==(const SkMatrix& a, const SkMatrix& b);
    friend bool operator!=(const SkMatrix& a, const SkMatrix& b) { return !(a == b); }

private:
    SkScalar m[9] { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
};
