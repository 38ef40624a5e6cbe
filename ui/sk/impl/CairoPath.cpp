/*
 * Converts shapes, paths and matrices to Cairo's terms, and flattens paths into point lists
 * through a per-thread scratch context. emitShape and emitPath append to the context's current
 * path without clearing it, so callers start with cairo_new_path. Cairo has cubics but neither
 * quads nor conics: a conic is split into quads, fine enough for the current scale, and the quads
 * are raised to cubics. The matrix therefore has to be set before a path is emitted, both for the
 * coordinates and for the conic tolerance.
 */
#include "ui/sk/impl/CairoPath.h"

#include <cmath>

namespace
{
// Measured in device pixels; emitPath divides it by the matrix scale to get local units.
constexpr double conicTolerancePixels = 0.1;
// Deeper splits than this do not happen for finite input (each split quarters the error).
constexpr int maxConicSplits = 12;
// Bezier circle constant: a quarter ellipse as a cubic.
constexpr double arcKappa = 0.5522847498;

// p0 has to be the context's current point, because Cairo starts the curve there. Example: (0,0),
// (3,3), (6,0) gives the cubic controls (2,2) and (4,2).
void quadAsCubic(cairo_t* cr, SkPoint p0, SkPoint c, SkPoint p2)
{
    // Exact degree elevation.
    const double c1x = p0.fX + 2.0 / 3.0 * (c.fX - p0.fX), c1y = p0.fY + 2.0 / 3.0 * (c.fY - p0.fY);
    const double c2x = p2.fX + 2.0 / 3.0 * (c.fX - p2.fX), c2y = p2.fY + 2.0 / 3.0 * (c.fY - p2.fY);
    cairo_curve_to(cr, c1x, c1y, c2x, c2y, p2.fX, p2.fY);
}

// Appends control and end point pairs to out, leaving out the start, which the caller already has.
// Example: the unit quarter circle (1,0), (1,1), (0,1) with weight 0.7071 has its midpoint at
// 0.7071, the quad at 0.75, an error of 0.061. At tolerance 0.1 that exceeds 0.05, so it splits
// once, and both halves, with weight 0.924, pass: two quads, four points.
void splitConic(SkPoint p0, SkPoint p1, SkPoint p2, double w, double tolerance, int depth, std::vector<SkPoint>& out)
{
    // The conic's midpoint against the midpoint of the quad with the same control points.
    const double cmx = (p0.fX + 2 * w * p1.fX + p2.fX) / (2 * (1 + w));
    const double cmy = (p0.fY + 2 * w * p1.fY + p2.fY) / (2 * (1 + w));
    const double qmx = (p0.fX + 2.0 * p1.fX + p2.fX) * 0.25;
    const double qmy = (p0.fY + 2.0 * p1.fY + p2.fY) * 0.25;
    // The midpoint error understates the worst one a little away from weight 1: half the tolerance
    // keeps the whole curve within it.
    if (depth >= maxConicSplits || std::hypot(cmx - qmx, cmy - qmy) <= tolerance * 0.5)
    {
        out.push_back(p1);
        out.push_back(p2);
        return;
    }
    // Split at t = 1/2 in homogeneous coordinates, then renormalise the end weights to 1.
    const SkPoint a { float((p0.fX + w * p1.fX) / (1 + w)), float((p0.fY + w * p1.fY) / (1 + w)) };
    const SkPoint b { float((w * p1.fX + p2.fX) / (1 + w)), float((w * p1.fY + p2.fY) / (1 + w)) };
    const SkPoint m { float(cmx), float(cmy) };
    const double half = std::sqrt((1 + w) * 0.5);
    // The first half goes first, so the pairs come out in curve order, each quad starting where
    // the previous one ended.
    splitConic(p0, a, m, half, tolerance, depth + 1, out);
    splitConic(m, b, p2, half, tolerance, depth + 1, out);
}

void emitEllipse(cairo_t* cr, const SkRect& r)
{
    const double cx = r.centerX(), cy = r.centerY();
    const double rx = r.width() * 0.5, ry = r.height() * 0.5;
    // Distance of the control points from the axis ends: a radius of 10 gives 5.52.
    const double kx = rx * arcKappa, ky = ry * arcKappa;
    // Clockwise from the right-most point, as ovals are added.
    cairo_move_to(cr, cx + rx, cy);
    cairo_curve_to(cr, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    cairo_curve_to(cr, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    cairo_curve_to(cr, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    cairo_curve_to(cr, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    cairo_close_path(cr);
}

// The radii are used as given, so they have to be at most half the sides or the straight edges
// would run backwards. A zero radius on either axis gives square corners.
void emitRoundRect(cairo_t* cr, const SkRect& r, SkVector radii)
{
    const double rx = radii.fX, ry = radii.fY;
    if (rx <= 0 || ry <= 0)
    {
        cairo_rectangle(cr, r.fLeft, r.fTop, r.width(), r.height());
        return;
    }
    // Measured from the corner, not from the arc's end as in emitEllipse: a radius of 10 puts the
    // control points 4.48 from the corner.
    const double kx = rx * (1 - arcKappa), ky = ry * (1 - arcKappa);
    const double l = r.fLeft, t = r.fTop, rt = r.fRight, b = r.fBottom;
    cairo_move_to(cr, l + rx, t);
    cairo_line_to(cr, rt - rx, t);
    cairo_curve_to(cr, rt - kx, t, rt, t + ky, rt, t + ry);
    cairo_line_to(cr, rt, b - ry);
    cairo_curve_to(cr, rt, b - ky, rt - kx, b, rt - rx, b);
    cairo_line_to(cr, l + rx, b);
    cairo_curve_to(cr, l + kx, b, l, b - ky, l, b - ry);
    cairo_line_to(cr, l, t + ry);
    cairo_curve_to(cr, l, t + ky, l + kx, t, l + rx, t);
    cairo_close_path(cr);
}

// A context for path arithmetic alone; its single pixel just satisfies Cairo's need for a target.
struct QueryContext
{
    QueryContext()
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cr = cairo_create(surface);
    }
    ~QueryContext()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};
}

// Cairo takes the coefficients column by column, so skewY comes before skewX. A perspective row
// has no place in a Cairo matrix and is not carried over.
cairo_matrix_t toCairoMatrix(const SkMatrix& m)
{
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.getScaleX(), m.getSkewY(), m.getSkewX(), m.getScaleY(), m.getTranslateX(), m.getTranslateY());
    return c;
}

SkMatrix fromCairoMatrix(const cairo_matrix_t& c)
{
    return SkMatrix::MakeAll(float(c.xx), float(c.xy), float(c.x0), float(c.yx), float(c.yy), float(c.y0));
}

// The length of the longer transformed unit axis: a scale of (2, 3) gives 3, a pure rotation gives
// 1.
double maxScaleOf(const cairo_matrix_t& m)
{
    return std::sqrt(std::max(m.xx * m.xx + m.yx * m.yx, m.xy * m.xy + m.yy * m.yy));
}

cairo_fill_rule_t cairoFillRule(SkPathFillType type)
{
    return type == SkPathFillType::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// Appends to out without clearing it, in pairs of control and end point.
void conicToQuads(SkPoint p0, SkPoint p1, SkPoint p2, SkScalar weight, double tolerance, std::vector<SkPoint>& out)
{
    // Written as a negation so that a NaN weight is caught too. The chord still goes out as one
    // pair, with its midpoint as control, so callers need no special case.
    if (!(weight > 0) || !std::isfinite(weight))
    {
        // Not a proper conic: the chord.
        out.push_back(SkPoint { (p0.fX + p2.fX) * 0.5f, (p0.fY + p2.fY) * 0.5f });
        out.push_back(p2);
        return;
    }
    splitConic(p0, p1, p2, weight, tolerance, 0, out);
}

void emitPath(cairo_t* cr, const SkPath& path)
{
    const auto& verbs = path.verbs();
    const auto& pts = path.points();
    const auto& weights = path.conicWeights();
    // Separate cursors: points advance by the number the verb uses, weights by one per conic. last
    // tracks the point a quad or conic starts from, which the verb's own points do not include.
    size_t pi = 0, wi = 0;
    SkPoint last {};
    for (const SkPathVerb verb : verbs)
    {
        switch (verb)
        {
        case SkPathVerb::kMove:
            last = pts[pi++];
            cairo_move_to(cr, last.fX, last.fY);
            break;
        case SkPathVerb::kLine:
            last = pts[pi++];
            cairo_line_to(cr, last.fX, last.fY);
            break;
        case SkPathVerb::kQuad:
            quadAsCubic(cr, last, pts[pi], pts[pi + 1]);
            last = pts[pi + 1];
            pi += 2;
            break;
        case SkPathVerb::kConic:
        {
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            // The floor keeps a collapsed matrix from causing a division by zero. At a scale of 2
            // the tolerance becomes 0.05 local units.
            const double scale = std::max(maxScaleOf(m), 1e-6);
            // Kept per thread to reuse its memory between conics, so it has to be cleared before
            // conicToQuads appends.
            thread_local std::vector<SkPoint> quads;
            quads.clear();
            conicToQuads(last, pts[pi], pts[pi + 1], weights[wi++], conicTolerancePixels / scale, quads);
            for (size_t q = 0; q + 1 < quads.size(); q += 2)
            {
                quadAsCubic(cr, last, quads[q], quads[q + 1]);
                last = quads[q + 1];
            }
            pi += 2;
            break;
        }
        case SkPathVerb::kCubic:
            cairo_curve_to(cr, pts[pi].fX, pts[pi].fY, pts[pi + 1].fX, pts[pi + 1].fY, pts[pi + 2].fX, pts[pi + 2].fY);
            last = pts[pi + 2];
            pi += 3;
            break;
        case SkPathVerb::kClose:
            cairo_close_path(cr);
            break;
        }
    }
}

void emitShape(cairo_t* cr, const SkShape& shape)
{
    switch (shape.kind)
    {
    case SkShape::Kind::kRect:
        cairo_rectangle(cr, shape.rect.fLeft, shape.rect.fTop, shape.rect.width(), shape.rect.height());
        break;
    case SkShape::Kind::kRRect:
        emitRoundRect(cr, shape.rect, shape.radii);
        break;
    case SkShape::Kind::kOval:
        emitEllipse(cr, shape.rect);
        break;
    case SkShape::Kind::kPath:
        emitPath(cr, *shape.path);
        break;
    case SkShape::Kind::kPoints:
    {
        const SkPoint* p = shape.points;
        if (shape.pointMode == SkCanvas::kLines_PointMode)
        {
            // An unpaired last point is dropped: five points give two lines.
            for (size_t i = 0; i + 1 < shape.count; i += 2)
            {
                cairo_move_to(cr, p[i].fX, p[i].fY);
                cairo_line_to(cr, p[i + 1].fX, p[i + 1].fY);
            }
        }
        else if (shape.pointMode == SkCanvas::kPolygon_PointMode)
        {
            for (size_t i = 0; i < shape.count; ++i)
                (i == 0 ? cairo_move_to : cairo_line_to)(cr, p[i].fX, p[i].fY);
        }
        else
        {
            // A dot per point: a zero-length segment, drawn by the stroke's cap.
            for (size_t i = 0; i < shape.count; ++i)
            {
                cairo_move_to(cr, p[i].fX, p[i].fY);
                cairo_close_path(cr);
            }
        }
        break;
    }
    }
}

// Gives path effects the outline that emitShape would draw, with the same reading of the point
// modes.
SkPath SkShape::toPath() const
{
    SkPath out;
    switch (kind)
    {
    case Kind::kRect:
        out.addRect(rect);
        break;
    case Kind::kRRect:
        out.addRRect(SkRRect::MakeRectXY(rect, radii.fX, radii.fY));
        break;
    case Kind::kOval:
        out.addOval(rect);
        break;
    case Kind::kPath:
        out = *path;
        break;
    case Kind::kPoints:
        for (size_t i = 0; i < count; ++i)
        {
            // In lines mode even indices start a segment; in polygon mode just the first point
            // does.
            const bool starts = pointMode == SkCanvas::kLines_PointMode ? i % 2 == 0 : i == 0;
            // Stops before an unpaired last point, which would otherwise leave a stray move.
            if (pointMode == SkCanvas::kLines_PointMode && starts && i + 1 >= count)
                break;
            // In points mode both this and the next test hold, so a point becomes a move and a
            // line to the same place, a zero-length segment.
            if (starts || pointMode == SkCanvas::kPoints_PointMode)
                out.moveTo(points[i]);
            if (!starts || pointMode == SkCanvas::kPoints_PointMode)
                out.lineTo(points[i]);
        }
        break;
    }
    return out;
}

// The context is shared within the thread: another call wipes the path, so a caller has to finish
// with it first. Matrix and path are reset here, but other state, such as the tolerance, is the
// caller's to restore.
cairo_t* queryContext()
{
    thread_local QueryContext context;
    cairo_identity_matrix(context.cr);
    cairo_new_path(context.cr);
    return context.cr;
}

// Under the identity matrix Cairo's device-space tolerance is in the path's own units. Contours
// come back in path order, with the closing edge marked by closed.
std::vector<FlatContour> flattenPath(const SkPath& path, double tolerance)
{
    cairo_t* cr = queryContext();
    cairo_set_tolerance(cr, tolerance);
    emitPath(cr, path);
    // The copy is independent of the context, so the path can be cleared and the tolerance put
    // back to Cairo's default before it is read.
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    cairo_set_tolerance(cr, 0.1);

    std::vector<FlatContour> contours;
    // header.length counts the header plus its points, so it steps to the next element.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length)
    {
        const cairo_path_data_t& d = flat->data[i];
        switch (d.header.type)
        {
        case CAIRO_PATH_MOVE_TO:
            // A move with nothing after it leaves a lone point, as Cairo does by adding a move
            // after each close. It is dropped unless closed, so a closed dot survives.
            if (!contours.empty() && contours.back().points.size() < 2 && !contours.back().closed)
                contours.pop_back();
            contours.push_back({});
            contours.back().points.push_back({ float(flat->data[i + 1].point.x), float(flat->data[i + 1].point.y) });
            break;
        case CAIRO_PATH_LINE_TO:
            if (contours.empty() || contours.back().closed)
            {
                // A line straight after a close continues from the closed contour's first point.
                // That point is copied before push_back, which may move the contours in memory.
                const SkPoint start = contours.empty() ? SkPoint {} : contours.back().points.front();
                contours.push_back({});
                contours.back().points.push_back(start);
            }
            contours.back().points.push_back({ float(flat->data[i + 1].point.x), float(flat->data[i + 1].point.y) });
            break;
        case CAIRO_PATH_CLOSE_PATH:
            if (!contours.empty())
                contours.back().closed = true;
            break;
        // Does not occur in a flattened copy; listed to complete the switch.
        case CAIRO_PATH_CURVE_TO:
            break;
        }
    }
    // The same lone-point test for the last contour, which no later move would check.
    if (!contours.empty() && contours.back().points.size() < 2 && !contours.back().closed)
        contours.pop_back();
    cairo_path_destroy(flat);
    return contours;
}
