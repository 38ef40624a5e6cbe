/*
 * Covers MIDI learning from the menu to the audio thread: the text of each mapping, the menu that
 * lists and clears mappings, the removal of mappings from a running processor, and the overlay
 * painted at the editor's edges. The menu reports the keys to remove through a callback, and
 * removeMidiMappings is tested separately with such keys. A removal changes the stored state at
 * once, while the audio thread's own map follows in the next processed block. The processor tests
 * therefore call process() wherever that hand-over has to happen.
 */
#include "ui/editor/menus/TKQMidiLearn.h"

#include "MenuListing.h"
#include "plugin/ProcessorInItsOwnHome.h"
#include "ui/editor/menus/TKQMenuIds.h"
#include "ui/sk/SkSurface.h"

#include <gtest/gtest.h>

#include <string>

using juce::controllerMessage;
using juce::noteMessage;
using juce::pitchBendMessage;

namespace
{
const std::string ellipsis = "\xe2\x80\xa6";

// The processor prepared to play.
class MidiLearn : public ProcessorInItsOwnHome
{
protected:
    // JUCE expects prepareToPlay before the first processBlock. The block size of 64 matches the
    // buffer that process() builds.
    void SetUp() override
    {
        processor->setRateAndBufferSizeDetails(48000.0, 64);
        processor->prepareToPlay(48000.0, 64);
    }

    // Runs one silent stereo block with all messages at its first sample. Called without messages,
    // it still lets the audio side take over a waiting map.
    void process(std::initializer_list<juce::MidiMessage> messages = {})
    {
        juce::AudioBuffer<float> buffer(2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& message : messages)
            midi.addEvent(message, 0);
        processor->processBlock(buffer, midi);
    }
};

} // namespace

TEST(MidiLearnMenu, MappingTexts)
{
    struct Case
    {
        TKQMidiMapKey key;
        uint32_t parameter;
        const char* text;
    };
    // A key is a message type with a number, and pitch bend, having none, uses -1. Notes are named
    // with flats and with 60 as C4, so 0 is C-1 and 127 is G9. A note number of 128 has an empty
    // name, and an unsupported type has an empty prefix.
    const std::vector<Case> cases {
        { { pitchBendMessage, -1 }, 0, "Pitch Bend: Master On/Off" },
        { { controllerMessage, 74 }, 1, "CC #74: Bit Depth" },
        { { controllerMessage, 0 }, 2, "CC #0: Dither Amount" },
        { { controllerMessage, -3 }, 2, "CC #-3: Dither Amount" },
        { { noteMessage, 61 }, 3, "Note Db4: Auto Blanking" },
        { { noteMessage, 60 }, 4, "Note C4: Noise Shaping" },
        { { noteMessage, 0 }, 4, "Note C-1: Noise Shaping" },
        { { noteMessage, 127 }, 4, "Note G9: Noise Shaping" },
        { { noteMessage, 128 }, 4, "Note : Noise Shaping" },
        { { juce::otherMessage, 5 }, 1, ": Bit Depth" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(midiMappingText(c.key, c.parameter), juce::String::fromUTF8(c.text)) << c.text;
}

TEST(MidiLearnMenu, ListsTheMappingsInKeyOrderWithClearAllAndTheLearnItem)
{
    // Written in a different order from the one expected in the menu, so the listing shows the
    // map's key order and not the order of insertion.
    const juce::TKQMidiMap map { { { controllerMessage, 74 }, 1u }, { { noteMessage, 61 }, 3u }, { { pitchBendMessage, -1 }, 0u } };
    std::vector<std::vector<TKQMidiMapKey>> cleared;
    const auto clear = [&](std::vector<TKQMidiMapKey> keys) { cleared.push_back(std::move(keys)); };

    const juce::PopupMenu menu = buildMidiLearnMenu(map, false, clear);
    const auto lines = menuListing(menu);
    ASSERT_EQ(lines.size(), 4u);
    // Cuts off everything up to the first space, so the test does not depend on the id given to
    // this item.
    EXPECT_EQ(lines[0].substr(lines[0].find(' ') + 1), "Clear All");
    EXPECT_EQ(lines[1], "Mapped (3)  >");
    EXPECT_EQ(lines[2], "---");
    EXPECT_EQ(lines[3], "435 MIDI Learn" + ellipsis);

    const juce::PopupMenu* mapped = subMenuNamed(menu, "Mapped (3) ");
    ASSERT_NE(mapped, nullptr);
    std::vector<std::string> texts;
    juce::PopupMenu::MenuItemIterator it(*mapped);
    while (it.next())
    {
        const auto& item = it.getItem();
        texts.push_back(item.text.toStdString());
        EXPECT_TRUE(item.isEnabled);
        EXPECT_TRUE(item.isTicked);
        EXPECT_FALSE(decodeMenuItemId(item.itemID).has_value()) << "the dispatcher sees no command for a mapping";
        // Calls the item's own callback, as choosing it would; each call adds one list of keys to
        // cleared.
        item.action();
    }
    EXPECT_EQ(texts, (std::vector<std::string> { "Pitch Bend: Master On/Off", "CC #74: Bit Depth", "Note Db4: Auto Blanking" }));
    // Three lists of one key each, in contrast to Clear All below, which hands over one list of
    // three keys.
    const std::vector<std::vector<TKQMidiMapKey>> one {
        { { pitchBendMessage, -1 } }, { { controllerMessage, 74 } }, { { noteMessage, 61 } }
    };
    EXPECT_EQ(cleared, one) << "each mapped item removes its own mapping";

    // Emptied so that the count after Clear All covers that single call.
    cleared.clear();
    juce::PopupMenu::MenuItemIterator top(menu);
    // The iterator starts before the first item, so next() must succeed before getItem() is used.
    ASSERT_TRUE(top.next());
    top.getItem().action();
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0], (std::vector<TKQMidiMapKey> { { pitchBendMessage, -1 }, { controllerMessage, 74 }, { noteMessage, 61 } }));
}

TEST(MidiLearnMenu, AnEmptyMapHasAnEmptyListAndNoClearAllAndTheLearnItemShowsTheArmedState)
{
    // The empty map is tried in both states, since the tick must depend on the learning flag and
    // not on whether mappings exist.
    for (const bool learning : { false, true })
    {
        const juce::PopupMenu menu = buildMidiLearnMenu({}, learning, [](std::vector<TKQMidiMapKey>) {});
        EXPECT_EQ(menuListing(menu), (std::vector<std::string> { "Mapped (0)  >", "---", "435 MIDI Learn" + ellipsis + (learning ? " (ticked)" : "") }));
        const juce::PopupMenu* mapped = subMenuNamed(menu, "Mapped (0) ");
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(mapped->getNumItems(), 0);
    }
}

TEST_F(MidiLearn, ARemovedMappingLeavesTheStateAndTheAudioThreadFromTheNextBlock)
{
    processor->midiMapUpdated({ { { controllerMessage, 74 }, 1u }, { { controllerMessage, 20 }, 2u }, { { noteMessage, 61 }, 3u } });
    // Lets the audio side install the full map first, so that the later block has to replace it.
    process();

    const juce::TKQMidiMap reduced = removeMidiMappings(*processor, { { controllerMessage, 74 }, { controllerMessage, 99 } });
    const juce::TKQMidiMap expected { { { controllerMessage, 20 }, 2u }, { { noteMessage, 61 }, 3u } };
    EXPECT_EQ(reduced, expected) << "an absent key is ignored";
    // The state holds the reduced map before any block has run; processor->midiMap is compared
    // only after the next one.
    EXPECT_EQ(processor->pluginState.getMidiMap(), expected);

    const float bitDepth = processor->parameters[1]->value.load();
    // Both controllers send 0, which would move either parameter away from its default. Only the
    // one still mapped, dither amount, may follow.
    process({ juce::MidiMessage::controllerEvent(1, 74, 0), juce::MidiMessage::controllerEvent(1, 20, 0) });
    EXPECT_EQ(processor->midiMap, expected);
    EXPECT_EQ(processor->parameters[1]->value.load(), bitDepth) << "controller 74 no longer drives bit depth";
    EXPECT_EQ(processor->parameters[2]->value.load(), 0.0f) << "controller 20 still drives dither";
}

// Many removals before any block, far more than the audio ring holds: each hands its map over to the
// one install waiting in the ring, which takes the newest when it runs, so none of them is lost.
TEST_F(MidiLearn, RemovalsBetweenTwoBlocksAllReachTheAudioThread)
{
    juce::TKQMidiMap map;
    // Maps controllers 0 to 127, with the remainder keeping each target within parameters 0 to 4.
    for (int32_t number = 0; number < 128; ++number)
        map[{ controllerMessage, number }] = static_cast<uint32_t>(number % 5);
    processor->midiMapUpdated(map);
    process();
    const int32_t removals = juce::TKQAudioProcessor::LockFreeFifo<juce::TKQAudioProcessor>::capacity + 20;
    // Leaves at least one mapping, so that begin() below refers to a real entry.
    ASSERT_LT(removals, 128);
    // No block runs inside this loop, so the audio side has no chance to take the maps one at a
    // time.
    for (int32_t number = 0; number < removals; ++number)
        removeMidiMappings(*processor, { { controllerMessage, number } });
    process();
    EXPECT_EQ(processor->midiMap.size(), static_cast<size_t>(128 - removals));
    // The removals go upwards from controller 0, so the lowest key left has the number equal to
    // their count.
    EXPECT_EQ(processor->midiMap.begin()->first, (TKQMidiMapKey { controllerMessage, removals }));
    EXPECT_EQ(processor->midiMap, processor->pluginState.getMidiMap());
}

TEST(MidiLearnOverlay, TakesNoClicksAndGlowsPinkAlongTheEdgesOnly)
{
    // Declared before the overlay, because a JUCE component needs the GUI set up first, and so
    // destroyed after it.
    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQMidiLearnOverlay overlay;
    // Start as true, so that reading false proves the call wrote them.
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);

    constexpr int w = 200, h = 120;
    overlay.scaffold->bounds = { 0, 0, w, h };
    // Starts fully transparent, so any alpha found later was painted. The surface draws straight
    // into this memory, which must stay alive and unmoved while the surface is used; a row takes
    // 200 * 4 = 800 bytes.
    std::vector<uint32_t> pixels(size_t(w * h), 0u);
    auto surface = SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(w, h), pixels.data(), size_t(w) * 4);
    overlay.scaffold->loadPainter()->paint(surface->getCanvas());
    const auto at = [&](int x, int y) { return juce::Colour(pixels[size_t(y * w + x)]); }; // premultiplied B,G,R,A words

    // Points on or just inside the left, top, right and bottom edges. Colours are compared as
    // ratios, since premultiplied channels shrink with alpha: a blue of 100 asks for a red above
    // 150 and a green below 34.
    for (const auto& edge : { juce::Point<int> { 0, 60 }, { 1, 60 }, { 100, 1 }, { 198, 60 }, { 100, 118 } })
    {
        const juce::Colour c = at(edge.x, edge.y);
        EXPECT_GT(c.getAlpha(), 40) << edge.toString();
        EXPECT_GT(c.getRed(), c.getBlue() * 3 / 2) << edge.toString() << ": deep pink";
        EXPECT_GT(c.getBlue(), 3 * c.getGreen()) << edge.toString();
    }
    EXPECT_GT(at(12, 60).getAlpha(), 0) << "the blur spreads the frame inwards";
    EXPECT_LT(at(12, 60).getAlpha(), at(1, 60).getAlpha());
    EXPECT_EQ(at(100, 60).getAlpha(), 0) << "the middle stays clear";
}
