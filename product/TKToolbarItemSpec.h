#pragma once

#include "product/TKRect.h"

#include <cstdint>

// One task button or toolbar item.
struct TKToolbarItemSpec
{
    int32_t id = 0; // equals its key in toolbarItems; a TKTaskButtonId for task buttons
    TKRect bounds;
    int32_t glyphSize = 0; // points of the glyph or label
    int32_t container = 0; // 0 task buttons, 1 main toolbar, 2 banner toolbar
};
