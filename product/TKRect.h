#pragma once

// A rectangle in points of the 453 x 312 editor canvas (or relative to a control):
// x to the right, y downwards. Plain data, so the product tables need no GUI library.
struct TKRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool operator==(const TKRect&) const = default;
};
