/*
 * Translates between JUCE channel sets and the integer layout codes the product definitions use. A
 * code is simply a position in the table of layoutSets, with -1 for no or an unlisted set, and
 * both directions of the lookup read that table. The default bus pair and the speaker codes per
 * channel are worked out here as well.
 */
#include "plugin/TKQBusLayouts.h"

#include "dsp/QVNAbstractDSP.h"
#include "product/ProductDSPDefinition.h"

#include <array>

namespace juce
{
namespace
{
using CT = AudioChannelSet::ChannelType;

// Named sets that JUCE 7.0.5 lacks, from their channel types.
AudioChannelSet sevenPointZeroPointSix()
{
    // Has 13 channels, as many as the 9.0.4 set below, so only the channel types tell the two
    // apart.
    return AudioChannelSet::channelSetWithChannels({ CT::left, CT::right, CT::centre, CT::leftSurroundSide, CT::rightSurroundSide,
                                                     CT::leftSurroundRear, CT::rightSurroundRear, CT::topFrontLeft, CT::topFrontRight,
                                                     CT::topSideLeft, CT::topSideRight, CT::topRearLeft, CT::topRearRight });
}

AudioChannelSet ninePointZeroPointFour()
{
    return AudioChannelSet::channelSetWithChannels({ CT::left, CT::right, CT::centre, CT::leftSurroundSide, CT::rightSurroundSide,
                                                     CT::leftSurroundRear, CT::rightSurroundRear, CT::wideLeft, CT::wideRight,
                                                     CT::topFrontLeft, CT::topFrontRight, CT::topRearLeft, CT::topRearRight });
}

AudioChannelSet ninePointZeroPointSix()
{
    auto set = ninePointZeroPointFour();
    set.addChannel(CT::topSideLeft);
    set.addChannel(CT::topSideRight);
    return set;
}

// JUCE orders channels by type, not by when they were added, so the LFE lands at index 3, after
// the centre.
AudioChannelSet ninePointOnePointFour()
{
    auto set = ninePointZeroPointFour();
    set.addChannel(CT::LFE);
    return set;
}

// The order is the code: mono is 0, stereo 1, 9.1.6 is 24. Inserting or moving a set would shift
// the codes that the layout overrides are keyed by.
const std::array<AudioChannelSet, 25>& layoutSets()
{
    static const std::array<AudioChannelSet, 25> sets {
        AudioChannelSet::mono(),
        AudioChannelSet::stereo(),
        AudioChannelSet::createLCR(),
        AudioChannelSet::createLCRS(),
        AudioChannelSet::quadraphonic(),
        AudioChannelSet::create5point0(),
        AudioChannelSet::create5point1(),
        AudioChannelSet::create5point1point2(),
        AudioChannelSet::create5point1point4(),
        AudioChannelSet::create6point0(),
        AudioChannelSet::create6point1(),
        AudioChannelSet::create7point0(),
        AudioChannelSet::create7point0SDDS(),
        AudioChannelSet::create7point0point2(),
        AudioChannelSet::create7point0point4(),
        sevenPointZeroPointSix(),
        AudioChannelSet::create7point1(),
        AudioChannelSet::create7point1SDDS(),
        AudioChannelSet::create7point1point2(),
        AudioChannelSet::create7point1point4(),
        AudioChannelSet::create7point1point6(),
        ninePointZeroPointFour(),
        ninePointZeroPointSix(),
        ninePointOnePointFour(),
        AudioChannelSet::create9point1point6(),
    };
    return sets;
}
} // namespace

// Sets match by their exact channel types; a disabled bus is not in the table and gives -1.
int32_t layoutForChannelSet(const AudioChannelSet& set)
{
    const auto& sets = layoutSets();
    for (size_t code = 0; code < sets.size(); ++code)
        if (sets[code] == set)
            return static_cast<int32_t>(code);
    return -1;
}

AudioChannelSet channelSetForLayout(int32_t layoutCode)
{
    const auto& sets = layoutSets();
    if (layoutCode < 0 || layoutCode >= static_cast<int32_t>(sets.size()))
        return AudioChannelSet::disabled();
    return sets[static_cast<size_t>(layoutCode)];
}

// Picks the supported pair with the most channels, inputs and outputs added. The comparison is
// strict, so the earlier pair wins a tie: stereo to stereo (2 + 2) against mono to LCR (1 + 3).
std::pair<int32_t, int32_t> defaultBusLayouts()
{
    std::pair<int32_t, int32_t> best { -1, -1 };
    int32_t bestTotal = channelCountForLayout(-1) * 2;
    for (const auto& configuration : supportedBusConfigurations)
    {
        const int32_t total = channelCountForLayout(configuration.first) + channelCountForLayout(configuration.second);
        if (total > bestTotal)
        {
            best = configuration;
            bestTotal = total;
        }
    }
    return best;
}

// Each code sits at its channel's index in the set, so entry 0 belongs to channel 0; a disabled
// set gives an empty list.
std::vector<int32_t> channelCodesFor(const AudioChannelSet& set)
{
    std::vector<int32_t> codes(static_cast<size_t>(set.size()), 0);
    for (const auto type : set.getChannelTypes())
        codes[static_cast<size_t>(set.getChannelIndexForType(type))] = QVNAbstractDSP::speakerCodeForChannelType(type);
    return codes;
}
} // namespace juce
