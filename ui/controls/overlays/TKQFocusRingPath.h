#pragma once

// The shape of a focus ring and the dashes that march around it.

#include "ui/sk/SkPath.h"

struct TKQFocusRingShape
{
    int shape = 0; // 0 rounded rectangle, 1 line, 2 right-hand bracket, 3 lines above and below
    float x = 0, y = 0, width = 0, height = 0;
    float cornerRadius = 0;
    float outset = 3;
};

// The ring's path: the rounded rectangle grown by the outset, the line from corner to corner, the
// bracket around the right-hand side (conic corners of weight 0.5), or the two lines above and below.
SkPath focusRingPath(const TKQFocusRingShape& ring);

struct TKQFittedDashes
{
    float on = 0;
    float off = 0;
    float phase = 0;
    bool fitted = false; // false: the path is shorter than half a dash period and drawn solid
};

// Dash lengths stretched so that a whole number of periods fits a path of this length, and the dash
// phase for a march position 0..1.
TKQFittedDashes fitDashes(float pathLength, float on, float off, float marchPhase);

// The total length of every contour of a path.
float pathLength(const SkPath& path);
