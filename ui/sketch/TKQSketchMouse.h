#pragma once

#include <cstdint>

// The mouse events the sketch passes on to its elements.
enum class TKQSketchMouse : int32_t
{
    enter = 0,
    exit = 1,
    down = 2,
    up = 3,
    move = 4,
    drag = 5,
};
