/*
 * Computes the matrix that moves the runs' union into the box, and gets the covered rectangle by
 * mapping the union through that same matrix, so the two agree.
 */
#include "ui/controls/parameter/TKQTextRunPlacement.h"

SkMatrix placeTextRunsTransform(const SkRect& u, TKQTextAlign alignment, const SkRect& box, float scale)
{
    // Right-aligned, a union from 2 to 42 in a box from 10 to 110 moves by 110 - 42 = 68.
    float tx = 0.0f;
    if (alignment == TKQTextAlign::left)
        tx = box.fLeft - u.fLeft * scale;
    else if (alignment == TKQTextAlign::right)
        tx = box.fLeft + box.width() - (u.fLeft + u.width()) * scale;
    else
        tx = box.fLeft + box.width() * 0.5f - (u.fLeft + u.width() * 0.5f) * scale;
    const float ty = box.fTop + box.height() * 0.5f - (u.fTop + u.height() * 0.5f) * scale;
    return SkMatrix::MakeAll(scale, 0.0f, tx, 0.0f, scale, ty, 0.0f, 0.0f, 1.0f);
}

SkRect placedTextRunsBounds(const SkRect& u, TKQTextAlign alignment, const SkRect& box)
{
    return placeTextRunsTransform(u, alignment, box, 1.0f).mapRect(u);
}
