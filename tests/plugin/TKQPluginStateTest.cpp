/*
 * Checks a state object that keeps its settings as attributes of one XML element and hands out a
 * MIDI map and lock states read from them. The first two tests run on one thread: one sets values
 * and compares the attribute text, the other adopts saved elements and reads them back through the
 * getters. The last shares one state between two threads, with an atomic flag to end the writing
 * loop.
 */
#include "plugin/TKQPluginState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using juce::controllerMessage;
using juce::noteMessage;
using juce::pitchBendMessage;
using juce::TKQMidiMap;
// Joins the pairs in stored order, so a comparison also fails when an attribute has moved.
juce::String attributesOf(const juce::XmlElement& element)
{
    juce::StringArray pairs;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        pairs.add(element.getAttributeName(i) + "=" + element.getAttributeValue(i));
    return pairs.joinIntoString(" ");
}

TEST(TKQPluginState, StartsWithThreeAttributesAndAddsLaterOnesInOrderOfFirstSetting)
{
    TKQPluginState state;
    EXPECT_EQ(attributesOf(*state.copyElement()),
              R"(LastPresetRecorded= InstantiationVersion=3.15.0 ParameterLockStates={"0":false,"1":false,"2":false,"3":false,"4":false})");
    EXPECT_EQ(state.getMidiMap(), TKQMidiMap {});

    state.setMidiMap({ { { controllerMessage, 7 }, 1 } });
    state.setAttribute("AdvancedPaneOpen", "0");
    state.setLastPresetRecorded("75d8fd70-ef41-413d-84d0-de2f56dc1ec9");
    state.setParameterLockStates({ false, true, false, false, false });
    // Setting the map again replaces its value but keeps its place: {pitchBendMessage, -1} with 2
    // is written as [[[0,-1],2]], still ahead of AdvancedPaneOpen, and the controller 7 entry is
    // gone.
    state.setMidiMap({ { { pitchBendMessage, -1 }, 2 } });
    EXPECT_EQ(attributesOf(*state.copyElement()),
              "LastPresetRecorded=75d8fd70-ef41-413d-84d0-de2f56dc1ec9 InstantiationVersion=3.15.0 "
              R"(ParameterLockStates={"0":false,"1":true,"2":false,"3":false,"4":false} MidiMap=[[[0,-1],2]] AdvancedPaneOpen=0)");
    EXPECT_EQ(state.getLastPresetRecorded(), "75d8fd70-ef41-413d-84d0-de2f56dc1ec9");
    EXPECT_EQ(state.getParameterLockStates(), (std::array<bool, 5> { false, true, false, false, false }));
    EXPECT_FALSE(state.getBoolAttribute("AdvancedPaneOpen"));
}

TEST(TKQPluginState, AdoptingASavedElementReplacesItAndRereadsTheMap)
{
    // One state serves every row, so whatever an earlier row or these two calls left behind would
    // show up as a failure.
    TKQPluginState state;
    state.setMidiMap({ { { controllerMessage, 7 }, 1 } });
    state.setAttribute("AdvancedPaneIsOpen", "1");

    struct Case
    {
        const char* xml;
        const char* version;
        TKQMidiMap map;
        std::array<bool, 5> locks;
    };
    // A missing or empty version reads as 3.6.4, and locks the element does not name read as
    // false.
    const Case cases[] = {
        { R"(<PluginState LastPresetRecorded="u"/>)", "3.6.4", {}, {} },
        { R"(<PluginState InstantiationVersion=""/>)", "3.6.4", {}, {} },
        { R"(<PluginState InstantiationVersion="3.14.2" MidiMap="[[[2,60],0]]" ParameterLockStates="{&quot;0&quot;:true}"/>)",
          "3.14.2",
          { { { noteMessage, 60 }, 0 } },
          { true, false, false, false, false } },
        // A bad map reads as empty and stays cached until the next restore or setMidiMap.
        { R"(<PluginState InstantiationVersion="3.15.0" MidiMap="[[[1,7],9]]"/>)", "3.15.0", {}, {} },
    };
    for (const auto& c : cases)
    {
        // parseXML returns null for malformed text, so each row must be well-formed XML.
        state.adopt(*juce::parseXML(c.xml));
        const auto element = state.copyElement();
        EXPECT_EQ(element->getStringAttribute("InstantiationVersion"), c.version) << c.xml;
        EXPECT_FALSE(element->hasAttribute("AdvancedPaneIsOpen")) << c.xml;
        EXPECT_EQ(state.getMidiMap(), c.map) << c.xml;
        EXPECT_EQ(state.getParameterLockStates(), c.locks) << c.xml;
    }
}

// Saves and restores on a host thread while the message thread writes: every copy is a whole
// element and every map read from it is one of the maps written.
TEST(TKQPluginState, HostThreadSavesAndRestoresBesideMessageThreadWrites)
{
    TKQPluginState state;
    const TKQMidiMap maps[] = { { { { controllerMessage, 1 }, 0 } }, { { { noteMessage, 2 }, 4 }, { { pitchBendMessage, -1 }, 3 } } };
    std::atomic<bool> done { false };

    std::thread host([&] {
        // The fixed count bounds both threads, as the loop below runs until this one is done.
        for (int i = 0; i < 2000; ++i)
        {
            const auto copy = state.copyElement();
            EXPECT_TRUE(copy->hasAttribute("ParameterLockStates"));
            state.adopt(*copy);
        }
        done = true;
    });
    int round = 0;
    while (!done)
    {
        state.setMidiMap(maps[round % 2]);
        state.setParameterLockStates({ round % 2 == 0, true, false, false, true });
        state.setLastPresetRecorded(juce::String(round));
        const auto map = state.getMidiMap();
        // The host may have put back an older copy, even one from before the first map was set, so
        // the map just written cannot be expected here. A failed EXPECT carries on to the join; an
        // ASSERT would return with the thread still joinable and end the process.
        EXPECT_TRUE(map.empty() || map == maps[0] || map == maps[1]);
        ++round;
    }
    host.join();
}
} // namespace
