#pragma once

#include "product/TKRect.h"

#include <cstdint>
#include <vector>

// One state of a HUD button: the plain parameter value it stands for and its label for the tooltip
// (Latin-1 bytes, or null).
struct TKHUDButtonState
{
    float value = 0.0f;
    const char* label = nullptr;
};

// One HUD button. A remembering button has at least two states; any other has one state per plain
// value of its parameter, in value order.
struct TKHUDButtonSpec
{
    bool remembersValue = false;
    int32_t parameterIndex = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    std::vector<TKHUDButtonState> states;
};

// The panel the HUD control is built from, on the editor canvas.
struct TKHUDSpec
{
    TKRect bounds;
    std::vector<TKHUDButtonSpec> buttons;
};
