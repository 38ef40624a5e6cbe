#pragma once

#include "product/TKParamSpec.h"

// The control class the editor builds for a parameter record.
enum class TKControlType
{
    None,    // kinds 4, 5, 9, 10 and above 13: no control
    Slider,  // TKQSlider
    Range,   // TKQRangeControl over the parameter and its lower partner
    Indexed, // TKQIndexedControl
    Number,  // TKQNumberControl
    Toggle,  // TKQToggle, given the record's choice areas
    Blank,   // TKQBlankControl
    Sketch,  // TKQSketchControl
};

TKControlType controlTypeFor(const TKParamSpec& record);
