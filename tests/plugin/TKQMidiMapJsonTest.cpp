/*
 * Checks the JSON text form of the MIDI map, in which each item is [[type, number], parameter].
 * Writing follows the map's key order, and reading rebuilds the map item by item until one is not
 * usable. Text that does not parse as a whole gives an empty map.
 */
#include "plugin/TKQMidiMapJson.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using juce::controllerMessage;
using juce::noteMessage;
using juce::pitchBendMessage;
using juce::TKQMidiMap;
TEST(TKQMidiMapJson, WritesCompactItemsInMapOrder)
{
    // The entries are listed out of order on purpose: the map sorts by type, so pitch bend (0) is
    // written before controller (1) and note (2).
    const TKQMidiMap map { { { controllerMessage, 7 }, 1 }, { { pitchBendMessage, -1 }, 2 }, { { noteMessage, 60 }, 0 } };
    EXPECT_EQ(TKQMidiMapJson::write(map), "[[[0,-1],2],[[1,7],1],[[2,60],0]]");
    EXPECT_EQ(TKQMidiMapJson::write({}), "[]");
    EXPECT_EQ(TKQMidiMapJson::read(TKQMidiMapJson::write(map)), map);
}

TEST(TKQMidiMapJson, ReadingStopsAtTheFirstItemThatIsNoUsableEntry)
{
    const TKQMidiMap controller7ToBitDepth { { { controllerMessage, 7 }, 1 } };
    struct Case
    {
        const char* text;
        TKQMidiMap expected;
    };
    // Most bad items follow a good controller 7 entry, so the expected map shows that earlier
    // items are kept. The large numbers catch narrowing: 4294967296 cut to 32 bits would be
    // parameter 0, and 18446744073709551615 would wrap to -1, the one number pitch bend accepts.
    // Whole numbers written as 7.0 are accepted, 7.5 is not. The text with a comment in it fails
    // to parse, so even its good first item is lost.
    const Case cases[] = {
        { "", {} },
        { "not json", {} },
        { "[[[1,7],1], // comment\n]", {} },
        { "null", {} },
        { "5", {} },
        { "[]", {} },
        // A later item replaces an earlier one with the same key.
        { "[[[1,7],1],[[1,7],3]]", { { { controllerMessage, 7 }, 3 } } },
        { R"([[[1,7],1],"x",[[2,60],0]])", controller7ToBitDepth },
        // An object's member values are read in key order.
        { R"({"b":[[2,60],0],"a":[[1,7],1]})", { { { controllerMessage, 7 }, 1 }, { { noteMessage, 60 }, 0 } } },
        { "[[[1,7.0],1.0]]", controller7ToBitDepth },
        // Entries that no MIDI message can produce, or that name no parameter, end the reading.
        { "[[[1,7],1],[[1,7],5]]", controller7ToBitDepth },
        { "[[[1,7],1],[[1,7],-1]]", controller7ToBitDepth },
        { "[[[1,7],1],[[1,7],4294967296]]", controller7ToBitDepth },
        { "[[[1,7],1],[[3,0],0]]", controller7ToBitDepth },
        { "[[[1,7],1],[[-1,7],0]]", controller7ToBitDepth },
        { "[[[1,7],1],[[0,5],0]]", controller7ToBitDepth },
        { "[[[1,7],1],[[1,128],0]]", controller7ToBitDepth },
        { "[[[1,7],1],[[2,-1],0]]", controller7ToBitDepth },
        { "[[[1,7],1],[[1,7.5],0]]", controller7ToBitDepth },
        { "[[[1,7],1],[[1,1e300],0]]", controller7ToBitDepth },
        { "[[[1,7],1],[[0,18446744073709551615],0]]", controller7ToBitDepth },
        { "[[[1,7],1],[[1,7],18446744073709551616]]", controller7ToBitDepth },
        { "[[[1,7],1],[[1,\"7\"],0]]", controller7ToBitDepth },
        { "[[[1,7],1],[[1,7,9],0]]", controller7ToBitDepth },
        { "[[[1,7],1],[[1,7],0,0]]", controller7ToBitDepth },
        { "[[[1,7],1],[[1],0]]", controller7ToBitDepth },
        { "[[[1,7],1],[1,7,0]]", controller7ToBitDepth },
        { "[[[0,-1],4],[[1,0],0],[[1,127],1],[[2,0],2],[[2,127],3]]",
          { { { pitchBendMessage, -1 }, 4 },
            { { controllerMessage, 0 }, 0 },
            { { controllerMessage, 127 }, 1 },
            { { noteMessage, 0 }, 2 },
            { { noteMessage, 127 }, 3 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKQMidiMapJson::read(c.text), c.expected) << c.text;
}
} // namespace
