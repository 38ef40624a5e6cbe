/*
 * Checks which control class is built for each control kind and how many parameters it covers.
 * Each case edits a copy of the product's parameter records and passes it to buildControl with the
 * matching parameters and a position. A kind 0 record with a partner becomes a range over two
 * neighbouring parameters, so it needs another parameter after it.
 */
#include "ui/controls/kinds/TKQControlFactory.h"
#include "ui/controls/kinds/TKQIndexedControl.h"

#include "product/ProductParamDefinitions.h"
#include "ui/controls/kinds/TKQNumberControl.h"
#include "ui/controls/kinds/TKQRangeControl.h"
#include "ui/controls/kinds/TKQSlider.h"
#include "ui/controls/kinds/TKQToggle.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace
{
class ControlFactoryTest : public ::testing::Test
{
protected:
    std::array<juce::TKQAudioParameter*, 5> raw()
    {
        return { &parameters[0], &parameters[1], &parameters[2], &parameters[3], &parameters[4] };
    }

    // Declared before the parameters, so JUCE is initialised first and shut down after they are
    // gone.
    juce::ScopedJuceInitialiser_GUI messageThread;
    juce::TKQAudioParameter parameters[5] { { 0, 1.0f }, { 1, 3.0f }, { 2, 1.0f }, { 3, 0.0f }, { 4, 2.0f } };
};
} // namespace

TEST_F(ControlFactoryTest, EachKindGetsItsControlClass)
{
    struct Case
    {
        int32_t kind;
        // -1 means no partner; with kind 0 it decides between a slider and a range.
        int32_t lowerPartner;
        std::function<bool(juce::Component*)> isExpected;
        size_t parts;
        uint32_t parameterCount;
    };
    // The argument is a null pointer passed only for its type, from which T is deduced.
    // dynamic_cast of a null component gives null, so a missing control fails the check instead of
    // crashing.
    const auto is = [](auto* sample) {
        using T = std::remove_pointer_t<decltype(sample)>;
        return [](juce::Component* c) { return dynamic_cast<T*>(c) != nullptr; };
    };
    const auto none = [](juce::Component* c) { return c == nullptr; };
    const Case cases[] = {
        { 0, -1, is(static_cast<TKQSlider*>(nullptr)), 1, 1 },
        { 0, 3, is(static_cast<TKQRangeControl*>(nullptr)), 2, 2 },
        { 6, -1, is(static_cast<TKQNumberControl*>(nullptr)), 1, 1 },
        { 7, -1, is(static_cast<TKQToggle*>(nullptr)), 1, 1 },
        { 8, -1, is(static_cast<TKQToggle*>(nullptr)), 1, 1 },
        { 11, -1, is(static_cast<TKQBlankControl*>(nullptr)), 1, 1 },
        { 1, -1, is(static_cast<TKQIndexedControl*>(nullptr)), 1, 1 },
        { 2, -1, is(static_cast<TKQIndexedControl*>(nullptr)), 1, 1 },
        { 3, -1, is(static_cast<TKQIndexedControl*>(nullptr)), 1, 1 },
        { 13, -1, is(static_cast<TKQIndexedControl*>(nullptr)), 1, 1 },
        { 4, -1, none, 0, 1 },
        { 5, -1, none, 0, 1 },
        { 9, -1, none, 0, 1 },
        { 10, -1, none, 0, 1 },
        { 14, -1, none, 0, 1 },
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so that no kind or partner carries over to the next.
        std::array<TKParamSpec, 5> records = paramDefinitions;
        records[2].controlKind = c.kind;
        records[2].lowerPartner = c.lowerPartner;
        const TKQBuiltControl built = buildControl(raw(), records, 2, nullptr);
        EXPECT_TRUE(c.isExpected(built.component.get())) << "kind " << c.kind;
        ASSERT_EQ(built.parts.size(), c.parts) << "kind " << c.kind;
        EXPECT_EQ(built.parameterCount, c.parameterCount);
        if (c.parts == 2)
        {
            EXPECT_EQ(built.parts[0]->getParameterIndex(), 2u);
            EXPECT_EQ(built.parts[1]->getParameterIndex(), 3u) << "a range takes the next parameter";
        }
        if (!built.parts.empty())
        {
            EXPECT_EQ(built.parts[0]->getDefinition().controlKind, c.kind) << "the layout's record, not the product's";
        }
    }
}

TEST_F(ControlFactoryTest, ARangeNeedsAParameterAfterIt)
{
    std::array<TKParamSpec, 5> records = paramDefinitions;
    records[4].controlKind = 0;
    // A partner of 0 makes record 4 a range, whose second parameter would be number 5, past the
    // last. Position 5 lacks even its first.
    records[4].lowerPartner = 0;
    EXPECT_THROW(buildControl(raw(), records, 4, nullptr), std::out_of_range);
    EXPECT_THROW(buildControl(raw(), records, 5, nullptr), std::out_of_range);
}
