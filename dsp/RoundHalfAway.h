#pragma once

#include <cmath>

namespace QVNDither
{
/** Nearest integer, halves away from zero. The constant is the largest double below 0.5, so that
    values just below a half do not round up through the addition; nothing is clipped. */
inline double roundHalfAway(double t)
{
    return std::trunc(t + std::copysign(0.49999999999999994, t));
}
}
