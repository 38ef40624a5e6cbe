#pragma once

// The control class of each parameter record, as the editor's layout builds it: a slider or a range
// control for kind 0 (a range over this parameter and the next when the record has a lower partner),
// an indexed control for 1, 2, 3 and 13, a number control for 6, a toggle for 7 and 8, a blank control
// for 11 and a sketch control for 12. Kinds 4, 5, 9, 10 and those above 13 get no control. Message thread.

#include "product/ParameterIndex.h"
#include "product/TKParamSpec.h"
#include "ui/controls/parameter/TKQControl.h"

#include <array>
#include <memory>
#include <vector>

struct TKQBuiltControl
{
    // The component the layout places (a range control holds its two sliders); null for none.
    std::shared_ptr<juce::Component> component;
    // The parameter controls, in parameter order (a range control's first and second slider).
    std::vector<std::shared_ptr<TKQControl>> parts;
    // Parameters this control stands for: 2 for a range control, whose second parameter gets no
    // control of its own.
    uint32_t parameterCount = 1;
};

// parameters and definitions: by parameter index (the definitions may be the product's or any other
// layout's). sketchHost receives a sketch control's mouse events. index above 4, or a range control
// at index 4, throws std::out_of_range.
TKQBuiltControl buildControl(const std::array<juce::TKQAudioParameter*, QVNParameter::count>& parameters,
                             const std::array<TKParamSpec, QVNParameter::count>& definitions, uint32_t index,
                             juce::Component* sketchHost);
