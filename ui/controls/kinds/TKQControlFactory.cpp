/*
 * Builds the control for one parameter record and returns it with the list of parameter controls
 * it contains. controlTypeFor picks the class, single wraps the kinds that stand for one
 * parameter, and a range fills the result itself because it covers two. A record without a control
 * gives the default result, with a null component and no parts.
 */
#include "ui/controls/kinds/TKQControlFactory.h"

#include "product/TKControlType.h"
#include "ui/controls/kinds/TKQIndexedControl.h"
#include "ui/controls/kinds/TKQNumberControl.h"
#include "ui/controls/kinds/TKQRangeControl.h"
#include "ui/controls/kinds/TKQSketchControl.h"
#include "ui/controls/kinds/TKQSlider.h"
#include "ui/controls/kinds/TKQToggle.h"

namespace
{
TKQControl::ControlOptions blankOptions(const TKParamSpec& definition)
{
    TKQControl::ControlOptions options;
    options.gestureOnMouseDown = true;
    // A nonzero reference value marks a tapping control, which turns on the tap key and tap clicks
    // together and makes held-key repeats be ignored.
    const bool tapping = definition.referenceValue != 0.0f;
    options.ignoreKeyAutoRepeat = tapping;
    options.tapTempoKey = tapping;
    options.tapOnClick = tapping;
    return options;
}

TKQBuiltControl single(std::shared_ptr<TKQControl> control)
{
    TKQBuiltControl built;
    // The component is copied before the pointer is moved into parts; after the move control is
    // null.
    built.component = control;
    built.parts.push_back(std::move(control));
    return built;
}
} // namespace

TKQBuiltControl buildControl(const std::array<juce::TKQAudioParameter*, QVNParameter::count>& parameters,
                             const std::array<TKParamSpec, QVNParameter::count>& definitions, uint32_t index,
                             juce::Component* sketchHost)
{
    const TKParamSpec& definition = definitions.at(index);
    juce::TKQAudioParameter* parameter = parameters.at(index);
    switch (controlTypeFor(definition))
    {
    case TKControlType::Slider:
        return single(std::make_shared<TKQSlider>(parameter, index, TKQSlider::standalone,
                                                  static_cast<float>(definition.sliderLength), definition));
    case TKControlType::Range:
    {
        // The bounds-checked at() stops a range on the last parameter from reading past the
        // arrays.
        const uint32_t next = index + 1;
        auto range = std::make_shared<TKQRangeControl>(parameter, index, definition, parameters.at(next), next,
                                                       definitions.at(next));
        TKQBuiltControl built;
        built.component = range;
        // The parts are the two sliders, not the range control around them, so each part matches
        // one parameter. parameterCount 2 tells the caller to skip the next index.
        built.parts = { range->getFirstSlider(), range->getSecondSlider() };
        built.parameterCount = 2;
        return built;
    }
    case TKControlType::Indexed:
        return single(std::make_shared<TKQIndexedControl>(parameter, index, definition));
    case TKControlType::Number:
        return single(std::make_shared<TKQNumberControl>(parameter, index, definition));
    case TKControlType::Toggle:
        return single(std::make_shared<TKQToggle>(parameter, index, definition.choiceAreas, definition));
    case TKControlType::Blank:
        // The tap settings come from the record passed in, so another layout's definitions change
        // the behaviour too.
        return single(std::make_shared<TKQBlankControl>(parameter, index, blankOptions(definition), definition));
    case TKControlType::Sketch:
        return single(std::make_shared<TKQSketchControl>(parameter, index, sketchHost));
    case TKControlType::None: break;
    }
    // parameterCount stays 1 here, so a caller that advances by it moves on to the next record.
    return {};
}
