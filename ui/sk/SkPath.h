#pragma once

#include "ui/sk/SkMatrix.h"
#include "ui/sk/SkTypes.h"

#include <cstdint>
#include <vector>

class SkRRect;

enum class SkPathFillType
{
    kWinding,
    kEvenOdd,
};

enum class SkPathDirection
{
    kCW,
    kCCW,
};

// Verb codes as stored files write them: 0 move (1 point), 1 line (1), 2 quad (2), 3 conic (2 and a
// weight), 4 cubic (3), 5 close (0).
enum class SkPathVerb : uint8_t
{
    kMove,
    kLine,
    kQuad,
    kConic,
    kCubic,
    kClose,
};

// A vector path: verbs, points and conic weights, with a fill rule. A value; copying copies.
// Drawn by emitting it into the backend at draw time (curves become cubics there).
class SkPath
{
public:
    SkPath() = default;

    // Builds a path from raw arrays. Points that do not match the verbs, an unknown verb, or a conic
    // without its weight give an empty path.
    static SkPath Make(const SkPoint points[], int pointCount, const uint8_t verbs[], int verbCount,
                       const SkScalar conicWeights[], int conicWeightCount, SkPathFillType fillType,
                       bool isVolatile = false);

    SkPath& moveTo(SkScalar x, SkScalar y);
    SkPath& moveTo(SkPoint p) { return moveTo(p.fX, p.fY); }
    SkPath& lineTo(SkScalar x, SkScalar y);
    SkPath& lineTo(SkPoint p) { return lineTo(p.fX, p.fY); }
    SkPath& quadTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2);
    SkPath& quadTo(SkPoint p1, SkPoint p2) { return quadTo(p1.fX, p1.fY, p2.fX, p2.fY); }
    SkPath& conicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar weight);
    SkPath& conicTo(SkPoint p1, SkPoint p2, SkScalar weight) { return conicTo(p1.fX, p1.fY, p2.fX, p2.fY, weight); }
    SkPath& cubicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar x3, SkScalar y3);
    SkPath& cubicTo(SkPoint p1, SkPoint p2, SkPoint p3) { return cubicTo(p1.fX, p1.fY, p2.fX, p2.fY, p3.fX, p3.fY); }
    SkPath& close();

    // Closed contours starting at the top-left corner (clockwise unless asked otherwise).
    SkPath& addRect(const SkRect& rect, SkPathDirection dir = SkPathDirection::kCW);
    SkPath& addRRect(const SkRRect& rrect, SkPathDirection dir = SkPathDirection::kCW);
    SkPath& addOval(const SkRect& oval, SkPathDirection dir = SkPathDirection::kCW);
    SkPath& addCircle(SkScalar cx, SkScalar cy, SkScalar radius, SkPathDirection dir = SkPathDirection::kCW);
    SkPath& addPath(const SkPath& src, SkScalar dx, SkScalar dy);
    SkPath& addPath(const SkPath& src, const SkMatrix& matrix);
    SkPath& addPath(const SkPath& src) { return addPath(src, SkMatrix::I()); }

    // Maps every point; into dst when given, else in place.
    void transform(const SkMatrix& matrix, SkPath* dst = nullptr) const;
    void transform(const SkMatrix& matrix) { transform(matrix, this); }
    void offset(SkScalar dx, SkScalar dy) { transform(SkMatrix::Translate(dx, dy)); }

    SkPathFillType getFillType() const { return fillType; }
    void setFillType(SkPathFillType type) { fillType = type; }
    bool isVolatile() const { return volatileFlag; }
    void setIsVolatile(bool v) { volatileFlag = v; }

    // Bounds of every point, control points included; empty path: (0, 0, 0, 0).
    SkRect getBounds() const;
    // Bounds of the curves themselves (their extrema), not of their control points.
    SkRect computeTightBounds() const;
    bool isEmpty() const { return verbList.empty(); }
    int countPoints() const { return int(pointList.size()); }
    int countVerbs() const { return int(verbList.size()); }
    SkPoint getPoint(int index) const { return pointList[size_t(index)]; }
    bool getLastPt(SkPoint* last) const;
    // Whether (x, y) is inside under the fill rule.
    bool contains(SkScalar x, SkScalar y) const;

    SkPath& reset();
    // Empties the path and keeps its storage, so rebuilding it each frame does not allocate.
    SkPath& rewind();

    const std::vector<SkPathVerb>& verbs() const { return verbList; }
    const std::vector<SkPoint>& points() const { return pointList; }
    const std::vector<SkScalar>& conicWeights() const { return weightList; }

    friend bool operator==(const SkPath& a, const SkPath& b);

private:
    void injectMoveIfNeeded();

    std::vector<SkPathVerb> verbList;
    std::vector<SkPoint> pointList;
    std::vector<SkScalar> weightList;
    SkPathFillType fillType = SkPathFillType::kWinding;
    bool volatileFlag = false;
    // Index of the current contour's move point, for a line drawn after a close.
    int lastMoveIndex = -1;
};
