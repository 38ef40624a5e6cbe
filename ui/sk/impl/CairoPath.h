#pragma once

#include "ui/sk/SkPath.h"
#include "ui/sk/impl/SkBaseDevice.h"

#include <cairo.h>
#include <vector>

// Emitting geometry into Cairo. Cairo converts each point to device space as it is added, so the
// matrix in force while emitting is the one that counts. Quads become exact cubics; conics become
// quads within 0.1 device pixels first.
void emitPath(cairo_t* cr, const SkPath& path);
void emitShape(cairo_t* cr, const SkShape& shape);
cairo_fill_rule_t cairoFillRule(SkPathFillType type);
cairo_matrix_t toCairoMatrix(const SkMatrix& m);
SkMatrix fromCairoMatrix(const cairo_matrix_t& m);
// The largest stretch of a length by the matrix.
double maxScaleOf(const cairo_matrix_t& m);

// Splits a conic into quads (p0, c, p1 triples, consecutive sharing ends) within tolerance.
void conicToQuads(SkPoint p0, SkPoint p1, SkPoint p2, SkScalar weight, double tolerance, std::vector<SkPoint>& out);

// One flattened contour: points on the curve, and whether it was closed.
struct FlatContour
{
    std::vector<SkPoint> points;
    bool closed = false;
};

// The path as polylines within tolerance (path units), through this thread's query context.
std::vector<FlatContour> flattenPath(const SkPath& path, double tolerance);

// A per-thread Cairo context on a 1 x 1 surface with the identity matrix, for path queries.
cairo_t* queryContext();
