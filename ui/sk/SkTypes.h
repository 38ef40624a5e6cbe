/*
 * Defines the plain value types for geometry and pixel formats. Rectangles store edges, not sizes,
 * and nothing sorts them: a rectangle whose edges meet or cross counts as empty, and its width or
 * height may be negative. Float rectangles become pixel rectangles through roundOut() or round(),
 * and Make() goes the other way.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Scalars, points, rectangles and sizes. Rectangles are left, top, right, bottom; pixel (i, j)
// covers [i, i + 1) x [j, j + 1), y down.
using SkScalar = float;
using U8CPU = unsigned int;

// Both a position and, as SkVector, a displacement. The factories use brace initialisation, so the
// order of the fields matters.
struct SkPoint
{
    SkScalar fX = 0;
    SkScalar fY = 0;

    static constexpr SkPoint Make(SkScalar x, SkScalar y) { return { x, y }; }
    SkScalar x() const { return fX; }
    SkScalar y() const { return fY; }
    void set(SkScalar x, SkScalar y)
    {
        fX = x;
        fY = y;
    }
    // hypot avoids the overflow that squaring large coordinates could cause.
    SkScalar length() const { return std::hypot(fX, fY); }

    friend SkPoint operator+(SkPoint a, SkPoint b) { return { a.fX + b.fX, a.fY + b.fY }; }
    friend SkPoint operator-(SkPoint a, SkPoint b) { return { a.fX - b.fX, a.fY - b.fY }; }
    friend SkPoint operator*(SkPoint a, SkScalar s) { return { a.fX * s, a.fY * s }; }
    // Exact comparison without tolerance; a NaN coordinate makes a point unequal even to itself.
    friend bool operator==(SkPoint a, SkPoint b) { return a.fX == b.fX && a.fY == b.fY; }
};
using SkVector = SkPoint;

struct SkIPoint
{
    int32_t fX = 0;
    int32_t fY = 0;
    static constexpr SkIPoint Make(int32_t x, int32_t y) { return { x, y }; }
};

struct SkISize
{
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    static constexpr SkISize Make(int32_t w, int32_t h) { return { w, h }; }
    int32_t width() const { return fWidth; }
    int32_t height() const { return fHeight; }
    bool isEmpty() const { return fWidth <= 0 || fHeight <= 0; }
};

struct SkIRect
{
    int32_t fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;

    static constexpr SkIRect MakeLTRB(int32_t l, int32_t t, int32_t r, int32_t b) { return { l, t, r, b }; }
    // x + w and y + h must fit in int32_t, as signed overflow is undefined.
    static constexpr SkIRect MakeXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return { x, y, x + w, y + h }; }
    static constexpr SkIRect MakeWH(int32_t w, int32_t h) { return { 0, 0, w, h }; }
    int32_t x() const { return fLeft; }
    int32_t y() const { return fTop; }
    int32_t width() const { return fRight - fLeft; }
    int32_t height() const { return fBottom - fTop; }
    bool isEmpty() const { return fLeft >= fRight || fTop >= fBottom; }
};

struct SkRect
{
    SkScalar fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;

    static constexpr SkRect MakeLTRB(SkScalar l, SkScalar t, SkScalar r, SkScalar b) { return { l, t, r, b }; }
    static constexpr SkRect MakeXYWH(SkScalar x, SkScalar y, SkScalar w, SkScalar h) { return { x, y, x + w, y + h }; }
    static constexpr SkRect MakeWH(SkScalar w, SkScalar h) { return { 0, 0, w, h }; }
    static constexpr SkRect MakeEmpty() { return {}; }
    // A float holds whole numbers exactly only up to 2^24, so an edge at 16777217 becomes
    // 16777216.
    static SkRect Make(const SkIRect& r) { return { SkScalar(r.fLeft), SkScalar(r.fTop), SkScalar(r.fRight), SkScalar(r.fBottom) }; }

    SkScalar x() const { return fLeft; }
    SkScalar y() const { return fTop; }
    SkScalar left() const { return fLeft; }
    SkScalar top() const { return fTop; }
    SkScalar right() const { return fRight; }
    SkScalar bottom() const { return fBottom; }
    SkScalar width() const { return fRight - fLeft; }
    SkScalar height() const { return fBottom - fTop; }
    SkScalar centerX() const { return (fLeft + fRight) * 0.5f; }
    SkScalar centerY() const { return (fTop + fBottom) * 0.5f; }
    // Empty also when a side is NaN.
    bool isEmpty() const { return !(fLeft < fRight && fTop < fBottom); }

    void offset(SkScalar dx, SkScalar dy)
    {
        fLeft += dx;
        fRight += dx;
        fTop += dy;
        fBottom += dy;
    }
    SkRect makeOffset(SkScalar dx, SkScalar dy) const
    {
        SkRect r = *this;
        r.offset(dx, dy);
        return r;
    }
    // Nothing is clamped: insetting 0..10 by 6 gives left 6 and right 4, which isEmpty() reports
    // as empty. Negative amounts grow the rectangle, which is how outset() works.
    void inset(SkScalar dx, SkScalar dy)
    {
        fLeft += dx;
        fRight -= dx;
        fTop += dy;
        fBottom -= dy;
    }
    void outset(SkScalar dx, SkScalar dy) { inset(-dx, -dy); }
    SkRect makeInset(SkScalar dx, SkScalar dy) const
    {
        SkRect r = *this;
        r.inset(dx, dy);
        return r;
    }
    SkRect makeOutset(SkScalar dx, SkScalar dy) const
    {
        SkRect r = *this;
        r.outset(dx, dy);
        return r;
    }

    // Grows to cover r as well; an empty r changes nothing, an empty this becomes r.
    void join(const SkRect& r)
    {
        // Without this test a default rectangle at the origin would drag the result to (0, 0).
        if (r.isEmpty())
            return;
        if (isEmpty())
        {
            *this = r;
            return;
        }
        fLeft = std::min(fLeft, r.fLeft);
        fTop = std::min(fTop, r.fTop);
        fRight = std::max(fRight, r.fRight);
        fBottom = std::max(fBottom, r.fBottom);
    }

    // Becomes the common part and returns true when there is one; else unchanged, false.
    bool intersect(const SkRect& r)
    {
        // Worked out in locals first, so that a failed call leaves this rectangle as it was.
        const SkScalar l = std::max(fLeft, r.fLeft), t = std::max(fTop, r.fTop);
        const SkScalar rr = std::min(fRight, r.fRight), b = std::min(fBottom, r.fBottom);
        // Strict comparison: rectangles that only share an edge, such as 0..10 and 10..20, have no
        // common part.
        if (!(l < rr && t < b))
            return false;
        *this = { l, t, rr, b };
        return true;
    }

    // The right and bottom edges are outside, so a point on the border of two adjoining rectangles
    // belongs to just one of them.
    bool contains(SkScalar x, SkScalar y) const { return x >= fLeft && x < fRight && y >= fTop && y < fBottom; }

    SkIRect roundOut() const
    {
        // The smallest pixel rectangle that covers this one: 1.2..3.1 becomes 1..4, and -0.5 goes
        // down to -1. Edges must be finite and fit in int32_t, or the conversion is undefined.
        return { int32_t(std::floor(fLeft)), int32_t(std::floor(fTop)), int32_t(std::ceil(fRight)), int32_t(std::ceil(fBottom)) };
    }
    SkIRect round() const
    {
        // Each edge goes to the nearest whole number, halves away from zero (2.5 to 3, -2.5 to
        // -3). A thin rectangle can vanish: 1.1..1.4 becomes 1..1.
        return { int32_t(std::lround(fLeft)), int32_t(std::lround(fTop)), int32_t(std::lround(fRight)), int32_t(std::lround(fBottom)) };
    }

    friend bool operator==(const SkRect& a, const SkRect& b)
    {
        return a.fLeft == b.fLeft && a.fTop == b.fTop && a.fRight == b.fRight && a.fBottom == b.fBottom;
    }
};

enum SkAlphaType
{
    kUnknown_SkAlphaType,
    kOpaque_SkAlphaType,
    kPremul_SkAlphaType,
    kUnpremul_SkAlphaType,
};

// Both 8888 types are stored as premultiplied B,G,R,A (native-endian ARGB32), as in JUCE images.
enum SkColorType
{
    kUnknown_SkColorType,
    kRGBA_8888_SkColorType,
    kBGRA_8888_SkColorType,
    // Shares its value with kBGRA_8888_SkColorType, so a switch cannot have a case for both.
    kN32_SkColorType = kBGRA_8888_SkColorType,
};
