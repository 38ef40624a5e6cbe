/*
 * Checks how a parsed preset document becomes flat lists of sections, presets and favourites. A
 * section points at its run of presets by index and each preset points back at its section, so
 * much of the checking is about those indices staying in step when entries are dropped. Entries
 * are dropped for being malformed or for not fitting the channel counts, and the rest of the
 * document must still be read. The helpers parse a literal text, run the reader on it and gather
 * the lists, with a flag for an exception.
 */
#include "plugin/TKQPresetFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using json = nlohmann::json;
using TKQPresetFileReader::ChannelCounts;

struct Listing
{
    std::vector<TKPresetSection> sections;
    std::vector<TKPresetRecord> presets;
    std::vector<juce::String> favourites;
    // Set when the parse or the reader throws a JSON exception. Tests expect false even for
    // malformed entries, as those are to be passed over without one.
    bool threw = false;

    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& preset : presets)
            result.push_back(preset.name.toStdString());
        return result;
    }
};

// The lists are not cleared, so a second call goes on from what the first one left.
// SecondFileContinuesTheIndices relies on this.
void readInto(Listing& listing, const std::string& text, TKPresetFileKind kind, ChannelCounts channels = { 2, 2 })
{
    try
    {
        // The text goes through the library's plain parse, so the stricter rules of
        // TKQPresetFileIO play no part in these tests.
        TKQPresetFileReader::read(json::parse(text), kind, channels, listing.sections, listing.presets, listing.favourites);
    }
    catch (const json::exception&)
    {
        listing.threw = true;
    }
}

Listing read(const std::string& text, ChannelCounts channels = { 2, 2 })
{
    Listing listing;
    readInto(listing, text, TKPresetFileKind::factory, channels);
    return listing;
}

// A product object with one section holding the given presets.
std::string oneSection(const std::string& presets)
{
    return R"({"TS3X": {"sections": [{"section": "S", "presets": [)" + presets + "]}]}}";
}
} // namespace

TEST(TKQPresetFileReader, ValuesAreNormalisedByEachParametersMaximum)
{
    // The maxima can be read off the results: 6 for parameter 1, 3 for parameter 2 and 4 for
    // parameter 4. So 6 gives 6/6 = 1, 2 for parameter 4 gives 2/4 = 0.5, and 9 for parameter 1
    // gives 9/6 = 1.5. Whole numbers and fractions are both accepted.
    const Listing listing = read(oneSection(R"({"name": "a", "values": {"1": 6, "2": 3.0, "4": 2, "3": true}},
                                               {"name": "b", "values": {"0": 0, "1": 9, "2": "2"}},
                                               {"name": "c", "values": {}},
                                               {"name": "d"})"));
    // An assertion, not an expectation, because the lines below index into the list.
    ASSERT_EQ(listing.presets.size(), 4u);
    const auto& a = listing.presets[0].values;
    // The entry has no "0", which leaves the value unset. That differs from the given 0 in the
    // next preset, which is set and equals 0.
    EXPECT_FALSE(a[0].isValid());
    EXPECT_FLOAT_EQ(a[1].value(), 1.0f);
    EXPECT_FLOAT_EQ(a[2].value(), 1.0f);
    EXPECT_FALSE(a[3].isValid()); // a boolean is not a number
    EXPECT_FLOAT_EQ(a[4].value(), 0.5f);

    const auto& b = listing.presets[1].values;
    EXPECT_FLOAT_EQ(b[0].value(), 0.0f);
    EXPECT_FLOAT_EQ(b[1].value(), 1.5f); // no range check
    // The text "2" is not turned into a number; just this value stays unset and the preset is
    // still listed.
    EXPECT_FALSE(b[2].isValid());
    // Empty values and no values at all come to the same: the preset is listed with nothing set.
    for (int p = 2; p < 4; ++p)
        for (const auto& value : listing.presets[static_cast<size_t>(p)].values)
            EXPECT_FALSE(value.isValid());
}

TEST(TKQPresetFileReader, NamesNotesAndUuids)
{
    // The escape stands in a raw string, so it is the JSON parser that decodes it. The number
    // under "url" does no harm, as the reader does not ask for that member's type. A null note
    // reads as empty, as does a missing uuid.
    const Listing listing = read(oneSection(R"({"name": "W\u00e4rme", "note": null, "uuid": "u1", "url": 5},
                                               {"name": "plain", "note": "n"})"));
    ASSERT_EQ(listing.presets.size(), 2u);
    EXPECT_EQ(listing.presets[0].name, juce::String::fromUTF8("W\xC3\xA4rme"));
    EXPECT_EQ(listing.presets[0].note, "");
    EXPECT_EQ(listing.presets[0].uuid, "u1");
    EXPECT_EQ(listing.presets[1].note, "n");
    EXPECT_EQ(listing.presets[1].uuid, "");
}

TEST(TKQPresetFileReader, ChannelFilters)
{
    // A preset fits when one of its pairs equals the channel counts asked for. In "mono" 1.9 is
    // cut to 1 and true counts as 1, giving the pair 1, 1. Null and an empty list set no limit,
    // and neither does the list in "odd-sizes", none of whose items has two elements.
    const std::string text = oneSection(R"({"name": "stereo", "channels": [[2, 2]]},
                                           {"name": "mono", "channels": [[1.9, true]]},
                                           {"name": "any-null", "channels": null},
                                           {"name": "any-empty", "channels": []},
                                           {"name": "odd-sizes", "channels": ["ab", 2, [1, 2, 3], {"a": 1}]},
                                           {"name": "either", "channels": [[1, 1], [2, 2]]})");
    EXPECT_EQ(read(text, { 2, 2 }).names(), (std::vector<std::string> { "stereo", "any-null", "any-empty", "odd-sizes", "either" }));
    EXPECT_EQ(read(text, { 1, 1 }).names(), (std::vector<std::string> { "mono", "any-null", "any-empty", "odd-sizes", "either" }));

    // A malformed pair, even after one that matches, costs its preset only.
    const char* malformed[] = { R"([["2", "2"]])", R"([{"a": 2, "b": 2}])", R"([[2, null]])", R"([[2, 2], [2, "x"]])" };
    for (const char* channels : malformed)
    {
        // The bad preset stands between two good ones, so the result shows both that it is dropped
        // and that reading goes on after it.
        const Listing listing = read(oneSection(R"({"name": "before"}, {"name": "bad", "channels": )" + std::string(channels)
                                                + R"(}, {"name": "after"})"));
        EXPECT_FALSE(listing.threw) << channels;
        EXPECT_EQ(listing.names(), (std::vector<std::string> { "before", "after" })) << channels;
    }
}

TEST(TKQPresetFileReader, SectionsThatKeepNothingAreNotListed)
{
    const Listing listing = read(R"({"TS3X": {"sections": [
        {"section": "A", "presets": [{"name": "a1"}, {"name": "a2"}]},
        {"section": "Mono only", "presets": [{"name": "m", "channels": [[1, 1]]}]},
        {"section": "No presets"},
        {"section": "B", "presets": [{"name": "b1"}]}]}})");
    // "Mono only" loses its one preset to the channel filter and "No presets" never had one, so
    // two of the four sections remain.
    ASSERT_EQ(listing.sections.size(), 2u);
    EXPECT_EQ(listing.sections[0].title, "A");
    EXPECT_EQ(listing.sections[0].firstPreset, 0u);
    EXPECT_EQ(listing.sections[0].presetCount, 2u);
    // The end is one past the last preset: A covers 0 and 1 and ends at 2, B starts at 2 and ends
    // at 3. The runs join without a gap because dropped sections add no presets.
    EXPECT_EQ(listing.sections[0].endPreset, 2u);
    EXPECT_EQ(listing.sections[1].title, "B");
    EXPECT_EQ(listing.sections[1].firstPreset, listing.sections[0].endPreset);
    EXPECT_EQ(listing.sections[1].endPreset, 3u);
    // The index counts listed sections, not those in the file: B is fourth in the text but has
    // index 1.
    EXPECT_EQ(listing.presets[2].sectionIndex, 1u);
}

TEST(TKQPresetFileReader, MalformedEntriesArePassedOverAndReadingGoesOn)
{
    // A name must be a string, a note may be a string, null or absent, and a uuid may be absent
    // but not null. The wrong type for "values" costs the values and not the preset.
    const struct
    {
        const char* preset;
        bool listed;
    } cases[] = {
        { R"({"name": 5})", false },
        { R"({"note": "no name"})", false },
        { R"({"name": "n", "note": 3})", false },
        { R"({"name": "n", "uuid": null})", false },
        { R"({"name": "n", "favorite": true, "uuid": 7})", false },
        { R"("just a string")", false },
        { R"([{"name": "n"}])", false },
        { R"({"name": "n", "values": [1, 2]})", true },
        { R"({"name": "n", "note": null})", true },
    };
    for (const auto& c : cases)
    {
        const Listing listing = read(oneSection(std::string(R"({"name": "first"}, )") + c.preset + R"(, {"name": "last"})"));
        EXPECT_FALSE(listing.threw) << c.preset;
        // "first" and "last" are always listed, so the count is 3 when the preset between them is
        // kept and 2 when it is not.
        EXPECT_EQ(listing.presets.size(), c.listed ? 3u : 2u) << c.preset;
        EXPECT_EQ(listing.presets.back().name, "last") << c.preset;
        ASSERT_EQ(listing.sections.size(), 1u) << c.preset;
        // The section's count must leave out the dropped preset too, or its run would reach past
        // the end of the list.
        EXPECT_EQ(listing.sections[0].presetCount, listing.presets.size()) << c.preset;
    }

    // A section the reader cannot list costs only itself.
    const Listing sections = read(R"({"TS3X": {"sections": [{"presets": [{"name": "untitled"}]}, "S", {"section": null},
                                                          {"section": 3, "presets": [{"name": "numbered"}]},
                                                          {"section": "T", "presets": [{"name": "b"}, {"name": 1}, {"name": "c"}]}]}})");
    EXPECT_FALSE(sections.threw);
    EXPECT_EQ(sections.names(), (std::vector<std::string> { "b", "c" }));
    ASSERT_EQ(sections.sections.size(), 1u);
    EXPECT_EQ(sections.sections[0].title, "T");
    // The four sections passed over take up no index, so "c" belongs to section 0 although T is
    // the fifth in the text.
    EXPECT_EQ(sections.presets[1].sectionIndex, 0u);
}

// Where uuids repeat, each listed preset knows which of its file's entries with that uuid it is,
// counted before the channel filter and over the entries the reader lists; entries without a uuid
// are counted with those whose uuid is empty.
TEST(TKQPresetFileReader, EachPresetKnowsWhichEntryOfItsUuidItIs)
{
    const Listing listing = read(R"({"TS3X": {"sections": [
        {"section": "S", "presets": [{"name": "a", "uuid": "d"}, {"name": 2, "uuid": "d"}, {"name": "mono", "uuid": "d", "channels": [[1, 1]]}]},
        {"section": "T", "presets": [{"name": "b", "uuid": "d"}, {"name": "c", "uuid": "e"}, {"name": "none"},
                                     {"name": "empty", "uuid": ""}, {"name": "none again"}]}]}})");
    ASSERT_EQ(listing.names(), (std::vector<std::string> { "a", "b", "c", "none", "empty", "none again" }));
    // For uuid "d", "a" is 0, the entry named 2 is not counted, "mono" is 1 but filtered out, and
    // "b" is 2. "c" is the first with "e". "none", "empty" and "none again" share the empty uuid
    // as 0, 1 and 2. TKQPresetDocument::findEntry takes no channel counts, so numbers given after
    // the filter would lead it to a different entry.
    const std::vector<uint32_t> occurrences { 0, 2, 0, 0, 1, 2 };
    for (size_t i = 0; i < occurrences.size(); ++i)
        EXPECT_EQ(listing.presets[i].uuidOccurrence.value(), occurrences[i]) << listing.names()[i];
}

TEST(TKQPresetFileReader, ReadableEntriesAndSections)
{
    // The check looks at an entry's shape and is given no channel counts. An empty name is still a
    // name, channel items that are not two long are let through, and the type of "values" does not
    // matter.
    for (const char* entry : { R"({"name": "n"})", R"({"name": "", "note": null, "uuid": "", "channels": null})",
                               R"({"name": "n", "channels": [[1, true], "ab", [1, 2, 3]], "values": 5})" })
        EXPECT_TRUE(TKQPresetFileReader::isReadableEntry(json::parse(entry))) << entry;
    // An object of two members is refused as a pair even though both are numbers, and so is a pair
    // holding a number written as a string.
    for (const char* entry : { "null", "[]", R"("n")", R"({"name": null})", R"({"name": "n", "note": []})",
                               R"({"name": "n", "uuid": 1})", R"({"name": "n", "channels": [{"a": 1, "b": 2}]})",
                               R"({"name": "n", "channels": [["1", 1]]})" })
        EXPECT_FALSE(TKQPresetFileReader::isReadableEntry(json::parse(entry))) << entry;

    // A title may be empty and presets may be missing; such a section is readable even though it
    // would give nothing to list.
    EXPECT_TRUE(TKQPresetFileReader::isReadableSection(json::parse(R"({"section": ""})")));
    for (const char* section : { "null", R"("S")", R"({"presets": []})", R"({"section": 1})", R"([{"section": "S"}])" })
        EXPECT_FALSE(TKQPresetFileReader::isReadableSection(json::parse(section))) << section;
}

TEST(TKQPresetFileReader, ShapesOfTheProductObjectAndItsLists)
{
    // None of these is an error; they give empty lists. The legacy member "0093" is not looked at
    // here, so it must have been copied to "TS3X" before the reader can list its presets.
    const char* empty[] = { "[]", "5", R"({"0093": {"sections": [{"section": "S", "presets": [{"name": "a"}]}]}})",
                            R"({"TS3X": []})", R"({"TS3X": {"sections": null}})" };
    for (const char* text : empty)
    {
        const Listing listing = read(text);
        EXPECT_FALSE(listing.threw) << text;
        EXPECT_TRUE(listing.presets.empty()) << text;
    }

    // An object of sections gives its members in key order; so does an object of presets.
    const Listing objects = read(R"({"TS3X": {"sections": {"z": {"section": "Z", "presets": {"2": {"name": "b"}, "1": {"name": "a"}}},
                                                           "a": {"section": "A", "presets": [{"name": "c"}]}}}})");
    // "a" sorts before "z", so "c" comes first; within Z key "1" gives "a" and key "2" gives "b".
    // The order in the text plays no part.
    EXPECT_EQ(objects.names(), (std::vector<std::string> { "c", "a", "b" }));
}

TEST(TKQPresetFileReader, Favourites)
{
    // Only a string names a favourite; anything else is passed over and the presets are read.
    const struct
    {
        // JSON text that is put into the document as it stands, so a string carries its own
        // quotes.
        const char* favourite;
        bool listed;
    } cases[] = {
        { R"("u1")", true }, { "null", false }, { "{}", false }, { "[]", false }, { "5", false }, { "[1]", false }, { R"("")", true },
    };
    for (const auto& c : cases)
    {
        const Listing listing = read(std::string(R"({"TS3X": {"favorite": )") + c.favourite
                                     + R"(, "sections": [{"section": "S", "presets": [{"name": "a"}]}]}})");
        // The empty string is a string and is listed as well, so whoever uses the list may meet an
        // empty favourite.
        EXPECT_EQ(listing.favourites.size(), c.listed ? 1u : 0u) << c.favourite;
        EXPECT_FALSE(listing.threw) << c.favourite;
        EXPECT_EQ(listing.presets.size(), 1u) << c.favourite;
    }
}

TEST(TKQPresetFileReader, SecondFileContinuesTheIndices)
{
    Listing listing;
    // The user file gives section 0 with preset 0. The factory file then gets section 1 with
    // presets 1 and 2, so indices run on from the sizes the lists already have and do not start
    // again at 0.
    readInto(listing, oneSection(R"({"name": "u"})"), TKPresetFileKind::user);
    readInto(listing, oneSection(R"({"name": "f1"}, {"name": "f2"})"), TKPresetFileKind::factory);
    ASSERT_EQ(listing.sections.size(), 2u);
    EXPECT_EQ(listing.sections[1].firstPreset, 1u);
    EXPECT_EQ(listing.sections[1].fileKind, TKPresetFileKind::factory);
    // The kind is kept on sections and presets alike, so an entry can still be traced to its file
    // once both are in the same lists.
    EXPECT_EQ(listing.presets[0].fileKind, TKPresetFileKind::user);
    EXPECT_EQ(listing.presets[2].sectionIndex, 1u);
}
