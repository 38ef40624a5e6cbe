/*
 * Saves a processor's settings to the byte block a host stores, feeds back good, damaged and
 * random blocks, and checks what the processor then holds. The helpers split the work: saved and
 * restore call the host's entry points, wrapped builds a block from well-formed XML, and
 * wrappedText does so from text that need not parse. Parameters are stored normalised from 0 to 1
 * but compared as plain steps, while the MIDI map, locks and last preset travel in a PluginState
 * child element. A refused block must leave everything as it was, and an accepted one must leave
 * values in range that save and restore to the same bytes.
 */
#include "StateTestProcessor.h"

#include "plugin/TKQMidiMapEntry.h"
#include "product/ProductDSPDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
using juce::controllerMessage;
using juce::noteMessage;
using juce::pitchBendMessage;
using juce::TKQMidiMap;
using Locks = std::array<bool, 5>;

// The wrapper puts a 4-byte marker and a 4-byte length before the text and one zero byte after it,
// hence 8 skipped and 9 subtracted. The block must hold at least 9 bytes, or the unsigned
// subtraction wraps round.
std::string xmlTextOf(const juce::MemoryBlock& blob)
{
    return std::string(static_cast<const char*>(blob.getData()) + 8, blob.getSize() - 9);
}

juce::MemoryBlock saved(const juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    // JUCE declares getStateInformation as non-const, so the cast lets the helpers take const
    // processors.
    const_cast<juce::AudioProcessor&>(processor).getStateInformation(blob);
    return blob;
}

// The parse result is dereferenced directly, so the XML must be well formed; text that may not
// parse goes through wrappedText.
juce::MemoryBlock wrapped(const juce::String& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xml), blob);
    return blob;
}

// JUCE's wrapper around any text, parsed or not.
juce::MemoryBlock wrappedText(const std::string& xml)
{
    juce::MemoryBlock blob;
    // The length counts the text alone, not the closing byte appended after it, which is what
    // xmlTextOf relies on too.
    const uint32_t magic = 0x21324356, length = static_cast<uint32_t>(xml.size());
    blob.append(&magic, 4);
    blob.append(&length, 4);
    blob.append(xml.data(), xml.size());
    blob.append("", 1);
    return blob;
}

void restore(juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}

// These are plain steps, such as 0 to 6 for parameter 1, not the normalised numbers found in the
// XML.
std::array<float, 5> plainValuesOf(const StateTestProcessor& processor)
{
    std::array<float, 5> values {};
    for (size_t i = 0; i < 5; ++i)
        values[i] = processor.parameters[i]->value.load();
    return values;
}

// Dividing by the maximum gives the normalised value the host interface takes: plain 2 of 6 for
// parameter 1 becomes 0.333. Listeners are notified as well, so a test that records changes clears
// them after its setup.
void setPlain(StateTestProcessor& processor, size_t index, float plain)
{
    processor.parameters[index]->setValueNotifyingHost(plain / paramSpecs[index].maxValue);
}

// What the host and the processor's listeners hear.
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override { changes.emplace_back(index, value); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    // Normalised values in order of arrival, with repeats kept, so tests can check the order and
    // the number of notifications as well as the values.
    std::vector<std::pair<int, float>> changes;
};

// Counts instead of setting a flag, so that announcing one restore twice would be noticed.
struct RestoreCounter : TKQSignals::Trackable
{
    void onRestored() { ++count; }
    int count = 0;
};

TEST(TKQStateBlob, TheDefaultStateIsExactlyThisXmlInJucesBinaryWrapper)
{
    StateTestProcessor processor;
    const auto blob = saved(processor);
    // Parameter 2 stands at plain 2 of 3, and its long decimal is the float nearest to two thirds
    // written out as a double. Attribute order counts here, since the text is compared character
    // by character.
    EXPECT_EQ(xmlTextOf(blob),
              R"(<?xml version="1.0" encoding="UTF-8"?> <MYPLUGINSETTINGS _0="1.0" _1="1.0" _2="0.6666666865348816" _3="1.0" _4="0.0">)"
              R"(<PluginState LastPresetRecorded="" InstantiationVersion="3.15.0" ParameterLockStates="{&quot;0&quot;:false,)"
              R"(&quot;1&quot;:false,&quot;2&quot;:false,&quot;3&quot;:false,&quot;4&quot;:false}"/></MYPLUGINSETTINGS>)");
    const auto* bytes = static_cast<const uint8_t*>(blob.getData());
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), 0x21324356u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), blob.getSize() - 9);
    EXPECT_EQ(bytes[blob.getSize() - 1], 0);
}

TEST(TKQStateBlob, TheBlobIsTheSameWhicheverFormatWroteIt)
{
    juce::MemoryBlock first;
    for (const auto format : { juce::AudioProcessor::wrapperType_AudioUnit, juce::AudioProcessor::wrapperType_VST3,
                               juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_Standalone })
    {
        // A JUCE processor takes its wrapper type from this setting while it is constructed, so
        // the call has to come first; the reset afterwards keeps the type from leaking into
        // processors made later.
        juce::AudioProcessor::setTypeOfNextNewPlugin(format);
        StateTestProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        setPlain(processor, 1, 2);
        processor.pluginState.setMidiMap({ { { controllerMessage, 7 }, 1 } });
        if (first.isEmpty())
            first = saved(processor);
        // In the first pass this compares two saves of one instance, which shows that saving does
        // not alter the state.
        EXPECT_EQ(saved(processor), first);
    }
}

// Every value of every parameter, and a small table of maps, locks and presets, comes back in a
// second instance, which then saves the very same bytes.
TEST(TKQStateBlob, SaveAndRestoreInASecondInstanceRoundTrips)
{
    const auto roundTrip = [](StateTestProcessor& source, const std::string& what) {
        const auto blob = saved(source);
        StateTestProcessor target;
        setPlain(target, 0, 0); // the target starts elsewhere
        // A map that none of the sources has, so a restore that failed to replace it shows up,
        // also where the source's map is empty.
        target.pluginState.setMidiMap({ { { noteMessage, 1 }, 1 } });
        restore(target, blob);
        EXPECT_EQ(plainValuesOf(target), plainValuesOf(source)) << what;
        EXPECT_EQ(target.pluginState.getMidiMap(), source.pluginState.getMidiMap()) << what;
        EXPECT_EQ(target.pluginState.getParameterLockStates(), source.pluginState.getParameterLockStates()) << what;
        EXPECT_EQ(target.pluginState.getLastPresetRecorded(), source.pluginState.getLastPresetRecorded()) << what;
        // Equal bytes also cover what the getters above do not read, such as the instantiation
        // version.
        EXPECT_EQ(saved(target), blob) << what;
    };

    for (size_t index = 0; index < 5; ++index)
    {
        // The upper bound is included, so parameter 1 gets seven rounds, 0 to 6. Small whole
        // numbers are exact in a float, so the counting does not drift.
        for (float plain = 0; plain <= paramSpecs[index].maxValue; ++plain)
        {
            StateTestProcessor source;
            setPlain(source, index, plain);
            roundTrip(source, "parameter " + std::to_string(index) + " at " + std::to_string(plain));
        }
    }

    struct Case
    {
        TKQMidiMap map;
        Locks locks;
        const char* preset;
    };
    // Pitch bend has no controller or note number, so its key carries -1; 0 and 127 are the ends
    // of the MIDI number range. The last preset name holds quotes, angle brackets and an
    // ampersand, which have to be escaped in an XML attribute and come back unchanged.
    const Case cases[] = {
        { {}, { true, true, true, true, true }, "" },
        { { { { pitchBendMessage, -1 }, 2 }, { { controllerMessage, 7 }, 1 } }, { false, true, false, false, false }, "75d8fd70-ef41-413d-84d0-de2f56dc1ec9" },
        { { { { controllerMessage, 0 }, 0 }, { { controllerMessage, 127 }, 4 }, { { noteMessage, 0 }, 3 }, { { noteMessage, 127 }, 2 } },
          { true, false, true, false, true },
          "a \"quoted\" <name> & more" },
    };
    for (const auto& c : cases)
    {
        StateTestProcessor source;
        // Both values differ from the defaults, plain 2 for parameter 2 and 0 for parameter 4, so
        // a restore that did nothing would fail.
        setPlain(source, 2, 0);
        setPlain(source, 4, 3);
        source.pluginState.setMidiMap(c.map);
        source.pluginState.setParameterLockStates(c.locks);
        source.pluginState.setLastPresetRecorded(c.preset);
        roundTrip(source, std::string("preset ") + c.preset);
    }
}

TEST(TKQStateBlob, AMissingValueIsSetAgainAndTheHostToldOfIt)
{
    StateTestProcessor processor;
    HostRecorder host;
    processor.addListener(&host);
    setPlain(processor, 2, 1);
    host.changes.clear();

    restore(processor, wrapped(R"(<MYPLUGINSETTINGS _0="0.0" _1="0.5" _3="0.0" _4="1.0"/>)"));
    // 0.5 of 6 gives 3 and 1.0 of 4 gives 4. Parameter 2 is absent from the XML and keeps the 1 it
    // had.
    EXPECT_EQ(plainValuesOf(processor), (std::array<float, 5> { 0, 3, 1, 0, 4 }));
    using Changes = std::vector<std::pair<int, float>>;
    // The host hears five changes in parameter order, including 1/3 for the value that did not
    // change.
    EXPECT_EQ(host.changes, (Changes { { 0, 0.0f }, { 1, 0.5f }, { 2, 1.0f / 3.0f }, { 3, 0.0f }, { 4, 1.0f } }));
    // The recorder is declared after the processor and so destroyed before it; it has to leave the
    // listener list first.
    processor.removeListener(&host);
}

TEST(TKQStateBlob, DamagedValuesKeepTheCurrentValueOrAreLimitedBeforeTheHostHearsThem)
{
    StateTestProcessor processor;
    HostRecorder host;
    processor.addListener(&host);
    setPlain(processor, 1, 2);
    setPlain(processor, 2, 1);
    host.changes.clear();

    restore(processor, wrapped(R"(<MYPLUGINSETTINGS _0="-2.5" _1="nan" _2="inf" _3="7.5" _4="1e999"/>)"));
    // Finite values outside the range are limited: -2.5 to 0 and 7.5 to 1. The values nan, inf and
    // 1e999 are not usable numbers and leave 2, 1 and 0 in place; had 1e999 been limited instead,
    // parameter 4 would be 4.
    EXPECT_EQ(plainValuesOf(processor), (std::array<float, 5> { 0, 2, 1, 1, 0 }));
    using Changes = std::vector<std::pair<int, float>>;
    EXPECT_EQ(host.changes, (Changes { { 0, 0.0f }, { 1, 2.0f / 6.0f }, { 2, 1.0f / 3.0f }, { 3, 1.0f }, { 4, 0.0f } }));
    processor.removeListener(&host);
}

// A host's damaged state with numbers JUCE's own reader overflows on: each value is read by its whole
// text; one beyond a double or no number at all keeps the current value, the others are limited.
TEST(TKQStateBlob, EachSavedValueIsReadByItsWholeTextWhateverItsExponent)
{
    // Too large and too small are treated differently. An exponent too high for a double, such as
    // 1e400, keeps the current 2, while one far below zero reads as 0. A sign or surrounding
    // spaces are accepted, but trailing characters or an unfinished exponent reject the whole
    // text, and hexadecimal notation does not count as a number.
    const struct Row
    {
        const char* text;
        float expectedPlain; // bit depth, 0 to 6; 2 is the value before
    } rows[] = {
        { "0.6666E66865348816", 2 },
        { "-0.6666E66865348816", 2 },
        { "0.6666E-66865348816", 0 },
        { "-0.6666E-66865348816", 0 },
        { "1e-99999999999999999999999", 0 },
        { "1e400", 2 },
        { "+0.5", 3 },
        { "-0.5", 0 },
        { "5e-1", 3 },
        { " 0.5 ", 3 },
        { "0.5e", 2 },
        { "0.5E--1", 2 },
        { "0.5abc", 2 },
        { "", 2 },
        { "0x1p-1", 2 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        StateTestProcessor processor;
        setPlain(processor, 1, 2);
        HostRecorder host;
        processor.addListener(&host);
        // The row's text is pasted in raw, which works because none of the rows holds a character
        // that XML would need escaped.
        restore(processor, wrappedText(std::string(R"(<MYPLUGINSETTINGS _0="1.0" _1=")") + row.text + R"(" _2="0.0" _3="1.0" _4="0.0"/>)"));
        processor.removeListener(&host);
        EXPECT_EQ(plainValuesOf(processor), (std::array<float, 5> { 1, row.expectedPlain, 0, 1, 0 }));
        ASSERT_EQ(host.changes.size(), 5u);
        // A kept value is announced as well: a rejected text yields 2/6, not silence. The size is
        // asserted first because of the index.
        EXPECT_EQ(host.changes[1], std::make_pair(1, row.expectedPlain / 6.0f));
    }
}

TEST(TKQStateBlob, ASavedPluginStateIsAdoptedWholeAndAnnounced)
{
    StateTestProcessor processor;
    RestoreCounter counter;
    processor.pluginState.restored.connect(&RestoreCounter::onRestored, &counter);
    processor.pluginState.setMidiMap({ { { controllerMessage, 7 }, 1 } });
    processor.pluginState.setParameterLockStates({ true, true, true, true, true });
    processor.pluginState.setAttribute("AdvancedPaneOpen", "1");

    // Without a saved element the current one stays, map and all.
    restore(processor, wrapped(R"(<MYPLUGINSETTINGS _1="0.5"><Other/></MYPLUGINSETTINGS>)"));
    // Parameter values alone do not count as a restored plugin state, so the signal stays quiet.
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(processor.pluginState.getMidiMap(), (TKQMidiMap { { { controllerMessage, 7 }, 1 } }));
    EXPECT_TRUE(processor.pluginState.getBoolAttribute("AdvancedPaneOpen"));

    restore(processor, wrapped(R"(<MYPLUGINSETTINGS><PluginState LastPresetRecorded="p" MidiMap="[[[1,7],1],&quot;x&quot;,[[2,60],0]]"/></MYPLUGINSETTINGS>)"));
    EXPECT_EQ(counter.count, 1);
    const auto element = processor.pluginState.copyElement();
    EXPECT_EQ(element->getStringAttribute("InstantiationVersion"), "3.6.4");
    // The saved element replaces the old one instead of being merged into it, so an attribute the
    // saved one lacks is gone.
    EXPECT_FALSE(element->hasAttribute("AdvancedPaneOpen"));
    EXPECT_EQ(processor.pluginState.getMidiMap(), (TKQMidiMap { { { controllerMessage, 7 }, 1 } }));
    // All five locks were on before; the saved element has no lock attribute, which reads as all
    // off instead of keeping them.
    EXPECT_EQ(processor.pluginState.getParameterLockStates(), Locks {});
    EXPECT_EQ(processor.pluginState.getLastPresetRecorded(), "p");
}

TEST(TKQStateBlob, BytesThatAreNoStateOfThisPluginChangeNothing)
{
    StateTestProcessor processor;
    // Set away from 0 because several of the blobs below carry 0.0 for this parameter, so adopting
    // one of them would show.
    setPlain(processor, 1, 2);
    processor.pluginState.setMidiMap({ { { controllerMessage, 7 }, 1 } });
    const auto before = saved(processor);

    juce::MemoryBlock hugeAttribute;
    {
        juce::XmlElement root("MYPLUGINSETTINGS");
        root.setAttribute("_1", 0.0);
        // Each quote is written as a six-character entity, so a million pairs grow to about 7 MB
        // of text. The XML is well formed and has the right root, so its size is what sets it
        // apart from a valid state.
        root.setAttribute("pad", juce::String::repeatedString("a\"", 1024 * 1024));
        juce::AudioProcessor::copyXmlToBinary(root, hugeAttribute);
    }
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<MYPLUGINSETTINGS>";
    // In order: no bytes, the marker without a length, the root element of another plugin, the
    // oversized text, a hundred thousand unclosed elements, and an entity that refers to itself.
    const juce::MemoryBlock blobs[] = {
        {},
        juce::MemoryBlock("VC2!", 4),
        wrapped(R"(<OTHERPLUGIN _0="0.0" _1="0.0"><PluginState MidiMap="[]"/></OTHERPLUGIN>)"),
        hugeAttribute,
        // Unguarded, the parser recurses on both of these until the stack overflows.
        wrappedText(deep),
        wrappedText(R"(<!DOCTYPE MYPLUGINSETTINGS [<!ENTITY a "x&a;">]><MYPLUGINSETTINGS _1="0.0">&a;</MYPLUGINSETTINGS>)"),
    };
    for (const auto& blob : blobs)
    {
        restore(processor, blob);
        EXPECT_EQ(saved(processor), before);
    }
    // A missing pointer with a positive size and a real pointer with a negative size both have to
    // be turned away before the data is read.
    processor.setStateInformation(nullptr, 100);
    processor.setStateInformation(before.getData(), -1);
    EXPECT_EQ(saved(processor), before);
}

// A few hundred blobs made from a real one by flipping, inserting, dropping and cutting bytes
// and by faking the length: each leaves an instance that holds valid settings, keeps its
// previous ones when the blob is refused, and still saves and restores.
TEST(TKQStateBlob, MutatedBlobsLeaveTheInstanceWorking)
{
    StateTestProcessor source;
    setPlain(source, 1, 3);
    setPlain(source, 4, 2);
    source.pluginState.setMidiMap({ { { pitchBendMessage, -1 }, 2 }, { { controllerMessage, 7 }, 1 }, { { noteMessage, 60 }, 0 } });
    source.pluginState.setParameterLockStates({ false, true, false, true, false });
    source.pluginState.setLastPresetRecorded("75d8fd70-ef41-413d-84d0-de2f56dc1ec9");
    const auto original = saved(source);
    const std::string text = xmlTextOf(original);

    // The seed is fixed, so a failing blob number can be reproduced with the same standard
    // library; the distributions may give other numbers with a different one.
    std::mt19937 random(20261216);
    // Returns 0 to bound - 1. The bound must be at least 1, since 0 would wrap round to the
    // largest size.
    const auto pick = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(random); };
    // Characters that carry meaning in XML, JSON and numbers, plus two bytes that are not valid
    // UTF-8. Half of the replacements come from here, because purely random bytes would seldom
    // reach the deeper parsing steps.
    const std::string xmlBytes = "<>\"&/=; -.0123456789[],{}eEnNaIf\x80\xff";

    std::vector<juce::MemoryBlock> blobs;
    for (int i = 0; i < 120; ++i) // bytes of the text replaced, the length kept right
    {
        std::string mutated = text;
        for (size_t n = 1 + pick(4); n > 0; --n)
            mutated[pick(mutated.size())] = pick(2) == 0 ? xmlBytes[pick(xmlBytes.size())] : static_cast<char>(pick(256));
        blobs.push_back(wrappedText(mutated));
    }
    for (int i = 0; i < 80; ++i) // spans of the text dropped or repeated
    {
        std::string mutated = text;
        // The span may run past the end of the text; erase and substr both stop there.
        const size_t start = pick(mutated.size()), length = 1 + pick(40);
        if (pick(2) == 0)
            mutated.erase(start, length);
        else
            mutated.insert(start, mutated.substr(start, length));
        blobs.push_back(wrappedText(mutated));
    }
    std::vector<juce::MemoryBlock> cutShort;
    // The size is at most two less than the original, so at least one byte of text is missing
    // along with the closing zero. Dropping the zero alone would leave the text whole.
    for (int i = 0; i < 60; ++i) // the blob cut short: always refused
        cutShort.emplace_back(original.getData(), pick(original.getSize() - 1));
    for (int i = 0; i < 60; ++i) // any byte flipped, header included, or the length faked
    {
        juce::MemoryBlock mutated = original;
        auto* bytes = static_cast<uint8_t*>(mutated.getData());
        if (i % 3 == 0)
        {
            // Covers zero, lengths shorter than the text, the largest signed value and values that
            // turn negative when read as signed.
            const uint32_t lengths[] = { 0, 1, 40, 0x7fffffff, 0x80000000, 0xffffffff, static_cast<uint32_t>(pick(1 << 20)) };
            const uint32_t length = lengths[pick(std::size(lengths))];
            std::memcpy(bytes + 4, &length, 4);
        }
        else
        {
            // The mask is 1 to 255, never 0, so the chosen byte really changes.
            bytes[pick(mutated.getSize())] ^= static_cast<uint8_t>(1 + pick(255));
        }
        blobs.push_back(mutated);
    }
    for (int i = 0; i < 20; ++i) // noise, some of it behind the right marker
    {
        std::vector<uint8_t> noise(pick(600));
        for (auto& byte : noise)
            byte = static_cast<uint8_t>(pick(256));
        // Copying the marker gets the noise past the first check with a random length behind it;
        // shorter noise has no room for the 8-byte header.
        if (i % 2 == 0 && noise.size() >= 8)
            std::memcpy(noise.data(), original.getData(), 4);
        blobs.emplace_back(noise.data(), noise.size());
    }

    for (const auto& blob : cutShort)
        EXPECT_EQ(TKQStateBlob::unwrap(blob.getData(), static_cast<int>(blob.getSize())), nullptr) << blob.getSize();
    blobs.insert(blobs.end(), cutShort.begin(), cutShort.end());

    int adopted = 0;
    for (size_t b = 0; b < blobs.size(); ++b)
    {
        // A fresh target for each blob, with settings the source does not have, so that keeping
        // the old state and adopting the new one can be told apart.
        StateTestProcessor target;
        setPlain(target, 0, 0);
        target.pluginState.setMidiMap({ { { controllerMessage, 20 }, 3 } });
        target.pluginState.setParameterLockStates({ true, false, false, false, true });
        const auto before = saved(target);

        restore(target, blobs[b]);
        // setStateInformation reports nothing, so the same bytes are unwrapped once more to learn
        // whether they were refused.
        const bool refused = TKQStateBlob::unwrap(blobs[b].getData(), static_cast<int>(blobs[b].getSize())) == nullptr;
        if (refused)
            EXPECT_EQ(saved(target), before) << "blob " << b;
        else
            ++adopted;

        for (size_t i = 0; i < 5; ++i)
        {
            const float plain = target.parameters[i]->value.load();
            // A NaN fails these comparisons too, so it needs no check of its own.
            EXPECT_TRUE(plain >= 0 && plain <= paramSpecs[i].maxValue && plain == std::floor(plain)) << "blob " << b << " parameter " << i;
        }
        for (const auto& [key, parameter] : target.pluginState.getMidiMap())
            EXPECT_TRUE(juce::isValidMidiMapEntry(key.first, key.second, parameter)) << "blob " << b;

        StateTestProcessor copy;
        // What a damaged but accepted blob left behind has to be stable: saving it and restoring
        // it elsewhere gives the same bytes.
        restore(copy, saved(target));
        EXPECT_EQ(saved(copy), saved(target)) << "blob " << b;
    }
    // Most mutations of the text still parse: the checks above saw adopted states too.
    EXPECT_GT(adopted, 50);
}
} // namespace

// The MIDI map and the parameter locks travel as JSON text inside the state. Damaged text (nested
// deeper than any real map, a number beyond a double, values of the wrong type) reads as no map
// and no locks, and the next save gives the host back that text byte for byte.
TEST(TKQStateBlob, DamagedJsonInTheStateReadsAsNothingAndIsSavedAgainAsItWas)
{
    // Balanced brackets, so this is valid JSON whose depth alone is the trouble.
    const std::string deep = std::string(60000, '[') + std::string(60000, ']');
    const struct Row
    {
        const char* attribute;
        std::string text;
    } rows[] = {
        { "MidiMap", deep },
        { "MidiMap", "[[[176, 7], 1e400]]" },
        { "MidiMap", R"([[[176, 7], "1"]])" },
        { "MidiMap", R"({"a": {"b": 1}})" },
        { "MidiMap", "[[[176, 7], 1]" },
        { "ParameterLockStates", deep },
        { "ParameterLockStates", R"({"0": 1e400, "1": true})" },
        { "ParameterLockStates", R"({"0": "true"})" },
        { "ParameterLockStates", "[true, true]" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.attribute) + " " + row.text.substr(0, 40));
        juce::XmlElement root("MYPLUGINSETTINGS");
        root.setAttribute("_1", 0.5);
        auto* state = root.createNewChildElement("PluginState");
        state->setAttribute("LastPresetRecorded", "p");
        state->setAttribute(row.attribute, juce::String::fromUTF8(row.text.c_str()));
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary(root, blob);
        // The deep text has to fit within the limit; otherwise the whole state would be refused
        // for its size and the JSON would not be reached.
        ASSERT_LE(blob.getSize(), static_cast<size_t>(TKQStateBlob::maximumTextBytes));

        StateTestProcessor processor;
        // nlohmann's parser reports bad text by throwing unless told otherwise, and such an
        // exception must not travel on into the host.
        ASSERT_NO_THROW(restore(processor, blob));
        EXPECT_TRUE(processor.pluginState.getMidiMap().empty());
        // One bad value discards the set: in the row with 1e400 for lock 0, the valid true for
        // lock 1 is not taken over either.
        EXPECT_EQ(processor.pluginState.getParameterLockStates(), Locks {});
        // The preset name sits in the same element, so reading it back shows that the element was
        // adopted and just the damaged attribute reads as nothing.
        EXPECT_EQ(processor.pluginState.getLastPresetRecorded(), "p");

        const auto again = saved(processor);
        const auto savedRoot = TKQStateBlob::unwrap(again.getData(), static_cast<int>(again.getSize()));
        ASSERT_NE(savedRoot, nullptr);
        // Compared after parsing, so the entities that stand for quotes in the saved XML are
        // already turned back.
        EXPECT_EQ(savedRoot->getChildByName("PluginState")->getStringAttribute(row.attribute).toStdString(), row.text);
    }
}
