/*
 * Turns a paint into Cairo source, stroke and dash state and runs a shape through Cairo's fill and
 * stroke with it. renderShape sets neither source nor operator, so a caller puts those in place
 * first, the source while the matrix its gradient belongs to is current. The path effects take
 * different routes: a discrete one replaces the geometry up front, while a dash becomes cut-up
 * geometry for a fill and Cairo's own dash state for a stroke. deviceBoundsOf relies on the same
 * stroke test and settings, so a change to how renderShape strokes has to be matched there.
 */
#include "ui/sk/impl/CairoPaint.h"
#include "ui/sk/impl/CairoPath.h"
#include "ui/sk/impl/PathEffects.h"

#include <cmath>

namespace
{
cairo_extend_t cairoExtend(SkTileMode mode)
{
    switch (mode)
    {
    case SkTileMode::kClamp: return CAIRO_EXTEND_PAD;
    case SkTileMode::kRepeat: return CAIRO_EXTEND_REPEAT;
    case SkTileMode::kMirror: return CAIRO_EXTEND_REFLECT;
    case SkTileMode::kDecal: return CAIRO_EXTEND_NONE;
    }
    return CAIRO_EXTEND_PAD;
}

void applyStrokeSettings(cairo_t* cr, const SkPaint& paint)
{
    // Indexed directly by the paint's enum values, so the entries have to stay in the order of
    // those enumerators.
    static constexpr cairo_line_cap_t caps[] = { CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE };
    static constexpr cairo_line_join_t joins[] = { CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL };
    cairo_set_line_cap(cr, caps[paint.getStrokeCap()]);
    cairo_set_line_join(cr, joins[paint.getStrokeJoin()]);
    // Cairo's default limit is 10; the paint's is 4.
    cairo_set_miter_limit(cr, 4.0);
}

// Dash lengths are in user space at stroke time; a hairline strokes in device space, so its
// lengths are scaled to keep them in local units.
void applyDash(cairo_t* cr, const SkPathEffect& dash, double scale)
{
    const auto& intervals = dash.intervals();
    double lengths[32];
    // The copy stops at the 32 entries the stack array holds. An empty list gives n = 0, which
    // turns dashing off in Cairo.
    const int n = int(std::min<size_t>(intervals.size(), 32));
    for (int i = 0; i < n; ++i)
        lengths[i] = intervals[size_t(i)] * scale;
    cairo_set_dash(cr, lengths, n, dash.phase() * scale);
}

bool isDash(const SkPathEffect* e) { return e && e->kind() == SkPathEffect::Kind::kDash; }
bool isDiscrete(const SkPathEffect* e) { return e && e->kind() == SkPathEffect::Kind::kDiscrete; }

// Points have no interior, so they are stroked whatever the style says. A style that is neither
// pure fill nor pure stroke satisfies both this and fills; renderShape then strokes on top of the
// fill.
bool strokes(const SkShape& shape, const SkPaint& paint)
{
    return shape.kind == SkShape::Kind::kPoints || paint.getStyle() != SkPaint::kFill_Style;
}
bool fills(const SkShape& shape, const SkPaint& paint)
{
    return shape.kind != SkShape::Kind::kPoints && paint.getStyle() != SkPaint::kStroke_Style;
}
}

cairo_operator_t cairoOperator(SkBlendMode mode)
{
    switch (mode)
    {
    case SkBlendMode::kClear: return CAIRO_OPERATOR_CLEAR;
    case SkBlendMode::kSrc: return CAIRO_OPERATOR_SOURCE;
    case SkBlendMode::kSrcOver: return CAIRO_OPERATOR_OVER;
    }
    return CAIRO_OPERATOR_OVER;
}

void setSource(cairo_t* cr, const SkPaint& paint)
{
    const SkColor4f& c = paint.getColor4f();
    const SkShader* shader = paint.getShader();
    if (shader == nullptr)
    {
        cairo_set_source_rgba(cr, c.fR, c.fG, c.fB, c.fA);
        return;
    }
    const SkShader::Gradient& g = shader->gradient();
    cairo_pattern_t* pattern = g.kind == SkShader::GradientKind::kLinear
                                   ? cairo_pattern_create_linear(g.start.fX, g.start.fY, g.end.fX, g.end.fY)
                                   : cairo_pattern_create_radial(g.start.fX, g.start.fY, 0, g.start.fX, g.start.fY, g.radius);
    // A shader ignores the paint's colour but takes its alpha.
    for (size_t i = 0; i < g.colors.size(); ++i)
    {
        // The two alphas multiply: a stop at 0.5 under a paint at 0.5 ends up at 0.25.
        const SkColor4f& s = g.colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, g.positions[i], s.fR, s.fG, s.fB, double(s.fA) * c.fA);
    }
    cairo_pattern_set_extend(pattern, cairoExtend(g.tileMode));
    if (!g.localMatrix.isIdentity())
    {
        // Cairo's pattern matrix maps user space to pattern space, the reverse of the local
        // matrix, hence the inverse. If there is none, the pattern keeps its identity matrix.
        SkMatrix inverse;
        if (g.localMatrix.invert(&inverse))
        {
            const cairo_matrix_t m = toCairoMatrix(inverse);
            cairo_pattern_set_matrix(pattern, &m);
        }
    }
    // Cairo ties the pattern to the matrix current at this call, so the identity matrix
    // renderShape sets for a hairline does not move the gradient. The context holds its own
    // reference, and the destroy below drops ours.
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

void renderShape(cairo_t* cr, const SkShape& shape, const SkPaint& paint)
{
    cairo_set_antialias(cr, paint.isAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    const SkPathEffect* effect = paint.getPathEffect();

    // Declared out here because a shape reaches its path through a pointer: the shaken path has to
    // live as long as geometry. Fill and stroke share it, so their edges agree.
    SkPath shaken;
    SkShape geometry = shape;
    if (isDiscrete(effect))
    {
        shaken = discretePath(shape.toPath(), *effect);
        geometry = SkShape::Path(shaken);
    }

    if (fills(shape, paint))
    {
        // A dashed fill covers the area enclosed by the dash pieces, not the whole shape.
        cairo_new_path(cr);
        if (isDash(effect))
            emitPath(cr, dashedPath(shape.toPath(), *effect));
        else
            emitShape(cr, geometry);
        cairo_set_fill_rule(cr, cairoFillRule(geometry.fillType()));
        cairo_fill(cr);
    }

    if (strokes(shape, paint))
    {
        // cairo_fill consumed the path, so the stroke has to emit it again.
        cairo_new_path(cr);
        emitShape(cr, geometry);
        applyStrokeSettings(cr, paint);
        const double width = paint.getStrokeWidth();
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        // Example: under a scale of 2, an interval of 4 becomes 8 device pixels for a hairline;
        // for a wider stroke it stays 4 and Cairo applies the matrix.
        if (isDash(effect))
            applyDash(cr, *effect, width == 0 ? maxScaleOf(matrix) : 1.0);
        if (width == 0)
        {
            // Hairline: the path is already in device space; stroke it one device pixel wide.
            cairo_identity_matrix(cr);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
            cairo_set_matrix(cr, &matrix);
        }
        else
        {
            cairo_set_line_width(cr, width);
            cairo_stroke(cr);
        }
        // Dash state stays on the context, so it is cleared before the next shape is stroked.
        if (isDash(effect))
            cairo_set_dash(cr, nullptr, 0, 0);
    }
    cairo_new_path(cr);
}

// Measures in user space, then boxes the transformed corners. Clears the context's path and may
// change its line width, cap, join and miter limit; renderShape sets its own before stroking.
SkRect deviceBoundsOf(cairo_t* cr, const SkShape& shape, const SkPaint& paint)
{
    cairo_new_path(cr);
    emitShape(cr, shape);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    double x1, y1, x2, y2;
    double pad = 1;
    if (strokes(shape, paint) && paint.getStrokeWidth() > 0)
    {
        applyStrokeSettings(cr, paint);
        cairo_set_line_width(cr, paint.getStrokeWidth());
        cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    }
    else
    {
        // These extents ignore line width. A one-pixel hairline reaches up to 4 * 0.5 = 2 pixels
        // past a mitred corner, which the pad of 2 matches.
        cairo_path_extents(cr, &x1, &y1, &x2, &y2);
        pad += 1;
    }
    cairo_new_path(cr);
    // The outline measured above is the unshaken one, so the deviation, given in local units, is
    // added as device pixels.
    if (isDiscrete(paint.getPathEffect()))
        pad += std::abs(paint.getPathEffect()->deviation()) * maxScaleOf(matrix);

    // All four corners are needed: under a rotation or skew, two opposite ones would not span the
    // device box.
    double xs[4] = { x1, x2, x2, x1 }, ys[4] = { y1, y1, y2, y2 };
    SkRect r { float(INFINITY), float(INFINITY), float(-INFINITY), float(-INFINITY) };
    for (int i = 0; i < 4; ++i)
    {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        r.fLeft = std::min(r.fLeft, float(xs[i]));
        r.fTop = std::min(r.fTop, float(ys[i]));
        r.fRight = std::max(r.fRight, float(xs[i]));
        r.fBottom = std::max(r.fBottom, float(ys[i]));
    }
    r.outset(float(pad), float(pad));
    return r;
}
