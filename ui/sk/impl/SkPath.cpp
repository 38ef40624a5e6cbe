/*
 * Records paths as verbs, answers geometric questions about them and measures their contours. A
 * path keeps separate lists of verbs, points and conic weights; a verb consumes a fixed number of
 * points, so the lists must grow together and be read in step. The building calls keep that rule
 * and insert a missing move before a segment. Hit tests are handed to cairo, while tight bounds
 * and lengths come from flattening the curves into short lines.
 */
#include "ui/sk/SkPath.h"
#include "ui/sk/SkPathMeasure.h"
#include "ui/sk/SkRRect.h"
#include "ui/sk/impl/CairoPath.h"

#include <cmath>

namespace
{
int pointsOfVerb(uint8_t verb)
{
    // Indexed by verb: move, line, quad, conic, cubic, close. A curve's starting point is not
    // counted, as it belongs to the verb before.
    static constexpr int counts[6] = { 1, 1, 2, 2, 3, 0 };
    return verb < 6 ? counts[verb] : -1;
}
}

// Builds a path from raw arrays in two passes: the first checks that the verbs are known and the
// counts agree, the second replays them. On a mismatch the result is an empty path.
SkPath SkPath::Make(const SkPoint points[], int pointCount, const uint8_t verbs[], int verbCount,
                    const SkScalar conicWeights[], int conicWeightCount, SkPathFillType fillType, bool isVolatile)
{
    if (pointCount < 0 || verbCount < 0 || conicWeightCount < 0)
        return SkPath();
    int needPoints = 0, needWeights = 0;
    for (int i = 0; i < verbCount; ++i)
    {
        const int n = pointsOfVerb(verbs[i]);
        if (n < 0)
            return SkPath();
        needPoints += n;
        needWeights += verbs[i] == uint8_t(SkPathVerb::kConic) ? 1 : 0;
    }
    // Points must match exactly: move, line, quad needs 1 + 1 + 2 = 4. Spare conic weights are
    // tolerated, missing ones are not.
    if (needPoints != pointCount || needWeights > conicWeightCount || (needWeights > 0 && conicWeights == nullptr))
        return SkPath();

    // Rebuilt through the builders, so a contour that does not start with a move gets one.
    SkPath path;
    // p advances by each verb's point count, w only on a conic.
    int p = 0, w = 0;
    for (int i = 0; i < verbCount; ++i)
    {
        switch (SkPathVerb(verbs[i]))
        {
        case SkPathVerb::kMove: path.moveTo(points[p]); break;
        case SkPathVerb::kLine: path.lineTo(points[p]); break;
        case SkPathVerb::kQuad: path.quadTo(points[p], points[p + 1]); break;
        case SkPathVerb::kConic: path.conicTo(points[p], points[p + 1], conicWeights[w++]); break;
        case SkPathVerb::kCubic: path.cubicTo(points[p], points[p + 1], points[p + 2]); break;
        case SkPathVerb::kClose: path.close(); break;
        }
        p += pointsOfVerb(verbs[i]);
    }
    path.setFillType(fillType);
    path.setIsVolatile(isVolatile);
    return path;
}

// Makes sure a segment has a starting point. An empty path starts at the origin; after a close,
// drawing resumes where the closed contour began, so a line after a closed rectangle starts at its
// first corner.
void SkPath::injectMoveIfNeeded()
{
    if (verbList.empty())
        moveTo(0, 0);
    else if (verbList.back() == SkPathVerb::kClose)
        moveTo(pointList[size_t(lastMoveIndex)]);
}

SkPath& SkPath::moveTo(SkScalar x, SkScalar y)
{
    // Taken before the push, so it is the index of the point about to be added.
    lastMoveIndex = int(pointList.size());
    verbList.push_back(SkPathVerb::kMove);
    pointList.push_back({ x, y });
    return *this;
}

SkPath& SkPath::lineTo(SkScalar x, SkScalar y)
{
    injectMoveIfNeeded();
    verbList.push_back(SkPathVerb::kLine);
    pointList.push_back({ x, y });
    return *this;
}

SkPath& SkPath::quadTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2)
{
    injectMoveIfNeeded();
    verbList.push_back(SkPathVerb::kQuad);
    pointList.push_back({ x1, y1 });
    pointList.push_back({ x2, y2 });
    return *this;
}

SkPath& SkPath::conicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar weight)
{
    injectMoveIfNeeded();
    verbList.push_back(SkPathVerb::kConic);
    pointList.push_back({ x1, y1 });
    pointList.push_back({ x2, y2 });
    weightList.push_back(weight);
    return *this;
}

SkPath& SkPath::cubicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar x3, SkScalar y3)
{
    injectMoveIfNeeded();
    verbList.push_back(SkPathVerb::kCubic);
    pointList.push_back({ x1, y1 });
    pointList.push_back({ x2, y2 });
    pointList.push_back({ x3, y3 });
    return *this;
}

// lastMoveIndex is left alone, because the next segment needs it to find the start of the contour
// just closed.
SkPath& SkPath::close()
{
    // Closing nothing, or closing twice, adds nothing.
    if (!verbList.empty() && verbList.back() != SkPathVerb::kClose)
        verbList.push_back(SkPathVerb::kClose);
    return *this;
}

// Starts at the top left. Only three edges are added; the close draws the fourth. With y pointing
// down, clockwise goes right first.
SkPath& SkPath::addRect(const SkRect& r, SkPathDirection dir)
{
    moveTo(r.fLeft, r.fTop);
    if (dir == SkPathDirection::kCW)
    {
        lineTo(r.fRight, r.fTop);
        lineTo(r.fRight, r.fBottom);
        lineTo(r.fLeft, r.fBottom);
    }
    else
    {
        lineTo(r.fLeft, r.fBottom);
        lineTo(r.fRight, r.fBottom);
        lineTo(r.fRight, r.fTop);
    }
    return close();
}

SkPath& SkPath::addRRect(const SkRRect& rr, SkPathDirection dir)
{
    const SkRect& r = rr.rect();
    const SkVector radii = rr.getSimpleRadii();
    // Without a radius in either direction the corners are square, and curves would collapse to
    // points.
    if (radii.fX <= 0 || radii.fY <= 0)
        return addRect(r, dir);
    // Each corner is one cubic approximating a quarter ellipse. k is measured from the corner: for
    // radius 10 the control points lie about 4.48 from the corner and 5.52 from the ends of the
    // arc.
    const float k = 1 - 0.5522847498f;
    const float rx = radii.fX, ry = radii.fY, kx = rx * k, ky = ry * k;
    const float l = r.fLeft, t = r.fTop, rt = r.fRight, b = r.fBottom;
    if (dir == SkPathDirection::kCW)
    {
        moveTo(l + rx, t);
        lineTo(rt - rx, t);
        cubicTo(rt - kx, t, rt, t + ky, rt, t + ry);
        lineTo(rt, b - ry);
        cubicTo(rt, b - ky, rt - kx, b, rt - rx, b);
        lineTo(l + rx, b);
        cubicTo(l + kx, b, l, b - ky, l, b - ry);
        lineTo(l, t + ry);
        cubicTo(l, t + ky, l + kx, t, l + rx, t);
    }
    else
    {
        moveTo(l + rx, t);
        cubicTo(l + kx, t, l, t + ky, l, t + ry);
        lineTo(l, b - ry);
        cubicTo(l, b - ky, l + kx, b, l + rx, b);
        lineTo(rt - rx, b);
        cubicTo(rt - kx, b, rt, b - ky, rt, b - ry);
        lineTo(rt, t + ry);
        cubicTo(rt, t + ky, rt - kx, t, rt - rx, t);
    }
    return close();
}

// Four cubics, one per quadrant, starting at the rightmost point. For {0, 0, 20, 10} that is (20,
// 5); clockwise then heads for the bottom at (10, 10).
SkPath& SkPath::addOval(const SkRect& r, SkPathDirection dir)
{
    const float cx = r.centerX(), cy = r.centerY(), rx = r.width() * 0.5f, ry = r.height() * 0.5f;
    const float kx = rx * 0.5522847498f, ky = ry * 0.5522847498f;
    moveTo(cx + rx, cy);
    if (dir == SkPathDirection::kCW)
    {
        cubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
        cubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
        cubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
        cubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    }
    else
    {
        cubicTo(cx + rx, cy - ky, cx + kx, cy - ry, cx, cy - ry);
        cubicTo(cx - kx, cy - ry, cx - rx, cy - ky, cx - rx, cy);
        cubicTo(cx - rx, cy + ky, cx - kx, cy + ry, cx, cy + ry);
        cubicTo(cx + kx, cy + ry, cx + rx, cy + ky, cx + rx, cy);
    }
    return close();
}

SkPath& SkPath::addCircle(SkScalar cx, SkScalar cy, SkScalar radius, SkPathDirection dir)
{
    // A zero, negative or NaN radius adds nothing.
    if (radius > 0)
        addOval(SkRect::MakeLTRB(cx - radius, cy - radius, cx + radius, cy + radius), dir);
    return *this;
}

SkPath& SkPath::addPath(const SkPath& src, SkScalar dx, SkScalar dy)
{
    return addPath(src, SkMatrix::Translate(dx, dy));
}

SkPath& SkPath::addPath(const SkPath& src, const SkMatrix& matrix)
{
    // Copy first: src may be this path.
    const SkPath copy = src;
    // Must be read before the points are appended, as it is the offset of the copied points in
    // this path.
    const size_t base = pointList.size();
    verbList.insert(verbList.end(), copy.verbList.begin(), copy.verbList.end());
    for (const SkPoint& p : copy.pointList)
        pointList.push_back(matrix.mapPoint(p));
    weightList.insert(weightList.end(), copy.weightList.begin(), copy.weightList.end());
    // Shifts the contour start to its new place: with 4 points already here, the copy's index 0
    // becomes 4. An empty source holds -1 and must not disturb the current value.
    if (copy.lastMoveIndex >= 0)
        lastMoveIndex = int(base) + copy.lastMoveIndex;
    return *this;
}

// Only points change; verbs and weights are carried over. dst may be this path, in which case the
// copy is skipped.
void SkPath::transform(const SkMatrix& matrix, SkPath* dst) const
{
    if (dst != this)
        *dst = *this;
    for (SkPoint& p : dst->pointList)
        p = matrix.mapPoint(p);
}

// The box of all stored points, control points included, so it can be larger than the curve
// itself.
SkRect SkPath::getBounds() const
{
    if (pointList.empty())
        return {};
    // Seeded with the first point rather than zeros, which would pull the origin into the box.
    SkRect r { pointList[0].fX, pointList[0].fY, pointList[0].fX, pointList[0].fY };
    for (const SkPoint& p : pointList)
    {
        r.fLeft = std::min(r.fLeft, p.fX);
        r.fTop = std::min(r.fTop, p.fY);
        r.fRight = std::max(r.fRight, p.fX);
        r.fBottom = std::max(r.fBottom, p.fY);
    }
    return r;
}

// Fits the curves instead of their control points: for the quad (0, 0), (5, 10), (10, 0) getBounds
// reaches down to 10, this one to about 5.
SkRect SkPath::computeTightBounds() const
{
    bool curved = false;
    for (const SkPathVerb v : verbList)
        curved |= v == SkPathVerb::kQuad || v == SkPathVerb::kConic || v == SkPathVerb::kCubic;
    // Without curves every stored point is an end of a line or a move, so the cheaper bounds are
    // already tight.
    if (!curved)
        return getBounds();

    // Points of a fine flattening lie on the curves, so their bounds are the curves' to within the tolerance;
    // lone move points count as in the control-point bounds.
    bool any = false;
    SkRect r;
    const auto add = [&](SkPoint p) {
        // The first point sets the box, for the same reason as in getBounds.
        if (!any)
            r = { p.fX, p.fY, p.fX, p.fY };
        any = true;
        r.fLeft = std::min(r.fLeft, p.fX);
        r.fTop = std::min(r.fTop, p.fY);
        r.fRight = std::max(r.fRight, p.fX);
        r.fBottom = std::max(r.fBottom, p.fY);
    };
    size_t pi = 0;
    for (const SkPathVerb v : verbList)
    {
        if (v == SkPathVerb::kMove)
            add(pointList[pi]);
        static constexpr int counts[6] = { 1, 1, 2, 2, 3, 0 };
        // Steps over the verb's points, so that pi stands on the next verb's first point.
        pi += size_t(counts[int(v)]);
    }
    for (const FlatContour& c : flattenPath(*this, 1e-4))
        for (const SkPoint& p : c.points)
            add(p);
    return r;
}

// On an empty path the output is set to the origin, so it is defined even when false is returned.
bool SkPath::getLastPt(SkPoint* last) const
{
    if (pointList.empty())
    {
        if (last)
            *last = {};
        return false;
    }
    if (last)
        *last = pointList.back();
    return true;
}

bool SkPath::contains(SkScalar x, SkScalar y) const
{
    if (verbList.empty())
        return false;
    cairo_t* cr = queryContext();
    emitPath(cr, *this);
    // The fill rule decides whether holes and overlaps count as inside, so it must be set before
    // the query.
    cairo_set_fill_rule(cr, cairoFillRule(fillType));
    const bool inside = cairo_in_fill(cr, x, y);
    // Clears the path from the context, so that it does not leak into the next use.
    cairo_new_path(cr);
    return inside;
}

// Returns every property to its default, the fill type included; rewind keeps the fill type.
SkPath& SkPath::reset()
{
    *this = SkPath();
    return *this;
}

// Empties the lists but, as clear does not shrink a vector, keeps their memory for rebuilding a
// similar path.
SkPath& SkPath::rewind()
{
    verbList.clear();
    pointList.clear();
    weightList.clear();
    lastMoveIndex = -1;
    return *this;
}

// Compares the geometry and fill type exactly; the volatile flag takes no part.
bool operator==(const SkPath& a, const SkPath& b)
{
    return a.fillType == b.fillType && a.verbList == b.verbList && a.pointList == b.pointList && a.weightList == b.weightList;
}

SkPathMeasure::SkPathMeasure(const SkPath& path, bool forceClosed, SkScalar resScale)
{
    setPath(&path, forceClosed);
}

// Measures all contours at once and keeps only lengths and closed flags, so later changes to the
// path are not noticed. A null path leaves nothing to measure.
void SkPathMeasure::setPath(const SkPath* path, bool forceClosed)
{
    lengths.clear();
    closed.clear();
    current = 0;
    if (!path)
        return;
    // The lengths are those of the flattened lines, so curves are measured approximately.
    for (const FlatContour& c : flattenPath(*path, 0.01))
    {
        double length = 0;
        for (size_t i = 1; i < c.points.size(); ++i)
            length += (c.points[i] - c.points[i - 1]).length();
        const bool isClosed = c.closed || forceClosed;
        // The closing edge counts as well: (0, 0), (3, 0), (3, 4) is 7 long when open and 12 when
        // closed. If the last point already equals the first, it adds 0.
        if (isClosed && c.points.size() > 1)
            length += (c.points.front() - c.points.back()).length();
        lengths.push_back(float(length));
        closed.push_back(isClosed);
    }
}

// Past the last contour, or with none, the length is 0 and isClosed is false.
SkScalar SkPathMeasure::getLength() const { return current < lengths.size() ? lengths[current] : 0; }
bool SkPathMeasure::isClosed() const { return current < closed.size() && closed[current]; }

// The first contour is current from the start, so read it before calling this. With two contours
// the calls return true, then false, and from then on current stays one past the end.
bool SkPathMeasure::nextContour()
{
    if (current >= lengths.size())
        return false;
    ++current;
    return current < lengths.size();
}
