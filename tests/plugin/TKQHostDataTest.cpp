/*
 * Checks how host play head data is turned into the values kept for the product. Frame rates
 * become small integer codes, and read() fills a set of optional fields in which tempo and musical
 * position are valid only together, until clear() empties them.
 */
#include "plugin/TKQHostData.h"

#include <gtest/gtest.h>

using namespace juce;

TEST(TKQHostData, FrameRateCodes)
{
    struct Case
    {
        int base;
        bool pullDown;
        bool drop;
        int32_t code;
    };
    // Bases 30, 60 and 120 have four codes each, one for each mix of the two flags; 30 gives 4 to
    // 7. A base outside the table, such as 23 or 0, gives code 0.
    const Case cases[] {
        { 24, true, false, 1 },
        { 24, false, true, 2 },
        { 25, true, true, 3 },
        { 30, true, false, 4 },
        { 30, true, true, 5 },
        { 30, false, false, 6 },
        { 30, false, true, 7 },
        { 48, true, false, 8 },
        { 48, false, false, 9 },
        { 50, false, true, 10 },
        { 60, true, false, 11 },
        { 60, true, true, 12 },
        { 60, false, false, 13 },
        { 60, false, true, 14 },
        { 100, true, false, 15 },
        { 120, true, false, 16 },
        { 120, true, true, 17 },
        { 120, false, false, 18 },
        { 120, false, true, 19 },
        { 23, false, false, 0 },
        { 0, false, false, 0 },
    };
    for (const auto& c : cases)
    {
        const auto rate = AudioPlayHead::FrameRate().withBaseRate(c.base).withPullDown(c.pullDown).withDrop(c.drop);
        EXPECT_EQ(TKQHostData::frameRateCode(rate), c.code) << c.base << " " << c.pullDown << " " << c.drop;
    }
}

TEST(TKQHostData, TempoAndPositionOnlyAsAPair)
{
    TKQHostData data;
    AudioPlayHead::PositionInfo position;
    position.setIsPlaying(true);
    position.setBpm(120.0);
    position.setTimeInSeconds(10.0);
    data.read(position);
    EXPECT_TRUE(data.isPlaying.value());
    EXPECT_EQ(data.timeInSeconds.value(), 10.0);
    // The host did give 120 bpm, but without a quarter-note position it is withheld, while play
    // state and seconds stand on their own.
    EXPECT_FALSE(data.tempo.isValid());
    EXPECT_FALSE(data.musicalPosition.isValid());
    EXPECT_FALSE(data.frameRate.isValid());

    position.setPpqPosition(16.0);
    position.setFrameRate(AudioPlayHead::fps2997drop);
    data.read(position);
    EXPECT_EQ(data.tempo.value(), 120.0);
    EXPECT_EQ(data.musicalPosition.value(), 16.0);
    // JUCE's 29.97 drop rate is base 30 with pull-down and drop both set, which is code 5 in the
    // table above.
    EXPECT_EQ(data.frameRate.value(), 5);

    data.clear();
    EXPECT_FALSE(data.isPlaying.isValid());
    EXPECT_FALSE(data.tempo.isValid());
}
