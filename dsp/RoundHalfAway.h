#pragma once

#include <cmath>

namespace QVNDither
{
/** The largest double below 0.5. */
inline constexpr double kBelowHalf = 0.49999999999999994;

/** Nearest integer, halves away from zero. kBelowHalf rather than 0.5, so that values just below
    a half do not round up through the addition; nothing is clipped. */
inline double roundHalfAway(double t)
{
    return std::trunc(t + std::copysign(kBelowHalf, t));
}
}
