#pragma once

#include "product/TKRect.h"

#include <vector>

// The layout the HUD control is built from.
struct TKHUDLayout
{
    struct Button
    {
        TKRect bounds;
        std::vector<int> states;
    };

    TKRect bounds;
    std::vector<Button> buttons;
};
