#pragma once

#include "ui/sk/SkMatrix.h"

// 4 x 4 matrix, only as the canvas reports its matrix (getLocalToDevice): the affine matrix
// with z passed through.
class SkM44
{
public:
    SkM44() = default;
    explicit SkM44(const SkMatrix& m);

    SkScalar rc(int row, int column) const { return v[column * 4 + row]; }
    void setRC(int row, int column, SkScalar value) { v[column * 4 + row] = value; }
    // Column-major element access: element [0] is the x scale.
    SkScalar operator[](int index) const { return v[index]; }
    // Drops the z row and column.
    SkMatrix asM33() const;

private:
    SkScalar v[16] { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
};
