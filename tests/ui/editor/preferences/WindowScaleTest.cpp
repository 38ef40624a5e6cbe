/*
 * Checks the arithmetic between a window scale, a percentage and a window size in points, for a
 * base window of 453 x 312. A scale becomes a width, the width is held within the limits of the
 * plug-in format, and the height follows from that width. The same limits decide which of the
 * offered percentages 80, 100, 120, 140 and 200 can be chosen and at which one a stored size
 * opens. Every test is a table of plain inputs and results, so no window or message loop is
 * needed.
 */
#include "ui/editor/preferences/TKQScaleChoices.h"
#include "ui/editor/preferences/TKQWindowScale.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using juce::AudioProcessor;
using namespace TKQWindowScale;

TEST(WindowScale, ScalesBecomeWindowSizesWithinTheLimitsOfTheFormat)
{
    struct Case
    {
        float scale;
        AudioProcessor::WrapperType wrapper;
        int32_t width, height;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Width first, then height, both cut to whole points: 0.8 x 453 = 362.4 gives 362, and 362 x
    // 312 / 453 = 249.3 gives 249. At 5.0 the width 2265 is held to 2000, or to 1511 for AAX,
    // whose lower limit is the base width 453. NaN lands on the lower limit. 1e30 has to be
    // limited before it becomes an integer, since that conversion would be undefined.
    const Case cases[] = {
        { 1.0f, AudioProcessor::wrapperType_Standalone, 453, 312 },
        { 0.8f, AudioProcessor::wrapperType_VST3, 362, 249 },
        { 2.0f, AudioProcessor::wrapperType_LV2, 906, 624 },
        { 5.0f, AudioProcessor::wrapperType_AudioUnit, 2000, 1377 },
        { 5.0f, AudioProcessor::wrapperType_AAX, 1511, 1040 },
        { 0.1f, AudioProcessor::wrapperType_AudioUnit, 100, 68 },
        { 0.1f, AudioProcessor::wrapperType_AAX, 453, 312 },
        { -3.0f, AudioProcessor::wrapperType_Standalone, 100, 68 }, // counts as 0
        { nan, AudioProcessor::wrapperType_Standalone, 100, 68 },
        { 1e30f, AudioProcessor::wrapperType_Standalone, 2000, 1377 },
    };
    for (const Case& c : cases)
    {
        const WindowSize size = sizeForScale(c.scale, widthLimitsFor(c.wrapper));
        EXPECT_EQ(size.width, c.width) << c.scale << " in wrapper " << c.wrapper;
        EXPECT_EQ(size.height, c.height) << c.scale << " in wrapper " << c.wrapper;
        // The reported scale belongs to the final width, not to the request: 0.8 comes back as 362
        // / 453, about 0.799, and 5.0 as 2000 / 453, about 4.415.
        EXPECT_FLOAT_EQ(size.scale, static_cast<float>(c.width) / 453.0f);
    }
}

TEST(WindowScale, PercentagesRoundToTheNearestBeforeTheySize)
{
    struct Case
    {
        float percent;
        int32_t rounded, width, height;
    };
    // At 121 % the width is 548.13, cut to 548, and the height 377. At 120 % the height shows that
    // it derives from the cut width: 543 x 312 / 453 = 373.99 gives 373, where 1.2 x 312 would
    // have given 374.
    const Case cases[] = {
        { 120.4f, 120, 543, 373 },
        { 120.5f, 121, 548, 377 },
        { 80.0f, 80, 362, 249 },
        { 100.0f, 100, 453, 312 },
        { 200.0f, 200, 906, 624 },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(roundPercent(c.percent), c.rounded) << c.percent;
        const WindowSize size = sizeForScale(static_cast<float>(c.rounded) * 0.01f, widthLimitsFor(AudioProcessor::wrapperType_VST3));
        EXPECT_EQ(size.width, c.width) << c.percent;
        EXPECT_EQ(size.height, c.height) << c.percent;
    }
    // In float arithmetic a half plus the float below one half rounds up to the next whole number.
    EXPECT_EQ(roundPercent(0.5f), 1);
    // Halves go away from zero on both sides, so -0.5 becomes -1 and not 0.
    EXPECT_EQ(roundPercent(-0.5f), -1);
    EXPECT_EQ(roundPercent(0.49999997f), 0);
    EXPECT_EQ(roundPercent(-1.6f), -2);
    // NaN needs a case of its own, because converting it to an integer is undefined.
    EXPECT_EQ(roundPercent(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(WindowScale, ScaleChoicesAroundTheCurrentPercentage)
{
    struct Case
    {
        int32_t current;
        uint32_t minimum, maximum;
        bool canGrow, canShrink;
        float smaller, larger;
    };
    // The limits are widths, so each percentage is first turned into one: 80 % is 362 points,
    // below the AAX minimum of 453. The steps start from the offered size nearest to the current
    // one, the lower on a tie: 110 lies 10 from both 100 and 120 and counts as 100. Where there is
    // no further size, the flag is false and the value stays put, as with 200 for larger at 200.
    const Case cases[] = {
        { 100, 100, 2000, true, true, 80, 120 },
        { 200, 100, 2000, false, true, 140, 200 },
        { 110, 100, 2000, true, true, 80, 120 }, // nearest 100
        { 90, 100, 2000, true, true, 80, 100 },  // 80 and 100 equally near: 80
        { 80, 100, 2000, true, false, 80, 100 },
        { 100, 453, 1511, true, false, 100, 120 },   // AAX: 80 % is too narrow
        { 100, 3000, 4000, false, false, 100, 100 }, // nothing offered
    };
    for (const Case& c : cases)
    {
        const TKQScaleChoices choices = scaleChoices(c.current, c.minimum, c.maximum, 453);
        EXPECT_EQ(choices.canGrow, c.canGrow) << c.current << " in " << c.minimum << ".." << c.maximum;
        EXPECT_EQ(choices.canShrink, c.canShrink) << c.current << " in " << c.minimum << ".." << c.maximum;
        EXPECT_EQ(choices.smaller, c.smaller) << c.current << " in " << c.minimum << ".." << c.maximum;
        EXPECT_EQ(choices.larger, c.larger) << c.current << " in " << c.minimum << ".." << c.maximum;
    }
}

// A stored size opens within the sizes the window-size menu offers and within the screen; any other stored
// size opens as it is.
TEST(WindowScale, AStoredSizeOpensWithinTheOfferedSizesAndTheScreen)
{
    struct Case
    {
        int32_t stored;
        AudioProcessor::WrapperType wrapper;
        int32_t screenWidth, screenHeight;
        int32_t opened;
    };
    // A size too big for the screen falls to the largest offered one that fits. On 640 x 480, 150
    // % is 679 wide, and 140 % is 634 x 436, so 140 opens. The limits of the format apply before
    // the screen is checked, which is why 500 % counts as 2000 wide and not 2265. A screen of 0 x
    // 0 skips the screen check, but the lower bound still lifts 10 to 80.
    const Case cases[] = {
        { 100, AudioProcessor::wrapperType_VST3, 1920, 1080, 100 },
        { 121, AudioProcessor::wrapperType_VST3, 1920, 1080, 121 }, // between offered sizes: kept
        { 200, AudioProcessor::wrapperType_VST3, 1920, 1080, 200 },
        { 79, AudioProcessor::wrapperType_VST3, 1920, 1080, 80 },   // below the smallest offered
        { 1, AudioProcessor::wrapperType_VST3, 1920, 1080, 80 },
        { 0, AudioProcessor::wrapperType_VST3, 1920, 1080, 80 },
        { -500, AudioProcessor::wrapperType_VST3, 1920, 1080, 80 },
        { 90, AudioProcessor::wrapperType_AAX, 1920, 1080, 100 },  // AAX offers 100 and up
        { 300, AudioProcessor::wrapperType_VST3, 1920, 1080, 300 }, // 1359 x 936 fits
        { 500, AudioProcessor::wrapperType_VST3, 1920, 1080, 200 }, // 2000 x 1377: too tall
        { 2147483647, AudioProcessor::wrapperType_VST3, 1920, 1080, 200 },
        { 200, AudioProcessor::wrapperType_VST3, 1280, 600, 140 },  // 624 points tall: 140 % fits
        { 150, AudioProcessor::wrapperType_VST3, 640, 480, 140 },   // 679 points wide
        { 100, AudioProcessor::wrapperType_VST3, 320, 240, 80 },    // nothing fits: the smallest
        { 5000, AudioProcessor::wrapperType_VST3, 0, 0, 5000 },     // no screen known: the width limit holds it
        { 10, AudioProcessor::wrapperType_VST3, 0, 0, 80 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(percentToOpenAt(c.stored, widthLimitsFor(c.wrapper), c.screenWidth, c.screenHeight), c.opened)
            << c.stored << " % on " << c.screenWidth << " x " << c.screenHeight << " in wrapper " << c.wrapper;
}
}
