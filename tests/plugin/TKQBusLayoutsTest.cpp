/*
 * Checks the mapping between layout codes and JUCE channel sets in both directions, the default
 * input and output pair, and the channel codes listed for a set.
 */
#include "plugin/TKQBusLayouts.h"

#include "product/ProductDSPDefinition.h"

#include <gtest/gtest.h>

using namespace juce;

TEST(TKQBusLayouts, EveryCodeRoundTripsWithTheProductsChannelCount)
{
    for (int32_t code = 0; code <= 24; ++code)
    {
        // Two codes that shared one channel set would fail here, since the way back could return
        // only one of them.
        const auto set = channelSetForLayout(code);
        EXPECT_EQ(layoutForChannelSet(set), code);
        EXPECT_EQ(set.size(), channelCountForLayout(code)) << code;
    }
    EXPECT_EQ(channelSetForLayout(25), AudioChannelSet::disabled());
    EXPECT_EQ(channelSetForLayout(-1), AudioChannelSet::disabled());
    EXPECT_EQ(layoutForChannelSet(AudioChannelSet::disabled()), -1);
    // Two discrete channels match stereo in count only, so the lookup must compare channel types
    // to give -1.
    EXPECT_EQ(layoutForChannelSet(AudioChannelSet::discreteChannels(2)), -1);
    EXPECT_EQ(layoutForChannelSet(AudioChannelSet::ambisonic(1)), -1);
}

TEST(TKQBusLayouts, DefaultIsStereoInStereoOut)
{
    EXPECT_EQ(defaultBusLayouts(), (std::pair<int32_t, int32_t> { 1, 1 }));
}

TEST(TKQBusLayouts, ChannelCodesInChannelOrder)
{
    EXPECT_EQ(channelCodesFor(AudioChannelSet::stereo()), (std::vector<int32_t> { 1, 2 }));
    EXPECT_EQ(channelCodesFor(AudioChannelSet::mono()), (std::vector<int32_t> { 3 }));
    EXPECT_TRUE(channelCodesFor(AudioChannelSet::disabled()).empty());
    // First-order ambisonics W, Y, Z, X in JUCE's order give the codes of W, X, Y, Z: 26, 28, 29, 27.
    EXPECT_EQ(channelCodesFor(AudioChannelSet::ambisonic(1)), (std::vector<int32_t> { 26, 28, 29, 27 }));
    const auto set = channelSetForLayout(20); // 7.1.6
    const auto codes = channelCodesFor(set);
    // The index comes from the set itself because JUCE decides where a channel sits; the codes
    // must follow that order, whatever position the side heights take.
    EXPECT_EQ(codes[static_cast<size_t>(set.getChannelIndexForType(AudioChannelSet::topSideLeft))], 24);
    EXPECT_EQ(codes[static_cast<size_t>(set.getChannelIndexForType(AudioChannelSet::topSideRight))], 25);
    EXPECT_EQ(codes[static_cast<size_t>(set.getChannelIndexForType(AudioChannelSet::LFE))], 4);
}
