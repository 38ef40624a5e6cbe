#pragma once

#include "ui/sk/SkPath.h"

#include <vector>

// Lengths of a path's contours, one contour at a time (curves flattened within 0.01 units).
class SkPathMeasure
{
public:
    SkPathMeasure() = default;
    SkPathMeasure(const SkPath& path, bool forceClosed, SkScalar resScale = 1);

    void setPath(const SkPath* path, bool forceClosed);
    // Length of the current contour; 0 when there is none.
    SkScalar getLength() const;
    bool isClosed() const;
    // Moves to the next contour; false when there is none.
    bool nextContour();

private:
    std::vector<SkScalar> lengths;
    std::vector<bool> closed;
    size_t current = 0;
};
