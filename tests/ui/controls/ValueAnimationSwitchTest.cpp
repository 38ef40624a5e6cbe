// The record's no-animation switch: a control whose record sets it shows a new value at once, the
// others ease towards it over the frames of the value animation.
#include "ui/controls/kinds/TKQSlider.h"
#include "ui/controls/kinds/TKQToggle.h"

#include "product/ProductParamDefinitions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using juce::TKQAudioParameter;

namespace
{
// "Bit Depth" on a horizontal slider with a 120-point travel.
TKParamSpec sliderRecord(bool jumps)
{
    TKParamSpec record = paramDefinitions[1];
    record.controlKind = 0;
    record.textCode = 5;
    record.bounds = { 0, 0, 200, 160 };
    record.valueArea = { 20, 20, 120, 20 };
    record.dragHorizontal = true;
    record.groupFlag = jumps; // the no-animation switch
    return record;
}

// "Dither Amount" on a toggle with its four positions in a row.
TKParamSpec toggleRecord(bool jumps)
{
    TKParamSpec record = paramDefinitions[2];
    record.controlKind = 7;
    record.textCode = 5;
    record.bounds = { 0, 0, 200, 40 };
    record.choiceAreas = { { 0, 0, 40, 30 }, { 40, 0, 40, 30 }, { 80, 0, 40, 30 }, { 120, 0, 40, 30 } };
    record.groupFlag = jumps; // the no-animation switch
    return record;
}

// A control and where it shows its value now (the thumb's or the indicator's left edge).
struct Shown
{
    std::unique_ptr<TKQControl> control;
    std::function<float()> position;
};

Shown makeSlider(TKQAudioParameter& parameter, bool jumps)
{
    auto slider = std::make_unique<TKQSlider>(&parameter, 1, TKQSlider::standalone, 12.0f, sliderRecord(jumps));
    TKQSlider* s = slider.get();
    return { std::move(slider), [s] { return s->getThumb().x; } };
}

Shown makeToggle(TKQAudioParameter& parameter, bool jumps)
{
    const TKParamSpec record = toggleRecord(jumps);
    auto toggle = std::make_unique<TKQToggle>(&parameter, 2, record.choiceAreas, record);
    TKQToggle* t = toggle.get();
    return { std::move(toggle), [t] { return t->getIndicator().x; } };
}
} // namespace

TEST(ValueAnimationSwitch, ASetSwitchMakesNewValuesJump)
{
    struct Row
    {
        const char* control;
        Shown (*make)(TKQAudioParameter&, bool);
        int parameterIndex;
        bool jumps;
    };
    const Row rows[] = {
        { "slider", makeSlider, 1, false },
        { "slider", makeSlider, 1, true },
        { "toggle", makeToggle, 2, false },
        { "toggle", makeToggle, 2, true },
    };
    juce::ScopedJuceInitialiser_GUI messageThread;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.control) + (row.jumps ? " with" : " without") + " the switch");
        TKQAudioParameter parameter { row.parameterIndex, 0.0f };
        Shown shown = row.make(parameter, row.jumps);
        TKQControl& control = *shown.control;
        TKQAnimatedValue& animation = control.getPainter()->animations[TKQControl::valueAnimation];
        control.updateAnimations(true); // past the first frame, whose start always jumps (forced: no window shows it)
        const float start = shown.position();

        parameter.setValueNotifyingHost(1.0f);
        control.setNormalisedValue(parameter.getValue());
        control.updateAnimations(true); // the editor's tick after the change
        const float firstFrame = shown.position();
        for (int frame = 0; frame < 60 && animation.isRunning(); ++frame)
        {
            animation.advance(); // the render thread's frame
            control.updateAnimations(true);
        }
        const float settled = shown.position();

        EXPECT_GT(settled, start);
        if (row.jumps)
            EXPECT_FLOAT_EQ(firstFrame, settled) << "the value is shown at once";
        else
            EXPECT_LT(firstFrame, settled) << "the value eases in";
        EXPECT_GT(firstFrame, start);
    }
}
