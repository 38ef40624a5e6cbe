/*
 * Checks the way of a preset file from disk to document and back: reading its text, parsing it,
 * copying the legacy member, producing the written form and replacing the file. Parsing for a
 * listing is held against parsing the whole document by running both through the reader and
 * comparing the results as text. Tests that touch the disk work in a folder of their own, made
 * before each test and removed after it. Failing writes are brought about by file system calls
 * that are swapped in for the length of a block.
 */
#include "plugin/TKQPresetFileIO.h"
#include "plugin/TKQPresetFileReader.h"

#include "base/FaultyFileSystemCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using json = nlohmann::json;

// Binary mode keeps "\r\n" as two bytes, so line ends can be compared exactly. A file that cannot
// be opened gives an empty string, not an error.
std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// A document built the way the writers build one: values arrive as floats, strings as UTF-8.
json writerLikeDocument()
{
    json values = { { "0", 1.0f }, { "1", 2.0f }, { "2", 2.0f }, { "3", 0.0f }, { "4", 0.5f } };
    // Numbers whose text form is easy to get wrong: very small, very large, negative zero, and
    // 0.1f, which the document holds as a double and therefore as 0.10000000149011612, not 0.1.
    json odd = { { "0", 0.1f }, { "1", 1e-7 }, { "2", 1e16 }, { "3", -0.0 }, { "4", 12345.678 } };
    json document;
    // The members are added out of order. The library keeps an object's keys sorted by byte,
    // digits before capitals before small letters, so they are written as "0093", "TS3X", "Zeta",
    // "alpha", "b".
    document["b"] = json::array({ 1, 2, true, nullptr, "x" });
    document["alpha"] = json::object();
    document["Zeta"] = json::array();
    document["0093"]["sections"] = json::array();
    document["TS3X"]["sections"] = json::array({ {
        { "section", "User" },
        { "about", "User presets. Hooray!\n" },
        { "presets",
          json::array({ { { "uuid", "0f8a3c1e-2b4d-4e6f-8a9b-0c1d2e3f4a5b" },
                          { "name", "W\xC3\xA4rme \xE2\x98\x95" },
                          { "note", "quote \" and tab\t" },
                          { "url", "" },
                          { "values", values } },
                        { { "name", "Odd numbers" },
                          { "note", "" },
                          { "url", "https://example.com/a?b=c" },
                          { "uuid", "1a2b3c4d-0000-4000-8000-000000000001" },
                          { "values", odd } } }) },
    } });
    document["TS3X"]["favorite"] = "0f8a3c1e-2b4d-4e6f-8a9b-0c1d2e3f4a5b";
    return document;
}

class TemporaryFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time in separate
        // processes out of each other's folders.
        folder = std::filesystem::temp_directory_path() / ("qvn_preset_io_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a folder left by a run that was cut short could bear this
        // name; its files would upset tests that count or compare what the folder holds.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // A test may leave the folder read-only, even by returning early. Its entries could not be
        // deleted then, so the owner's rights are given back first.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(folder);
    }

    // The name may hold a subfolder, as in "missing/presets.json"; nothing is created here.
    juce::File fileAt(const std::string& name) const { return juce::File((folder / name).string()); }

    std::filesystem::path folder;
};
} // namespace

TEST(TKQPresetFileIO, WrittenFormMatchesTheFixtureByteForByte)
{
    const std::string expected = readBytes(std::filesystem::path(QVN_TEST_FIXTURES_DIR) / "WrittenForm.json");
    // readBytes gives an empty string for a missing fixture, so stop here instead of reporting a
    // misleading difference in the text.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(TKQPresetFileIO::writtenForm(writerLikeDocument()), expected);

    // Reading the written form back and writing it again changes nothing.
    EXPECT_EQ(TKQPresetFileIO::writtenForm(TKQPresetFileIO::parse(expected)), expected);
}

TEST(TKQPresetFileIO, WrittenFormOfSmallDocuments)
{
    // The form uses "\r\n", four spaces for each level, sorted keys and no line end after the last
    // bracket. A float without a fraction keeps its ".0", so 6.0f is written as 6.0, while the
    // integer 1 stays 1.
    const struct
    {
        json document;
        std::string text;
    } cases[] = {
        { json(), "null" },
        { json::object(), "{}" },
        { json { { "k", 6.0f } }, "{\r\n    \"k\": 6.0\r\n}" },
        { json { { "b", 1 }, { "a", json::array({ 0.5 }) } }, "{\r\n    \"a\": [\r\n        0.5\r\n    ],\r\n    \"b\": 1\r\n}" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKQPresetFileIO::writtenForm(c.document), c.text) << c.document.dump();
}

TEST(TKQPresetFileIO, ParsingIsStrict)
{
    EXPECT_THROW(TKQPresetFileIO::parse("{ /* note */ \"a\": 1 }"), json::parse_error);
    // readText gives an empty text for a missing file, so a caller that passes it straight on gets
    // a parse error, not an empty document.
    EXPECT_THROW(TKQPresetFileIO::parse(""), json::parse_error);
    // A UTF-8 byte-order mark at the start is skipped and does not become part of the document.
    EXPECT_EQ(TKQPresetFileIO::parse("\xEF\xBB\xBF{\"a\": 1}")["a"], 1);
}

TEST(TKQPresetFileIO, LegacyMemberIsCopiedOnlyWhenTheProductMemberIsMissing)
{
    json legacyOnly = json::parse(R"({"0093": {"favorite": "x"}, "other": 1})");
    EXPECT_TRUE(TKQPresetFileIO::migrateLegacyMember(legacyOnly));
    // This also shows that the old member stays where it is: had it been moved away, operator[]
    // would put null in its place and the two would differ.
    EXPECT_EQ(legacyOnly["TS3X"], legacyOnly["0093"]);
    EXPECT_EQ(legacyOnly["other"], 1);

    json both = json::parse(R"({"0093": {"favorite": "x"}, "TS3X": {}})");
    EXPECT_FALSE(TKQPresetFileIO::migrateLegacyMember(both));
    // An empty object counts as present, so presets that were all removed are not brought back
    // from the legacy member.
    EXPECT_EQ(both["TS3X"], json::object());

    json notAnObject = json::array({ 1 });
    // A root that is not an object has no members to copy; the answer is false, not an exception.
    EXPECT_FALSE(TKQPresetFileIO::migrateLegacyMember(notAnObject));
}

// The text ends at the first NUL; a file whose bytes past it a rewrite would lose gives nothing, as
// does one that is there but cannot be read, and neither is ever written over.
TEST_F(TemporaryFolder, ReadTextEndsAtNulIsEmptyForMissingFilesAndNothingWhereBytesWouldBeLost)
{
    // Built by count because a string made from the literal "\0" would be empty: its length is
    // taken up to the first NUL.
    const std::string nul(1, '\0');
    // An empty text means there is nothing to keep, while no text means there is something that
    // must not be replaced. Seven bytes followed by 100 NULs give those seven bytes. A file of 64
    // NULs gives nothing, although its text up to the first NUL would be empty, so it is not
    // mistaken for an empty file.
    const struct
    {
        const char* what;
        std::optional<std::string> bytes; // nothing: no file at all
        std::optional<std::string> text;
    } rows[] = {
        { "a missing file", std::nullopt, "" },
        { "an empty file", "", "" },
        { "text", "{\"a\":1}", "{\"a\":1}" },
        { "text padded with NULs", "{\"a\":1}" + std::string(100, '\0'), "{\"a\":1}" },
        { "more after a NUL", "{\"a\":1}" + nul + "garbage", std::nullopt },
        { "more after NUL padding", "{\"a\":1}" + nul + nul + "{}", std::nullopt },
        { "only NULs", std::string(64, '\0'), std::nullopt },
        { "UTF-16 big-endian without a byte-order mark", nul + "{" + nul + "}", std::nullopt },
        { "UTF-16 little-endian", "{" + nul + "}" + nul, std::nullopt },
    };
    int index = 0;
    for (const auto& row : rows)
    {
        // The index also moves on for the row without a file, so no row finds a file written for
        // another.
        const std::string name = "row" + std::to_string(index++) + ".json";
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // file before readText opens it.
        if (row.bytes)
            std::ofstream(folder / name, std::ios::binary) << *row.bytes;
        EXPECT_EQ(TKQPresetFileIO::readText(fileAt(name)), row.text) << row.what;
    }
    // A folder under the file's name is there but has no text to read, so it must not pass for a
    // missing file.
    std::filesystem::create_directory(folder / "folder.json");
    EXPECT_EQ(TKQPresetFileIO::readText(fileAt("folder.json")), std::nullopt);
}

TEST(TKQPresetFileIO, ParsingRefusesDocumentsNestedTooDeep)
{
    // The object is a level too: 63 arrays inside it make 64 levels, the deepest accepted, and 64
    // arrays make 65. The brackets are balanced, so depth is the sole reason for a refusal.
    const auto nested = [](size_t depth) { return R"({"note": )" + std::string(depth, '[') + std::string(depth, ']') + "}"; };
    EXPECT_NO_THROW(TKQPresetFileIO::parse(nested(63)));
    EXPECT_THROW(TKQPresetFileIO::parse(nested(64)), json::parse_error);
    EXPECT_THROW(TKQPresetFileIO::parse(nested(10'000)), json::parse_error);
}

TEST(TKQPresetFileIO, ParsingRefusesAMemberNamedTwiceAndKeepsNumbersBeyondADoubleAsText)
{
    // The library's plain parse accepts a repeated name and keeps one of the values; the other
    // would be gone at the next save. The second text shows that the check reaches nested objects
    // too.
    EXPECT_THROW(TKQPresetFileIO::parse(R"({"TS3X": {}, "TS3X": {}})"), json::parse_error);
    EXPECT_THROW(TKQPresetFileIO::parse(R"({"TS3X": {"sections": [{"section": "A", "section": "B"}]}})"), json::parse_error);

    // A double ends near 1.8e308, so 1e400 does not fit. Such numbers come back as they were
    // spelled, capital E and plus sign included, and without quotes.
    const std::string written = "{\r\n    \"a\": 1e400,\r\n    \"b\": [\r\n        -7E+999,\r\n        0.5\r\n    ]\r\n}";
    const json document = TKQPresetFileIO::parse(R"({"b": [-7E+999, 0.5], "a": 1e400})");
    // Code that looks for a number must therefore expect to find none here.
    EXPECT_FALSE(document["a"].is_number());
    EXPECT_EQ(TKQPresetFileIO::writtenForm(document), written);
}

// What the reader lists from a document, as text: a failed parse, or each section, preset and favourite.
std::string listingOf(const std::function<json()>& parsed)
{
    std::vector<TKPresetSection> sections;
    std::vector<TKPresetRecord> presets;
    std::vector<juce::String> favourites;
    try
    {
        // The parse runs inside the try block, which is why it is passed in as a function: a text
        // refused by the parser and a document refused by the reader both end as "damaged".
        TKQPresetFileReader::read(parsed(), TKPresetFileKind::user, { 2, 2 }, sections, presets, favourites);
    }
    catch (const json::exception&)
    {
        // Whatever was listed before the exception is dropped, so two failures compare equal
        // however far each one got.
        return "damaged";
    }
    std::ostringstream listing;
    for (const auto& section : sections)
        listing << "[" << section.title << " " << section.firstPreset << "+" << section.presetCount << "]";
    for (const auto& preset : presets)
    {
        listing << "{" << preset.name << "|" << preset.note << "|" << preset.uuid << "#" << preset.uuidOccurrence.value() << " s"
                << preset.sectionIndex;
        // A value that is not set is written as "-", which keeps the others in their places. Entry
        // values of 6 for "1", 3.0 for "2" and 2 for "4" begin as " - 1 1 - 0.5", so a value put
        // under the wrong parameter changes the text.
        for (const auto& value : preset.values)
            if (value.isValid())
                listing << " " << value.value();
            else
                listing << " -";
        listing << "}";
    }
    for (const auto& favourite : favourites)
        listing << "*" << favourite;
    return listing.str();
}

// The parse for listing builds only what the reader reads: the reader lists from it exactly what it lists
// from the whole document, and refuses what the whole parse refuses, whatever lies in the parts not built.
TEST(TKQPresetFileIO, AParseForListingListsWhatTheWholeDocumentLists)
{
    const auto oneSection = [](const std::string& presets) {
        return R"({"TS3X": {"favorite": "u1", "sections": [{"section": "S", "presets": [)" + presets + "]}]}}";
    };
    // The texts cover values, channel pairs, malformed entries, odd sections, repeated uuids,
    // objects in place of lists, the legacy member, wrong roots and refusals. Order matters as
    // well: where the text names section "z" before "a", the whole document has them sorted, so
    // both parses must list "[A 0+1]" first and "[Z 1+2]" after it.
    const std::string texts[] = {
        oneSection(R"({"name": "a", "note": "n", "uuid": "u1", "values": {"1": 6, "2": 3.0, "4": 2, "3": true, "9": 1, "x": [1]}},
                      {"name": "b", "values": {"0": 0, "1": [9], "2": "2"}}, {"name": "c", "values": {}}, {"name": "d", "values": [1, 2]})"),
        oneSection(R"({"name": "stereo", "channels": [[2, 2]]}, {"name": "mono", "channels": [[1.9, true]]},
                      {"name": "any-null", "channels": null}, {"name": "any-empty", "channels": []}, {"name": "scalar", "channels": "ab"},
                      {"name": "odd-sizes", "channels": ["ab", 2, [1, 2, 3], {"a": 1}, [], null]}, {"name": "either", "channels": [[1, 1], [2, 2]]},
                      {"name": "object", "channels": {"p": [2, 2], "q": 5}}, {"name": "strings", "channels": [["2", "2"]]},
                      {"name": "pair object", "channels": [{"a": 2, "b": 2}]}, {"name": "nested", "channels": [[[2], 2]]},
                      {"name": "null member", "channels": [[2, null]]}, {"name": "late", "channels": [[2, 2], [2, "x"]]})"),
        oneSection(R"({"name": 5}, {"note": "no name"}, {"name": "n", "note": 3}, {"name": "n", "uuid": null}, "just a string",
                      [{"name": "n"}], {"name": "n", "note": null}, {"name": ["n"]}, {"name": "n", "note": {}}, {"name": "n", "uuid": []},
                      {"name": "kept", "extra": {"deep": [1, 2, {"a": null}]}, "more": [[], {}]}, 7, null, true)"),
        R"({"TS3X": {"sections": [{"presets": [{"name": "untitled"}]}, "S", {"section": null}, {"section": ["T"], "presets": [{"name": "x"}]},
            {"section": 3, "presets": [{"name": "numbered"}]}, {"section": "T", "presets": [{"name": "b"}, {"name": 1}, {"name": "c"}]}]}})",
        R"({"TS3X": {"sections": [{"section": "S", "presets": [{"name": "a", "uuid": "d"}, {"name": 2, "uuid": "d"},
            {"name": "mono", "uuid": "d", "channels": [[1, 1]]}]}, {"section": "T", "presets": [{"name": "b", "uuid": "d"},
            {"name": "none"}, {"name": "empty", "uuid": ""}, {"name": "none again"}]}]}})",
        R"({"TS3X": {"sections": {"z": {"section": "Z", "presets": {"2": {"name": "b"}, "1": {"name": "a"}}}, "a": {"section": "A", "presets": [{"name": "c"}]}}}})",
        R"({"TS3X": {"sections": {"section": "single", "presets": {"name": "one"}}}})",
        R"({"TS3X": {"sections": [{"section": "S", "presets": {"name": "a", "note": "object of one"}}]}})",
        R"({"TS3X": {"favorite": {"u": 1}, "sections": 5}})",
        R"({"TS3X": {"favorite": ["u1"], "sections": null}})",
        R"({"TS3X": [{"sections": []}]})",
        R"({"0093": {"sections": [{"section": "Legacy", "presets": [{"name": "old"}]}]}, "other": [1, 2]})",
        R"({"0093": {"sections": [{"section": "Legacy", "presets": [{"name": "old"}]}]}, "TS3X": {"sections": []}})",
        "[]",
        "5",
        R"("text")",
        "",
        // Refused wherever the fault lies: in a part built, or one never built.
        R"({"TS3X": {}, "TS3X": {}})",
        R"({"TS3X": {"sections": [{"section": "A", "section": "B"}]}})",
        R"({"other": {"a": 1, "a": 2}, "TS3X": {"sections": []}})",
        oneSection(R"({"name": "a", "extra": [{"k": 1, "k": 2}]})"),
        oneSection(R"({"name": "a", "values": {"0": 1, "0": 2}})"),
        oneSection(R"({"name": "a", "channels": {"p": 5, "p": [2, 2]}})"),
        oneSection(R"({"name": "a", "channels": {"p": [1], "p": [2, 2]}})"),
        R"({"TS3X": {"sections": {"s": {"presets": []}, "s": {"section": "S"}}}})",
        R"({"other": )" + std::string(64, '[') + std::string(64, ']') + "}",
        R"({"other": )" + std::string(63, '[') + std::string(63, ']') + R"(, "TS3X": {"sections": []}})",
        oneSection(R"({"name": "a", "note": "cut)"),
        R"({"other": [1, 2,]})",
        R"({"other": "Ã("})",
        // Numbers beyond a double in parts never built leave those built in their places.
        oneSection(R"({"name": "a", "extra": [1e400, -2E+999], "values": {"0": 1e400, "1": 3}}, {"name": "b", "values": {"1": 1e999, "2": 2}})"),
    };
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        // The whole parse sets the expected result, so this shows that the two agree; what the
        // reader should list from a given document is checked in its own tests.
        const std::string whole = listingOf([&] { return TKQPresetFileIO::parse(text); });
        EXPECT_EQ(listingOf([&] { return TKQPresetFileIO::parseForListing(text); }), whole);
    }
    // A legacy file that is to be migrated is parsed whole, as the migration rewrites it.
    const std::string legacy = R"({"0093": {"sections": [{"section": "L", "presets": [{"name": "a"}]}], "kept": [1, {}]}})";
    // Whole documents are compared here, not listings, because the member "kept" does not appear
    // in a listing and its loss would go unnoticed there.
    EXPECT_EQ(TKQPresetFileIO::parseForListing(legacy), TKQPresetFileIO::parse(legacy));
}

// A save killed between writing its temporary file and renaming it leaves the temporary file;
// the next successful save removes every such file, and nothing else: not JUCE's temporaries nor the
// user's files of a like name.
TEST_F(TemporaryFolder, ReplaceFileRemovesTheTemporaryFilesOfInterruptedWrites)
{
    const juce::File file = fileAt("QvnUserPresets.json");
    // Both names have digits, a hyphen and six letters or digits after "_temp".
    const char* leftovers[] = { ".QvnUserPresets_temp4242-a1B2c3.json", ".QvnUserPresets_temp99999-zzzzzz.json" };
    // Each of these misses some part of that shape: the leading dot, the file's own name, the
    // digits before the hyphen, the hyphen itself or the ending.
    const char* others[] = { ".QvnUserPresets_temp1a2b3c4d.json", ".QvnUserPresets_temp-5e6f.json", ".QvnUserPresets_temp.json",
                             "QvnUserPresets_temp1.json", ".QvnUserPresets_temp1.txt", ".Other_temp1.json", ".QvnUserPresets.json",
                             "notes.json" };
    // The target is saved before the leftovers are planted, since a successful save would clear
    // them away again.
    ASSERT_TRUE(TKQPresetFileIO::replaceFile(file, "first"));
    for (const char* name : leftovers)
        std::ofstream(folder / name) << "half a save";
    for (const char* name : others)
        std::ofstream(folder / name) << "kept";
    // This name and the next fit the shape of a temporary file exactly, but belong to a folder and
    // a link, which must be left alone.
    std::filesystem::create_directories(folder / ".QvnUserPresets_temp77-F0lder.json" / "inside");
    // The link's target is an existing regular file in the same folder, so a check that follows
    // links would take the link itself for a leftover.
    std::filesystem::create_symlink("notes.json", folder / ".QvnUserPresets_temp77-L1nk00.json");

    // A failed write removes nothing.
    {
        FaultyFileSystemCalls calls;
        // Failing at the rename means the new text has already gone to a temporary file, the last
        // moment at which a save can still go wrong before the target changes.
        calls.failing = FaultyFileSystemCalls::Step::rename;
        // The faulty calls stay in place until this object goes out of scope. It is declared after
        // the calls it refers to and so is destroyed before them; the next save then runs with the
        // usual calls.
        const ScopedFileSystemCalls installed(calls);
        EXPECT_FALSE(TKQPresetFileIO::replaceFile(file, "second"));
    }
    for (const char* name : leftovers)
        EXPECT_EQ(readBytes(folder / name), "half a save") << name;

    ASSERT_TRUE(TKQPresetFileIO::replaceFile(file, "third"));
    for (const char* name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    for (const char* name : others)
        EXPECT_EQ(readBytes(folder / name), "kept") << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / ".QvnUserPresets_temp77-F0lder.json" / "inside"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / ".QvnUserPresets_temp77-L1nk00.json"));
    EXPECT_EQ(readBytes(folder / "QvnUserPresets.json"), "third");
}

TEST_F(TemporaryFolder, ReplaceFileWritesNewAndExistingFilesAndLeavesNoTemporaries)
{
    const juce::File file = fileAt("presets.json");
    EXPECT_TRUE(TKQPresetFileIO::replaceFile(file, "first"));
    EXPECT_TRUE(TKQPresetFileIO::replaceFile(file, "second\r\ntext"));
    EXPECT_EQ(readBytes(folder / "presets.json"), "second\r\ntext");

    // The iterator also returns names that begin with a dot, so a temporary file left behind would
    // raise the count above one.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(TemporaryFolder, ReplaceFileReportsFailureAndKeepsTheOldFile)
{
    const juce::File file = fileAt("presets.json");
    ASSERT_TRUE(TKQPresetFileIO::replaceFile(file, "old"));

    // A full disk part way through the text.
    {
        FaultyFileSystemCalls calls;
        // The write begins but cannot finish, which is the case where writing straight into the
        // old file would already have damaged it.
        calls.roomLeft = 1;
        const ScopedFileSystemCalls installed(calls);
        EXPECT_FALSE(TKQPresetFileIO::replaceFile(file, "new"));
    }
    EXPECT_EQ(readBytes(folder / "presets.json"), "old");

    // A text the reader would refuse as too large is not written: the library would be lost.
    EXPECT_FALSE(TKQPresetFileIO::replaceFile(file, std::string(TKQPresetFileIO::maximumFileBytes + 1, ' ')));
    EXPECT_EQ(readBytes(folder / "presets.json"), "old");

    // The folder "missing" does not exist and is not created for the caller; the save just reports
    // failure.
    EXPECT_FALSE(TKQPresetFileIO::replaceFile(fileAt("missing/presets.json"), "new"));

    // A read-only folder, where permissions apply to this process (not to root).
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // If the folder can still be written to, the refusal below cannot be brought about, so the
    // test ends here with the earlier checks passed.
    if (::access(folder.c_str(), W_OK) == 0)
        return;
    // The old file's own permissions are unchanged; it is the folder that takes no new entry, and
    // replacing a file by renaming needs one.
    EXPECT_FALSE(TKQPresetFileIO::replaceFile(file, "new"));
    EXPECT_EQ(readBytes(folder / "presets.json"), "old");
}
