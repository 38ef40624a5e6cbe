#pragma once

// The hatch a locked control shows: short ticks along its four edges and nested open squares in its
// corners, within the margin between the control's edge and its value area.

#include "product/TKRect.h"
#include "ui/sk/SkPath.h"

// controlWidth, controlHeight: the control's size (or its alternative bounds' size); valueArea relative
// to the control. The margin d is the larger of the horizontal and vertical margins, kept within 3..6.
SkPath buildLockHatch(float controlWidth, float controlHeight, const TKRect& valueArea);
