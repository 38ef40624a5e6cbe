/*
 * Builds, combines, inverts and applies 2D transforms, and converts them to and from 4x4 matrices.
 * The entries are stored row by row, with the translation in the third column, and points are
 * treated as column vectors. Products and inverses are computed in double and rounded to float at
 * the end. The builders go through MakeAll and so setAll, the one place that writes the entries by
 * name.
 */
#include "ui/sk/SkM44.h"
#include "ui/sk/SkMatrix.h"

#include <cmath>

// One shared identity for callers that need a reference; it relies on the default constructor
// producing the identity.
const SkMatrix& SkMatrix::I()
{
    static const SkMatrix identity;
    return identity;
}

SkMatrix SkMatrix::MakeAll(SkScalar scaleX, SkScalar skewX, SkScalar transX, SkScalar skewY, SkScalar scaleY,
                           SkScalar transY, SkScalar p0, SkScalar p1, SkScalar p2)
{
    SkMatrix r;
    r.setAll(scaleX, skewX, transX, skewY, scaleY, transY, p0, p1, p2);
    return r;
}

SkMatrix& SkMatrix::setAll(SkScalar scaleX, SkScalar skewX, SkScalar transX, SkScalar skewY, SkScalar scaleY,
                           SkScalar transY, SkScalar p0, SkScalar p1, SkScalar p2)
{
    m[kMScaleX] = scaleX;
    m[kMSkewX] = skewX;
    m[kMTransX] = transX;
    m[kMSkewY] = skewY;
    m[kMScaleY] = scaleY;
    m[kMTransY] = transY;
    m[kMPersp0] = p0;
    m[kMPersp1] = p1;
    m[kMPersp2] = p2;
    return *this;
}

SkMatrix SkMatrix::Translate(SkScalar dx, SkScalar dy) { return MakeAll(1, 0, dx, 0, 1, dy); }
SkMatrix SkMatrix::Scale(SkScalar sx, SkScalar sy) { return MakeAll(sx, 0, 0, 0, sy, 0); }

// A positive angle turns the x axis towards the y axis: (1, 0) maps to (cos, sin).
SkMatrix SkMatrix::RotateRad(SkScalar radians)
{
    const double s = std::sin(double(radians)), c = std::cos(double(radians));
    return MakeAll(float(c), float(-s), 0, float(s), float(c), 0);
}

SkMatrix SkMatrix::RotateDeg(SkScalar degrees)
{
    // Exact quarter turns keep exact zeros.
    const double turns = double(degrees) / 90.0;
    // 45 degrees gives 0.5 turns and takes the general route; 360 gives 4 and ends up exactly
    // equal to the identity.
    if (turns == std::floor(turns))
    {
        static constexpr float sines[4] = { 0, 1, 0, -1 };
        // The remainder is made non-negative: -90 gives turns -1, then -1 + 4 = 3, so s = -1 and c
        // = sines[0] = 0. The cosine is the sine one quarter turn further on.
        const int q = int(((long long)turns % 4 + 4) % 4);
        const float s = sines[q], c = sines[(q + 1) % 4];
        return MakeAll(c, -s, 0, s, c, 0);
    }
    return RotateRad(float(double(degrees) * M_PI / 180.0));
}

// The pivot stays in place: 90 degrees about (10, 0) takes (11, 0) to (1, 0), then (0, 1), then
// (10, 1).
SkMatrix SkMatrix::RotateDeg(SkScalar degrees, SkPoint pivot)
{
    SkMatrix r = RotateDeg(degrees);
    // Translate to the pivot, rotate, translate back.
    return Concat(Translate(pivot.fX, pivot.fY), Concat(r, Translate(-pivot.fX, -pivot.fY)));
}

// The result applies b first, then a. Concat(Scale(2, 2), Translate(3, 0)) moves the origin to 6;
// with the arguments swapped it moves to 3.
SkMatrix SkMatrix::Concat(const SkMatrix& a, const SkMatrix& b)
{
    const double a0 = a.m[0], a1 = a.m[1], a2 = a.m[2], a3 = a.m[3], a4 = a.m[4], a5 = a.m[5];
    const double b0 = b.m[0], b1 = b.m[1], b2 = b.m[2], b3 = b.m[3], b4 = b.m[4], b5 = b.m[5];
    return MakeAll(float(a0 * b0 + a1 * b3), float(a0 * b1 + a1 * b4), float(a0 * b2 + a1 * b5 + a2),
                   float(a3 * b0 + a4 * b3), float(a3 * b1 + a4 * b4), float(a3 * b2 + a4 * b5 + a5));
}

bool SkMatrix::isIdentity() const { return *this == I(); }

// Returns false and leaves the output untouched when the matrix cannot be inverted. A null output
// just asks whether it can.
bool SkMatrix::invert(SkMatrix* inverse) const
{
    const double det = double(m[0]) * m[4] - double(m[1]) * m[3];
    if (det == 0 || !std::isfinite(det))
        return false;
    const double inv = 1.0 / det;
    // Scale 2 and 4 with translation (6, 8) has determinant 8, giving scales 0.5 and 0.25 and
    // translation (-3, -2). All values are computed before the write, so inverse may point to this
    // matrix.
    const double s0 = m[4] * inv, s1 = -m[1] * inv, s3 = -m[3] * inv, s4 = m[0] * inv;
    const double t0 = -(s0 * m[2] + s1 * m[5]), t1 = -(s3 * m[2] + s4 * m[5]);
    if (inverse)
        inverse->setAll(float(s0), float(s1), float(t0), float(s3), float(s4), float(t1));
    return true;
}

void SkMatrix::mapPoints(SkPoint dst[], const SkPoint src[], int count) const
{
    for (int i = 0; i < count; ++i)
        dst[i] = mapPoint(src[i]);
}

// All four corners are needed because a rotation can make any of them the extreme one: 90 degrees
// turns {0, 0, 2, 1} into {-1, 0, 0, 2}. The result is ordered even after mirroring.
SkRect SkMatrix::mapRect(const SkRect& src) const
{
    const SkPoint corners[4] = { mapXY(src.fLeft, src.fTop), mapXY(src.fRight, src.fTop),
                                 mapXY(src.fRight, src.fBottom), mapXY(src.fLeft, src.fBottom) };
    SkRect r { corners[0].fX, corners[0].fY, corners[0].fX, corners[0].fY };
    for (const SkPoint& p : corners)
    {
        r.fLeft = std::min(r.fLeft, p.fX);
        r.fTop = std::min(r.fTop, p.fY);
        r.fRight = std::max(r.fRight, p.fX);
        r.fBottom = std::max(r.fBottom, p.fY);
    }
    return r;
}

// The length of the longer mapped unit axis, so a rotation combined with a uniform scale of 3
// gives 3.
SkScalar SkMatrix::getMaxScale() const
{
    return float(std::sqrt(std::max(double(m[0]) * m[0] + double(m[3]) * m[3], double(m[1]) * m[1] + double(m[4]) * m[4])));
}

// Exact comparison without tolerance; 0 equals -0, and a matrix holding NaN does not even equal
// itself.
bool operator==(const SkMatrix& a, const SkMatrix& b)
{
    for (int i = 0; i < 9; ++i)
        if (a.m[i] != b.m[i])
            return false;
    return true;
}

// Index 2 is the z axis, so the 2D translation goes to column 3.
SkM44::SkM44(const SkMatrix& m)
{
    setRC(0, 0, m.getScaleX());
    setRC(0, 1, m.getSkewX());
    setRC(0, 3, m.getTranslateX());
    setRC(1, 0, m.getSkewY());
    setRC(1, 1, m.getScaleY());
    setRC(1, 3, m.getTranslateY());
}

// Drops the z row and column.
SkMatrix SkM44::asM33() const
{
    return SkMatrix::MakeAll(rc(0, 0), rc(0, 1), rc(0, 3), rc(1, 0), rc(1, 1), rc(1, 3), rc(3, 0), rc(3, 1), rc(3, 3));
}
