#pragma once

#include "ui/sk/SkPath.h"
#include "ui/sk/SkPathEffect.h"

// The geometry of a path effect, in the path's own units. Dashing a fill: the on-intervals of every
// contour become open sub-paths (the stroke case dashes in Cairo instead). Discrete: the contour
// resampled every segment length with each point moved sideways.
SkPath dashedPath(const SkPath& path, const SkPathEffect& dash);
SkPath discretePath(const SkPath& path, const SkPathEffect& discrete);
