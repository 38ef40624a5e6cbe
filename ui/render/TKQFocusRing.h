#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>

namespace juce
{
// Mix-in of a focusable component: the description of the ring drawn around it while it has focus,
// shared with the overlay that draws it.
class TKQFocusRing
{
public:
    struct Data
    {
        int32_t index = -1;
        float red = 0, green = 0, blue = 0, alpha = 0;
        float dashOn = 4, dashOff = 3;
        float outset = 3;
        bool visible = false;
        float x = 0, y = 0;
        float cornerRadius = 0;
        float width = 0, height = 0;
        float strokeWidth = 2;
        // 0 rounded rectangle, 1 line, 2 right-hand bracket, 3 lines above and below.
        int32_t shape = 0;
        AffineTransform transform;

        // Field by field with ==, so a NaN field makes two descriptions unequal (the overlay then redraws).
        friend bool operator==(const Data& a, const Data& b)
        {
            return a.index == b.index && a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha
                   && a.dashOn == b.dashOn && a.dashOff == b.dashOff && a.outset == b.outset && a.visible == b.visible
                   && a.x == b.x && a.y == b.y && a.cornerRadius == b.cornerRadius && a.width == b.width
                   && a.height == b.height && a.strokeWidth == b.strokeWidth && a.shape == b.shape
                   && a.transform == b.transform;
        }
        friend bool operator!=(const Data& a, const Data& b) { return !(a == b); }
    };

    virtual ~TKQFocusRing() = default;

    std::shared_ptr<Data> focusRingData;
};
}
