#pragma once

// What a parameter control asks of the look and feel: its colour. The controls sit above this layer,
// so a control hands over its parameter index (TKQControl::LookAndFeelMethods names this interface).

#include <cstdint>

class TKQControlLookAndFeelMethods
{
public:
    virtual ~TKQControlLookAndFeelMethods() = default;

    // The control colour of a parameter (0..4) in the current theme, opaque ARGB. An index of 5 or
    // more throws std::out_of_range.
    virtual uint32_t getControlColour(uint32_t parameterIndex) = 0;
};
