/*
 * Tests a single plugin parameter, from the value a host sends to what the host, the editor and
 * the DSP side see. Hosts use normalised values from 0 to 1, while the parameter stores a plain
 * whole step, so many cases multiply by the highest step and round. Further tests cover refused
 * requests, change reports, gestures from several sources, and links by which one parameter drives
 * another. Parameters are built directly without a processor, so the tests wire links and
 * listeners themselves.
 */
#include "plugin/TKQAudioParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// These are the indices passed to the parameter's constructor, so the numbers must match the
// product's parameter order.
enum Index
{
    masterOnOff = 0,
    bitDepth = 1,
    ditherAmount = 2,
    autoBlanking = 3,
    noiseShaping = 4,
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// What the host and the processor's listeners hear from a parameter.
struct HostRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float newValue) override { values.push_back(newValue); }
    // The condition picks one of the two counters, and the increment applies to that one.
    void parameterGestureChanged(int, bool starting) override { (starting ? begins : ends)++; }

    // Normalised values, in the order the host heard them.
    std::vector<float> values;
    int begins = 0;
    int ends = 0;
};

// The plain value is both the starting value and the default, as the default check on "Dither
// Amount" shows.
std::unique_ptr<juce::TKQAudioParameter> makeParameter(int index, float plain)
{
    return std::make_unique<juce::TKQAudioParameter>(index, plain);
}

TEST(TKQAudioParameter, IdentityAndHostFacts)
{
    // The arrays are read by parameter index. The step count is the highest plain value plus one:
    // "Bit Depth" runs from 0 to 6 and has 7 steps.
    const float defaults[] = { 1, 6, 2, 1, 0 };
    const int steps[] = { 2, 7, 4, 2, 5 };
    const char* names[] = { "Master On/Off", "Bit Depth", "Dither Amount", "Auto Blanking", "Noise Shaping" };
    for (int i = 0; i < 5; ++i)
    {
        auto parameter = makeParameter(i, defaults[i]);
        EXPECT_EQ(parameter->getParameterID(), juce::String(i));
        EXPECT_EQ(parameter->getVersionHint(), 0x30501);
        EXPECT_EQ(parameter->getName(100), names[i]);
        EXPECT_EQ(parameter->getNumSteps(), steps[i]);
        EXPECT_TRUE(parameter->isDiscrete());
        EXPECT_TRUE(parameter->isAutomatable());
        EXPECT_FALSE(parameter->isMetaParameter());
    }
    // The default is handed to the host normalised: plain 2 of at most 3.
    EXPECT_FLOAT_EQ(makeParameter(ditherAmount, 2)->getDefaultValue(), 2.0f / 3.0f);
    // Index 5 is one past the last parameter, and construction itself throws.
    EXPECT_THROW(makeParameter(5, 0), std::out_of_range);
}

TEST(TKQAudioParameter, TextsOfNormalisedValues)
{
    struct Case
    {
        int index;
        float normalised;
        const char* text;
    };
    // The value is scaled and rounded to a label: 0.58 * 6 = 3.48 gives step 3, "20 Bit", and 0.59
    // * 6 = 3.54 gives step 4, "24 Bit". Values below 0 are clamped to the first label.
    const Case cases[] = {
        { bitDepth, 0.5f, "20 Bit" },
        { bitDepth, 0.58f, "20 Bit" },
        { bitDepth, 0.59f, "24 Bit" },
        { bitDepth, 1.0f, "Pass Thru" },
        { bitDepth, 0.0f, "8 Bit" },
        { bitDepth, -0.3f, "8 Bit" },
        { masterOnOff, 1.0f, "On" },
        { masterOnOff, 0.4f, "Off" },
        { ditherAmount, 2.0f / 3.0f, "Optimal" },
        { noiseShaping, 0.0f, "Optimal" },
        { noiseShaping, 0.75f, "Medium" },
        { autoBlanking, 1.0f, "On" },
    };
    // The length 2 passed to getText does not shorten the result: "20 Bit" comes back whole.
    for (const auto& c : cases)
        EXPECT_EQ(makeParameter(c.index, 0)->getText(c.normalised, 2), c.text) << c.index << " " << c.normalised;

    // The space stays even though the parameter has no unit.
    EXPECT_EQ(makeParameter(ditherAmount, 0)->getTextWithUnit(0, 2.0f), "Optimal ");
    // This call takes a plain value, not a normalised one, and negative zero still selects the
    // first label.
    EXPECT_EQ(makeParameter(bitDepth, 0)->getTextWithUnit(0, -0.0f), "8 Bit ");
}

TEST(TKQAudioParameter, SetValueSnapsHalvesAwayFromZeroAndClamps)
{
    struct Case
    {
        int index;
        float normalised;
        float plain;
    };
    // Halves decide the rounding rule: 0.125 * 4 = 0.5 becomes 1, and 0.625 * 4 = 2.5 becomes 3,
    // where rounding to even would give 0 and 2. Requests outside 0 to 1 end at the first or last
    // step.
    const Case cases[] = {
        { noiseShaping, 0.125f, 1.0f },
        { bitDepth, 3.48f / 6.0f, 3.0f },
        { bitDepth, 3.54f / 6.0f, 4.0f },
        { masterOnOff, 0.5f, 1.0f },
        { masterOnOff, 1.7f, 1.0f },
        { masterOnOff, -0.2f, 0.0f },
        { noiseShaping, 0.625f, 3.0f },
        { ditherAmount, 40.0f, 3.0f },
    };
    for (const auto& c : cases)
    {
        auto parameter = makeParameter(c.index, 0);
        parameter->setValue(c.normalised);
        // value holds the plain step, although setValue takes the normalised one.
        EXPECT_EQ(parameter->value.load(), c.plain) << c.index << " " << c.normalised;
    }
}

TEST(TKQAudioParameter, ValueForTextTakesLabelsThenLeadingNumbersWithinRange)
{
    struct Case
    {
        int index;
        const char* text;
        float normalised;
    };
    // Labels are tried before numbers: "20 Bit" is the label of step 3 and gives 3 / 6, whereas
    // read as the number 20 it would be clamped to 1. A bare "3" is taken as a plain step, and
    // "1e999" ends at the maximum.
    const Case cases[] = {
        { bitDepth, "3", 0.5f },
        { bitDepth, "20 Bit", 0.5f },              // the label, not the number 20
        { bitDepth, "pass thru", 1.0f },           // labels ignoring case
        { ditherAmount, "Optimal ", 2.0f / 3.0f }, // as getTextWithUnit writes it
        { noiseShaping, "Optimal", 0.0f },
        { noiseShaping, "High", 1.0f },
        { bitDepth, "no number", 0.0f },
        { bitDepth, "99", 1.0f }, // clamped
        { bitDepth, "-5", 0.0f },
        { bitDepth, "1e999", 1.0f },
        { bitDepth, "nan", 0.0f }, // no number a host could store
        { masterOnOff, "On", 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(makeParameter(c.index, 0)->getValueForText(c.text), c.normalised) << c.text;

    // A typed label round-trips through setValue to the same text.
    auto depth = makeParameter(bitDepth, 6);
    // The 0.5 returned for the label scales back to step 3, so the text survives the trip.
    depth->setValue(depth->getValueForText("20 Bit"));
    EXPECT_EQ(depth->getText(depth->getValue(), 0), "20 Bit");
}

TEST(TKQAudioParameter, NaNAndRefusedRequestsLeaveTheValueAlone)
{
    auto depth = makeParameter(bitDepth, 4);
    HostRecorder host;
    depth->addListener(&host);
    float current = -1, previous = -1;

    depth->setValue(nan);
    EXPECT_EQ(depth->value.load(), 4.0f);
    // A refused NaN must not raise the change flag either, or the editor would be told of a change
    // that never happened.
    EXPECT_FALSE(depth->takeChangedValue(current, previous));

    // The host hears the value the parameter holds, never the request.
    depth->setValueNotifyingHost(nan);
    // 1.7 is clamped, so the parameter moves to step 6 and the host hears 1.0.
    depth->setValueNotifyingHost(1.7f);
    depth->editable = false;
    // Refused because the parameter is not editable, yet the host is still notified, with the 1.0
    // that remains. This accounts for the third entry in the list.
    depth->setValueNotifyingHost(0.0f);
    EXPECT_EQ(host.values, (std::vector<float> { 4.0f / 6.0f, 1.0f, 1.0f }));
    EXPECT_EQ(depth->value.load(), 6.0f);

    depth->editable = true;
    // Switching enabled off blocks the plain setValue as well, even with editable back on.
    depth->enabled = false;
    depth->setValue(0.0f);
    EXPECT_EQ(depth->value.load(), 6.0f);
    // The recorder is declared after the parameter and so destroyed first, which is why it must be
    // removed as a listener before the test ends.
    depth->removeListener(&host);
}

TEST(TKQAudioParameter, EditorSeesEachChangeOnceWithTheValueItReplaced)
{
    auto dither = makeParameter(ditherAmount, 2);
    float current = -1, previous = -1;
    EXPECT_FALSE(dither->takeChangedValue(current, previous));
    // When there is nothing to report, the output arguments are left untouched.
    EXPECT_EQ(current, -1.0f);

    dither->setValue(1.0f);
    ASSERT_TRUE(dither->takeChangedValue(current, previous));
    EXPECT_FLOAT_EQ(current, 1.0f);
    EXPECT_FLOAT_EQ(previous, 2.0f / 3.0f);
    // The DSP side gets the replaced value as a plain step, 2, while the editor gets it normalised
    // as 2 / 3.
    EXPECT_EQ(dither->previousForDSP.load(), 2.0f);
    // Taking a change consumes it, so a second call finds nothing.
    EXPECT_FALSE(dither->takeChangedValue(current, previous));

    // Setting the same snapped value still reports, with previous equal to current.
    dither->setValue(0.99f);
    // 0.99 * 3 = 2.97 snaps to step 3 again. The flag is raised by the call, not by a difference
    // in value.
    ASSERT_TRUE(dither->takeChangedValue(current, previous));
    EXPECT_FLOAT_EQ(current, 1.0f);
    EXPECT_FLOAT_EQ(previous, 1.0f);
    EXPECT_FLOAT_EQ(dither->getValue(), 1.0f);
}

TEST(TKQAudioParameter, OverlappingGestureSourcesMakeOneHostGesture)
{
    auto depth = makeParameter(bitDepth, 6);
    HostRecorder host;
    depth->addListener(&host);

    // The host sees a begin for the first active source and an end when the last one stops, so the
    // pointer's end alone reports nothing.
    depth->beginGesture(juce::TKQAudioParameter::pointerGesture);
    depth->beginGesture(juce::TKQAudioParameter::keyboardGesture);
    depth->endGesture(juce::TKQAudioParameter::pointerGesture);
    EXPECT_EQ(host.ends, 0);
    depth->endGesture(juce::TKQAudioParameter::keyboardGesture);
    EXPECT_EQ(host.begins, 1);
    EXPECT_EQ(host.ends, 1);

    // Ending a source twice, or one that never began, ends nothing more.
    depth->beginGesture(juce::TKQAudioParameter::keyboardGesture);
    depth->endGesture(juce::TKQAudioParameter::keyboardGesture);
    depth->endGesture(juce::TKQAudioParameter::keyboardGesture);
    depth->beginGesture(juce::TKQAudioParameter::pointerGesture);
    // The keyboard is not active here, so this call must not close the gesture the pointer still
    // holds.
    depth->endGesture(juce::TKQAudioParameter::keyboardGesture);
    EXPECT_EQ(host.begins, 3);
    EXPECT_EQ(host.ends, 2);
    depth->endGesture(juce::TKQAudioParameter::pointerGesture);
    EXPECT_EQ(host.ends, 3);

    // A link change runs inside its own gesture and tells the host the snapped value.
    depth->setValueFromLink(true, 0.45f);
    EXPECT_EQ(host.begins, 4);
    EXPECT_EQ(host.ends, 4);
    // 0.45 * 6 = 2.7 snaps to step 3, and the host hears 3 / 6, not 0.45.
    EXPECT_FLOAT_EQ(host.values.back(), 3.0f / 6.0f);

    // A gesture left by an exception is closed by its guard.
    try
    {
        juce::TKQAudioParameter::ScopedGesture guard(*depth, juce::TKQAudioParameter::pointerGesture);
        // The guard has already begun this source. Beginning it again does not nest, so the
        // guard's single end is enough to close the gesture.
        depth->beginGesture(juce::TKQAudioParameter::pointerGesture);
        throw std::runtime_error("control failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(host.ends, 5);
    depth->removeListener(&host);
}

// This product defines no links; the processor wires them from the records. Here "Bit Depth"
// reacts to a driver ("Master On/Off") and a follower ("Dither Amount").
TEST(TKQAudioParameter, LinkedParameterTakesTheFollowerWhileTheDriverAllows)
{
    auto receiver = makeParameter(bitDepth, 6);
    auto driverParameter = makeParameter(masterOnOff, 1);
    auto followerParameter = makeParameter(ditherAmount, 2);
    driverParameter->linkKind = TKQMetaParameter::driver;
    followerParameter->linkKind = TKQMetaParameter::follower;
    // Links are stored on both sides: the receiver lists its sources by index, and each source
    // lists the receiver. The entries are plain pointers, so all three parameters must stay alive
    // while values are being set.
    receiver->reverseLinks = { { masterOnOff, driverParameter.get() }, { ditherAmount, followerParameter.get() } };
    driverParameter->forwardLinks = { { bitDepth, receiver.get() } };
    followerParameter->forwardLinks = { { bitDepth, receiver.get() } };
    EXPECT_TRUE(driverParameter->isMetaParameter());

    // The normalised value is what gets copied: step 1 of 3 is 1/3, which on the receiver is 1/3 *
    // 6 = step 2.
    followerParameter->setValue(1.0f / 3.0f); // the driver is on: its value is copied
    EXPECT_EQ(receiver->value.load(), 2.0f);
    EXPECT_TRUE(receiver->enabled.load());

    driverParameter->setValue(0.0f); // driver off: the follower's value is set and the receiver enabled
    EXPECT_EQ(receiver->value.load(), 2.0f);
    EXPECT_TRUE(receiver->enabled.load());

    followerParameter->setValue(0.0f); // ignored while the driver is off
    EXPECT_EQ(receiver->value.load(), 2.0f);

    driverParameter->setValue(1.0f); // driver on: the receiver takes the follower's value and is locked
    EXPECT_EQ(receiver->value.load(), 0.0f);
    EXPECT_FALSE(receiver->enabled.load());
    // While locked, the receiver refuses direct changes too and stays at 0.
    receiver->setValue(1.0f);
    EXPECT_EQ(receiver->value.load(), 0.0f);
}

TEST(TKQAudioParameter, ValidValues)
{
    auto depth = makeParameter(bitDepth, 6);
    struct Case
    {
        float plain;
        bool valid;
    };
    // Only the range counts, not the step: 2.5 is valid although it lies between two steps. NaN is
    // refused, and -0.0 counts as 0.
    const Case cases[] = { { 6.5f, false }, { -0.0f, true }, { nan, false }, { 6.0f, true }, { -0.1f, false }, { 2.5f, true } };
    for (const auto& c : cases)
        EXPECT_EQ(depth->isValidValue(c.plain), c.valid) << c.plain;

    depth->disabledValues = { 0.0f };
    // The disabled value is matched by number, so disabling 0 also refuses -0.0.
    EXPECT_FALSE(depth->isValidValue(-0.0f));
}
} // namespace
