/*
 * Builds the dashed or roughened geometry of a path from its flattened contours. Both functions
 * wrap each contour in a ContourWalker, which maps a distance along the polyline to a point and
 * its segment. Dashing copies out the pieces under on-intervals, while the discrete effect shifts
 * evenly spaced points along the segment's normal. Curves come out as short straight lines, and
 * the source's fill type is carried over.
 */
#include "ui/sk/impl/PathEffects.h"
#include "ui/sk/impl/CairoPath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double flatTolerance = 0.01;

// Walks a polyline by distance.
struct ContourWalker
{
    explicit ContourWalker(const FlatContour& c) : pts(c.points)
    {
        // The closing edge has length too, so a closed contour gets its first point again at the
        // end unless it is already there.
        if (c.closed && pts.size() > 1 && !(pts.front() == pts.back()))
            pts.push_back(pts.front());
        cumulative.push_back(0);
        for (size_t i = 1; i < pts.size(); ++i)
            cumulative.push_back(cumulative.back() + double((pts[i] - pts[i - 1]).length()));
    }

    double length() const { return cumulative.back(); }

    // Point at distance d, and the index of the segment it lies on.
    SkPoint at(double d, size_t* segment = nullptr) const
    {
        d = std::clamp(d, 0.0, length());
        // This finds the first vertex beyond d: with cumulative {0, 3, 7}, d = 3 gives segment 2
        // at t = 0. At the full length there is none, and the clamp picks the last segment.
        size_t i = size_t(std::upper_bound(cumulative.begin(), cumulative.end(), d) - cumulative.begin());
        i = std::clamp<size_t>(i, 1, pts.size() - 1);
        const double segLen = cumulative[i] - cumulative[i - 1];
        const double t = segLen > 0 ? (d - cumulative[i - 1]) / segLen : 0;
        if (segment)
            *segment = i;
        return { float(pts[i - 1].fX + t * (pts[i].fX - pts[i - 1].fX)), float(pts[i - 1].fY + t * (pts[i].fY - pts[i - 1].fY)) };
    }

    // Unit normal of segment i.
    SkVector normal(size_t i) const
    {
        const SkVector d = pts[i] - pts[i - 1];
        const float len = d.length();
        return len > 0 ? SkVector { -d.fY / len, d.fX / len } : SkVector { 0, 0 };
    }

    // Appends the piece between distances a and b as an open sub-path.
    void appendPiece(SkPath& out, double a, double b) const
    {
        size_t first = 0, last = 0;
        out.moveTo(at(a, &first));
        const SkPoint end = at(b, &last);
        // Segment i runs from pts[i - 1] to pts[i], so these are the corners passed between the
        // two ends.
        for (size_t i = first; i < last; ++i)
            out.lineTo(pts[i]);
        out.lineTo(end);
    }

    std::vector<SkPoint> pts;
    std::vector<double> cumulative;
};

// Fixed 32-bit linear congruential sequence: the same seed always shakes a path the same way.
struct Lcg
{
    uint32_t state;
    // Uniform in [-1, 1).
    double next()
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a sequence repeat quickly, so the top 24 are used: 0 gives -1, the
        // largest value just under 1.
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};
}

SkPath dashedPath(const SkPath& path, const SkPathEffect& dash)
{
    const std::vector<SkScalar>& intervals = dash.intervals();
    double total = 0;
    for (const SkScalar v : intervals)
        total += v;

    SkPath out;
    for (const FlatContour& contour : flattenPath(path, flatTolerance))
    {
        const ContourWalker walker(contour);
        const double length = walker.length();
        // Every contour starts at the phase.
        double phase = std::fmod(double(dash.phase()), total);
        if (phase < 0)
            phase += total;
        size_t index = 0;
        // Finds the interval the phase falls in: for {10, 5} and phase 12 that is index 1 with 2
        // used up, so the contour starts with a gap of 3.
        while (phase >= intervals[index])
        {
            phase -= intervals[index];
            index = (index + 1) % intervals.size();
        }
        double pos = 0;
        double remaining = intervals[index] - phase;
        while (pos < length)
        {
            const double end = std::min(length, pos + remaining);
            if (index % 2 == 0 && end > pos)
                walker.appendPiece(out, pos, end);
            pos = end;
            index = (index + 1) % intervals.size();
            remaining = intervals[index];
        }
    }
    out.setFillType(path.getFillType());
    return out;
}

SkPath discretePath(const SkPath& path, const SkPathEffect& discrete)
{
    // One sequence runs through all contours, so a point's shift depends on how many points came
    // before it.
    Lcg random { discrete.seed() };
    const double segLength = discrete.segmentLength();
    const double deviation = discrete.deviation();
    SkPath out;
    for (const FlatContour& contour : flattenPath(path, flatTolerance))
    {
        const ContourWalker walker(contour);
        const double length = walker.length();
        // The spacing is stretched to fit whole pieces: length 25 at 10 gives two pieces of 12.5.
        const int pieces = std::max(1, int(length / segLength));
        const double step = length / pieces;
        // A closed contour ends where it starts, so its last point is the first again.
        const int pointCount = contour.closed ? pieces : pieces + 1;
        for (int i = 0; i < pointCount; ++i)
        {
            size_t segment = 1;
            const SkPoint p = walker.at(i * step, &segment);
            const SkVector n = walker.normal(segment);
            const double shift = random.next() * deviation;
            const SkPoint moved { float(p.fX + n.fX * shift), float(p.fY + n.fY * shift) };
            if (i == 0)
                out.moveTo(moved);
            else
                out.lineTo(moved);
        }
        if (contour.closed)
            out.close();
    }
    out.setFillType(path.getFillType());
    return out;
}
