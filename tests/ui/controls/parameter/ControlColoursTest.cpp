/*
 * Checks the colour arithmetic behind the parameter controls: float components to 8-bit channels,
 * the accent per theme, the text colour per control kind, and the colour of the lock hatch. Packed
 * colours carry alpha in the top byte. Some expected values come from the product's parameter
 * table, so a changed accent there means changed numbers here.
 */
#include "ui/controls/parameter/TKQControlColours.h"

#include "product/ProductParamDefinitions.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ControlColours, ComponentsBecomeRoundedClampedChannels)
{
    struct Case
    {
        float component;
        int channel;
    };
    // 0.5 * 255 is 127.5 and gives 128, while 0.999 * 255 is 254.7 and rounds to 255. A NaN fails
    // every ordered comparison, so it needs its own route to 0.
    const Case cases[] = { { -0.1f, 0 }, { 0.0f, 0 }, { 0.5f, 128 }, { 0.4f, 102 }, { 0.999f, 255 }, { 1.0f, 255 }, { 7.0f, 255 }, { std::nanf(""), 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(colourChannel(c.component), c.channel) << c.component;
}

TEST(ControlColours, ThemeAndTextColoursOfTheProductsControls)
{
    EXPECT_EQ(themeColour(paramDefinitions[1], 0), 0xff315f84u);
    EXPECT_EQ(themeColour(paramDefinitions[1], 1), 0xff91b7d6u);
    EXPECT_EQ(themeColour(paramDefinitions[1], 2), 0xff315f84u) << "any theme but 1 is light";
    EXPECT_EQ(themeColour(paramDefinitions[0], 1), 0xffffffffu);

    // Indexed controls write in white; sliders and number controls in their accent colour.
    EXPECT_EQ(controlTextColour(paramDefinitions[1], 0, false), 0xffffffffu);
    EXPECT_EQ(controlTextColour(paramDefinitions[1], 0, true), 0x00ffffffu);
    struct Case
    {
        int kind;
        int style;
        bool accent;
    };
    const Case cases[] = { { 0, 1, true }, { 0, 11, true }, { 0, 9, false }, { 6, 1, true }, { 6, 9, true }, { 6, 11, true }, { 6, 5, false }, { 3, 1, false }, { 12, 1, false } };
    for (const Case& c : cases)
    {
        // A copy is altered, so the shared table keeps its values for the other tests.
        TKParamSpec definition = paramDefinitions[2];
        definition.controlKind = c.kind;
        definition.textCode = c.style;
        EXPECT_EQ(controlTextColour(definition, 1, false), c.accent ? 0xff91b7d6u : 0xffffffffu)
            << "kind " << c.kind << " style " << c.style;
        EXPECT_EQ(controlTextColour(definition, 1, true) >> 24, 0u);
    }
}

TEST(ControlColours, TheHatchIsWhiteOverLightAccents)
{
    EXPECT_EQ(lockHatchColour(0xffffffffu), 0x73ffffffu);
    EXPECT_EQ(lockHatchColour(0xffccccccu), 0x73ffffffu); // lightness 0.8
    // 203 / 255 is 0.796, just under the row above, which is enough to switch from white to grey.
    EXPECT_EQ(lockHatchColour(0xffcbcbcbu), 0x73808080u);
    EXPECT_EQ(lockHatchColour(0xff315f84u), 0x73808080u);
    EXPECT_EQ(lockHatchColour(0xffff00ffu), 0x73808080u); // lightness 0.5
}
