#pragma once

#include "ui/sk/SkTypes.h"

// Rounded rectangle with the same elliptical radii at every corner. Radii are shrunk together
// (keeping their ratio) when they do not fit the rectangle.
class SkRRect
{
public:
    SkRRect() = default;

    static SkRRect MakeRect(const SkRect& r) { return MakeRectXY(r, 0, 0); }
    static SkRRect MakeRectXY(const SkRect& r, SkScalar rx, SkScalar ry);

    const SkRect& rect() const { return bounds; }
    const SkRect& getBounds() const { return bounds; }
    SkVector getSimpleRadii() const { return { radiusX, radiusY }; }
    SkScalar width() const { return bounds.width(); }
    SkScalar height() const { return bounds.height(); }
    bool isEmpty() const { return bounds.isEmpty(); }

    // Moves the edges in by (dx, dy) and the radii with them (never below 0).
    void inset(SkScalar dx, SkScalar dy, SkRRect* dst) const;
    void inset(SkScalar dx, SkScalar dy) { inset(dx, dy, this); }
    void outset(SkScalar dx, SkScalar dy, SkRRect* dst) const { inset(-dx, -dy, dst); }
    void outset(SkScalar dx, SkScalar dy) { inset(-dx, -dy, this); }
    SkRRect makeOffset(SkScalar dx, SkScalar dy) const
    {
        SkRRect r = *this;
        r.bounds.offset(dx, dy);
        return r;
    }

    friend bool operator==(const SkRRect& a, const SkRRect& b)
    {
        return a.bounds == b.bounds && a.radiusX == b.radiusX && a.radiusY == b.radiusY;
    }

private:
    SkRect bounds;
    SkScalar radiusX = 0;
    SkScalar radiusY = 0;
};
