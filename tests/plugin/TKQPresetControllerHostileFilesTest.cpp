#include "base/DamagedFileCopies.h"
#include "base/FaultyFileSystemCalls.h"
#include "base/ForeignLinks.h"
#include "base/HostileEntries.h"
#include "base/LockEntries.h"
#include "base/SmallTmpfs.h"
#include "plugin/PresetTestFolders.h"
#include "plugin/PresetTestProcessor.h"

#include "plugin/TKQPresetController.h"
#include "plugin/TKQPresetFileIO.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// The user preset file as users have it: unreadable, damaged, huge, or holding entries of the
// wrong type. What the user stored is never lost: a file that cannot be read or parsed is left
// byte for byte and every write reports failure; an entry of the wrong type is passed over by the
// reader and kept, as it is, by every write.
namespace
{
namespace fs = std::filesystem;
using HostileEntries::Entry;
using HostileEntries::utf16;
using json = nlohmann::json;
using Values = TKQPresetController::PresetValues;

const char* const factoryText = R"({"TS3X": {"sections": [{"section": "Factory", "presets": [
    {"name": "Pass Thru", "uuid": "f-1", "values": {"0": 1, "1": 6, "2": 2, "3": 1, "4": 0}}]}]}})";
const Values someValues { 1, 2, 2, 1, 0 };

class PresetHostileFilesTest : public ::testing::Test
{
protected:
    void start()
    {
        processor = std::make_unique<PresetTestProcessor>();
        controller = std::make_unique<TKQPresetController>(*processor, processor->pluginState);
        controller->currentPresetUuidChanged.connect(&TKQPluginState::setLastPresetRecorded, &processor->pluginState);
        controller->bundleFolder = folders->bundle();
        controller->initialisePresetFiles();
    }

    // Fresh folders holding the factory file alone.
    void freshFolders()
    {
        folders = nullptr;
        folders = std::make_unique<PresetTestFolders>();
        folders->writeFactory(factoryText);
    }

    // Fresh folders with the factory file and this user file, read by a new controller.
    void startWithUserFile(const std::string& text)
    {
        freshFolders();
        folders->writeUser(text);
        start();
    }

    // Fresh folders, and the folder under which both the home and the shared folder lie.
    fs::path freshFoldersRoot()
    {
        freshFolders();
        return folders->userFolder().parent_path().parent_path().parent_path();
    }

    std::vector<std::string> listedNames() const
    {
        std::vector<std::string> names;
        for (const auto& preset : controller->presets)
            names.push_back(preset.name.toStdString());
        return names;
    }

    json userDocument() const { return json::parse(PresetTestFolders::read(folders->userFile())); }

    std::unique_ptr<PresetTestFolders> folders = std::make_unique<PresetTestFolders>();
    std::unique_ptr<PresetTestProcessor> processor;
    std::unique_ptr<TKQPresetController> controller;
};

// A user document of one "User" section around the given entries.
std::string userSectionWith(const std::string& entries)
{
    return R"({"TS3X": {"sections": [{"section": "User", "presets": [)" + entries + "]}]}}";
}

// A user's library of 20 presets, about 10 KB: more than a page, so a write cut at a page shows.
std::string twentyPresets()
{
    std::string entries;
    for (int i = 0; i < 20; ++i)
        entries += (i == 0 ? "" : ", ") + std::string(R"({"name": "Preset )") + std::to_string(i) + R"(", "note": ")"
                   + std::string(300, 'n') + R"(", "uuid": "u-)" + std::to_string(i)
                   + R"(", "values": {"0": 1.0, "1": 2.0, "2": 2.0, "3": 1.0, "4": 0.0}})";
    return userSectionWith(entries);
}

std::vector<std::string> namesOfTwenty()
{
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back("Preset " + std::to_string(i));
    names.push_back("Pass Thru");
    return names;
}

// The document without the entry of this uuid, and without a "User" section left empty by that.
json withoutEntry(json document, const std::string& uuid)
{
    json& sections = document["TS3X"]["sections"];
    for (auto section = sections.begin(); section != sections.end();)
    {
        json& presets = section->at("presets");
        for (auto entry = presets.begin(); entry != presets.end();)
            entry = entry->is_object() && entry->value("uuid", json()) == uuid ? presets.erase(entry) : entry + 1;
        section = presets.empty() && section->value("section", json()) == "User" ? sections.erase(section) : section + 1;
    }
    return document;
}
} // namespace

// Entries no write may touch, as they cannot be read whole: the writes fail (the form shows its error
// line) and the entry at the path is the same byte for byte afterwards. No copy is made beside them.
TEST_F(PresetHostileFilesTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    const auto bytes = [](std::string text) { return [text](const fs::path& file) { HostileEntries::writeFile(file, text); }; };
    const struct Row
    {
        const char* what;
        std::function<void(const fs::path&)> place;
        bool readableByRoot = true;
    } rows[] = {
        { "a folder", HostileEntries::makeFolder },
        { "a link loop: every open fails, as for a file of mode 000", HostileEntries::makeLinkLoop },
        { "a dangling link", HostileEntries::makeDanglingLink },
        { "a FIFO", HostileEntries::makeFifo },
        { "a file of mode 000",
          [](const fs::path& file) {
              HostileEntries::writeFile(file, userSectionWith(R"({"name": "Mine", "uuid": "u-1"})"));
              fs::permissions(file, fs::perms::none);
          },
          false },
        { "a file over the size limit", bytes(userSectionWith("") + std::string(TKQPresetFileIO::maximumFileBytes, ' ')) },
        { "UTF-16 big-endian without a byte-order mark, empty text before its first NUL",
          bytes(utf16(userSectionWith(R"({"name": "Mine", "uuid": "u-1"})"), true)) },
        { "UTF-16 little-endian", bytes("\xFF\xFE" + utf16(userSectionWith(R"({"name": "Mine", "uuid": "u-1"})"), false)) },
        { "a file of NULs", bytes(std::string(4096, '\0')) },
        { "presets after a NUL that ends the text",
          bytes(userSectionWith("") + std::string("\0", 1) + userSectionWith(R"({"name": "Mine", "uuid": "u-1"})")) },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        freshFolders();
        row.place(folders->userFile());
        if (!row.readableByRoot && ::access(folders->userFile().c_str(), R_OK) == 0)
            continue; // root reads it anyway: the link loop stands for this row
        const Entry before = HostileEntries::at(folders->userFile());

        start();
        EXPECT_EQ(listedNames(), std::vector<std::string> { "Pass Thru" });
        EXPECT_FALSE(controller->savePreset("New", "", "", "n-1", someValues));
        EXPECT_TRUE(controller->saveNewPreset("New", "", "", someValues).isEmpty());
        EXPECT_FALSE(controller->replacePreset("f-1", "Pass Thru", "", "", someValues));
        EXPECT_FALSE(controller->deletePreset(0));
        EXPECT_FALSE(controller->movePreset(0, 0));
        controller->reloadPresets();

        EXPECT_EQ(HostileEntries::at(folders->userFile()), before);
        EXPECT_EQ(listedNames(), std::vector<std::string> { "Pass Thru" });
        EXPECT_EQ(HostileEntries::at(damagedCopyOf(folders->userFile())), Entry {});
        EXPECT_EQ(controller->userFileNotice().kind, TKQPresetController::UserFileNotice::Kind::none);
    }
}

namespace
{
std::string fileOfMine() { return userSectionWith(R"({"name": "Mine", "uuid": "u-1"})"); }
} // namespace

// A damaged user file (one that is read whole but holds no preset document) lists none of its presets;
// the notice says so and why. Writers that change an entry write nothing and leave it byte for byte.
// The next save copies its bytes, with its mode, to "<file>.damaged" and starts a new file holding the
// preset saved, and the notice says where the bytes are until the browser has shown it.
TEST_F(PresetHostileFilesTest, ADamagedFileIsToldAndKeptAsideByTheNextSave)
{
    const std::string deepNote = R"({"note": )" + HostileEntries::nestedArrays(10'000) + "}";
    const struct Row
    {
        const char* what;
        std::string bytes;
        std::string problem;
    } rows[] = {
        { "a file cut by 40 bytes", fileOfMine().substr(0, fileOfMine().size() - 40), "it ends before its last value does (cut short?)" },
        { "a file cut off", fileOfMine().substr(0, 60), "it ends before its last value does (cut short?)" },
        { "trailing bytes", fileOfMine() + " trailing", "it is no JSON from byte 95 on" },
        { "10,000 levels of nesting in an unknown member",
          R"({"TS3X": {"sections": [{"section": "User", "presets": [{"name": "Mine", "uuid": "u-1", "extra": )"
              + HostileEntries::nestedArrays(10'000) + "}]}]}}",
          "it nests deeper than 64 levels" },
        { "10,000 levels of nesting in a legacy file, which the load would migrate", R"({"0093": )" + deepNote + "}",
          "it nests deeper than 64 levels" },
        { "two product members, the first holding presets",
          R"({"TS3X": {"sections": [{"section": "User", "presets": [{"name": "Mine", "uuid": "u-1"}]}]}, "TS3X": {"favorite": "f-1"}})",
          "it names the member \"TS3X\" twice in one object" },
        { "a member named twice in a preset", userSectionWith(R"({"name": "Mine", "uuid": "u-1", "values": {"1": 2}, "values": {"1": 3}})"),
          "it names the member \"values\" twice in one object" },
        { "a member named twice in another product's object", R"({"Other": {"a": 1, "a": 2}, )" + userSectionWith("").substr(1),
          "it names the member \"a\" twice in one object" },
        { "text, then NULs to the end", fileOfMine().substr(0, 50) + std::string(100, '\0'), "it ends before its last value does (cut short?)" },
    };
    using Kind = TKQPresetController::UserFileNotice::Kind;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        startWithUserFile(row.bytes);
        fs::permissions(folders->userFile(), fs::perms::owner_read | fs::perms::owner_write);
        const Entry before = HostileEntries::at(folders->userFile());
        const fs::path copy = damagedCopyOf(folders->userFile());

        EXPECT_EQ(listedNames(), std::vector<std::string> { "Pass Thru" });
        EXPECT_EQ(controller->userFileNotice().kind, Kind::damaged);
        EXPECT_EQ(controller->userFileNotice().problem, row.problem);
        EXPECT_FALSE(controller->deletePreset(0));
        EXPECT_FALSE(controller->movePreset(0, 0));
        EXPECT_FALSE(controller->editPreset("f-1", "Renamed", ""));
        controller->reloadPresets();
        EXPECT_EQ(HostileEntries::at(folders->userFile()), before);
        EXPECT_EQ(HostileEntries::at(copy), Entry {});
        EXPECT_EQ(controller->userFileNotice().kind, Kind::damaged);

        ASSERT_EQ(controller->savePreset("New", "", "", "n-1", someValues).kind, WriteOutcome::Kind::written);
        EXPECT_EQ(HostileEntries::at(copy), before);
        EXPECT_EQ(fs::status(copy).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(listedNames(), (std::vector<std::string> { "New", "Pass Thru" }));
        EXPECT_EQ(userDocument()["TS3X"]["sections"][0]["presets"].size(), 1u);
        EXPECT_EQ(controller->presets[controller->currentPresetIndex].uuid, "n-1");
        EXPECT_EQ(controller->userFileNotice().kind, Kind::keptAside);
        EXPECT_EQ(controller->userFileNotice().keptAs, copy);

        // Told until the browser has shown it; the next save keeps nothing more aside.
        controller->reloadPresets();
        EXPECT_EQ(controller->userFileNotice().kind, Kind::keptAside);
        controller->acknowledgeKeptAside();
        EXPECT_EQ(controller->userFileNotice().kind, Kind::none);
        ASSERT_TRUE(controller->savePreset("Other", "", "", "n-2", someValues));
        EXPECT_EQ(controller->userFileNotice().kind, Kind::none);
        EXPECT_EQ(HostileEntries::namesIn(folders->userFolder()),
                  (std::set<std::string> { "QvnUserPresets.json", "QvnUserPresets.json.damaged", "QvnUserPresets.json.lock" }));
    }
}

// The copy a save over a damaged file makes first, where its names are taken or its write fails, and
// the setups that saved before (no file, an intact file). Each row: what the save reports, what it says
// kept the bytes from going aside, and what is on disk after it, byte for byte.
TEST_F(PresetHostileFilesTest, ASaveOverADamagedFileKeepsItsBytesAsideOrWritesNothing)
{
    const std::string damaged = fileOfMine().substr(0, fileOfMine().size() - 40);
    const std::string otherVersion = "an earlier damaged version";
    const auto file = [this] { return folders->userFile(); };
    const auto copyAt = [&](int number) { return damagedCopyOf(file(), number); };
    const auto otherVersionAt = [&](std::vector<int> numbers) {
        return [&, numbers] {
            for (const int number : numbers)
                HostileEntries::writeFile(copyAt(number), otherVersion);
        };
    };
    struct Row
    {
        const char* what;
        std::optional<std::string> userFile; // nothing: no user file
        std::function<void()> place;         // entries at the copies' names
        FaultyFileSystemCalls::Fault fault;
        WriteOutcome::Kind outcome;
        std::string keepAsideProblem;
        int keptAt; // the copy that holds the damaged bytes after the save; -1: none
    };
    const auto noFault = FaultyFileSystemCalls::Fault { "none" };
    std::vector<Row> rows = {
        { "no user file yet", std::nullopt, [] {}, noFault, WriteOutcome::Kind::written, "", -1 },
        { "an intact user file", fileOfMine(), [] {}, noFault, WriteOutcome::Kind::written, "", -1 },
        { "a damaged file", damaged, [] {}, noFault, WriteOutcome::Kind::written, "", 0 },
        { "its copy there already, from a save whose write failed", damaged, [&] { HostileEntries::writeFile(copyAt(0), damaged); },
          noFault, WriteOutcome::Kind::written, "", 0 },
        { "an earlier version at .damaged", damaged, otherVersionAt({ 0 }), noFault, WriteOutcome::Kind::written, "", 1 },
        { "a folder at .damaged", damaged, [&] { HostileEntries::makeFolder(copyAt(0)); }, noFault, WriteOutcome::Kind::written, "", 1 },
        { "a FIFO at .damaged", damaged, [&] { HostileEntries::makeFifo(copyAt(0)); }, noFault, WriteOutcome::Kind::written, "", 1 },
        { "a dangling link at .damaged", damaged, [&] { HostileEntries::makeDanglingLink(copyAt(0)); }, noFault, WriteOutcome::Kind::written, "", 1 },
        { "earlier versions at four names", damaged, otherVersionAt({ 0, 1, 2, 3 }), noFault, WriteOutcome::Kind::written, "", 4 },
        { "earlier versions at every name", damaged, otherVersionAt({ 0, 1, 2, 3, 4 }), noFault, WriteOutcome::Kind::failed,
          "every name beside it for a copy (QvnUserPresets.json.damaged to QvnUserPresets.json.damaged.4) is taken", -1 },
        { "the copy made, the new file's write meeting a full disk", damaged, [] {},
          { "room for the copy only", FaultyFileSystemCalls::Step::none, 0, damaged.size() }, WriteOutcome::Kind::failed, "", 0 },
    };
    for (const auto& fault : FaultyFileSystemCalls::storeFaults())
    {
        const int error = fault.step == FaultyFileSystemCalls::Step::none ? ENOSPC : fault.error;
        rows.push_back({ fault.what, damaged, [] {}, fault, WriteOutcome::Kind::failed, std::strerror(error), -1 });
    }

    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        freshFolders();
        if (row.userFile)
            folders->writeUser(*row.userFile);
        start();
        row.place();
        std::vector<Entry> copiesBefore;
        for (int number = 0; number < keptDamagedCopies; ++number)
            copiesBefore.push_back(HostileEntries::at(copyAt(number)));
        const Entry before = HostileEntries::at(file());

        WriteOutcome outcome;
        {
            FaultyFileSystemCalls calls(row.fault);
            const ScopedFileSystemCalls installed(calls);
            outcome = controller->savePreset("New", "", "", "n-1", someValues);
        }
        EXPECT_EQ(outcome.kind, row.outcome);
        EXPECT_EQ(controller->userFileNotice().keepAsideProblem, row.keepAsideProblem);
        if (row.outcome == WriteOutcome::Kind::written)
        {
            const std::vector<std::string> listed = row.userFile == fileOfMine() ? std::vector<std::string> { "Mine", "New", "Pass Thru" }
                                                                                 : std::vector<std::string> { "New", "Pass Thru" };
            EXPECT_EQ(listedNames(), listed);
        }
        else
        {
            EXPECT_EQ(HostileEntries::at(file()), before);
            EXPECT_EQ(listedNames(), std::vector<std::string> { "Pass Thru" });
        }
        for (int number = 0; number < keptDamagedCopies; ++number)
        {
            SCOPED_TRACE(number);
            const Entry expected = number == row.keptAt ? Entry { Entry::Kind::file, damaged } : copiesBefore[static_cast<size_t>(number)];
            EXPECT_EQ(HostileEntries::at(copyAt(number)), expected);
        }
        // No temporary of the copy or of the file is left beside them.
        for (const auto& entry : fs::directory_iterator(folders->userFolder()))
            EXPECT_EQ(entry.path().filename().string().find("_temp"), std::string::npos) << entry.path();
    }
}

// Entries of the wrong type are passed over, the presets around them listed, and a save puts the
// new preset where it is shown while every entry of the file stays in it as it was.
TEST_F(PresetHostileFilesTest, EntriesOfTheWrongTypeAreSkippedAndKeptBySaves)
{
    const struct Row
    {
        const char* what;
        std::string file;
        std::vector<std::string> listed; // user presets, before the save
    } rows[] = {
        { "a name that is a number", userSectionWith(R"({"name": "A", "uuid": "a"}, {"name": 7, "uuid": "b"}, {"name": "C", "uuid": "c"})"), { "A", "C" } },
        { "a note that is a number", userSectionWith(R"({"name": "A", "uuid": "a", "note": 1}, {"name": "C", "uuid": "c"})"), { "C" } },
        { "a uuid that is null", userSectionWith(R"({"name": "A", "uuid": null}, {"name": "C", "uuid": "c"})"), { "C" } },
        { "an entry that is a string", userSectionWith(R"("A", {"name": "C", "uuid": "c"})"), { "C" } },
        { "channels that are no pairs", userSectionWith(R"({"name": "A", "channels": [["2", 2]]}, {"name": "C", "uuid": "c"})"), { "C" } },
        { "a favourite that is a number", R"({"TS3X": {"favorite": 5, "sections": [{"section": "User", "presets": [{"name": "C", "uuid": "c"}]}]}})", { "C" } },
        { "a skipped entry of the saved name", userSectionWith(R"({"name": "New", "note": [], "uuid": "old"}, {"name": "C", "uuid": "c"})"), { "C" } },
        { "a section with a numbered title before the user's",
          R"({"TS3X": {"sections": [{"section": 2, "presets": [{"name": "B", "uuid": "b"}]}, {"section": "User", "presets": [{"name": "C", "uuid": "c"}]}]}})", { "C" } },
        { "only a section without a title", R"({"TS3X": {"sections": [{"presets": [{"name": "B", "uuid": "b"}]}]}})", {} },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        startWithUserFile(row.file);
        std::vector<std::string> expected = row.listed;
        expected.push_back("Pass Thru");
        EXPECT_EQ(listedNames(), expected);

        ASSERT_TRUE(controller->savePreset("New", "", "", "n-1", someValues));
        expected.insert(expected.end() - 1, "New");
        EXPECT_EQ(listedNames(), expected);
        EXPECT_EQ(controller->presets[controller->currentPresetIndex].uuid, "n-1");
        EXPECT_EQ(withoutEntry(userDocument(), "n-1"), json::parse(row.file));
    }
}

// Two presets sharing a uuid (a file copied together by hand, say) are changed one at a time:
// each operation changes the entry of the preset it was given and no other.
TEST_F(PresetHostileFilesTest, PresetsSharingAUuidAreChangedOneAtATime)
{
    const std::string file = userSectionWith(R"({"name": "One", "uuid": "d", "values": {"1": 1}},
                                               {"name": "Two", "uuid": "d", "values": {"1": 2}},
                                               {"name": "Other", "uuid": "e"})");
    const auto namesOnDisk = [this] {
        std::vector<std::string> names;
        const json document = userDocument();
        for (const json& entry : document["TS3X"]["sections"][0]["presets"])
            names.push_back(entry["name"].get<std::string>());
        return names;
    };
    const struct Row
    {
        const char* what;
        std::function<WriteOutcome(TKQPresetController&)> operation;
        std::vector<std::string> onDisk;
    } rows[] = {
        { "deleting the second", [](TKQPresetController& c) { return c.deletePreset(1); }, { "One", "Other" } },
        { "deleting the first", [](TKQPresetController& c) { return c.deletePreset(0); }, { "Two", "Other" } },
        { "moving the second to the top", [](TKQPresetController& c) { return c.movePreset(1, 0); }, { "Two", "One", "Other" } },
        { "moving the first to the end", [](TKQPresetController& c) { return c.movePreset(0, 2); }, { "Two", "Other", "One" } },
        { "replacing by the uuid", [](TKQPresetController& c) { return c.replacePreset("d", "Replaced", "", "", someValues); }, { "Replaced", "Two", "Other" } },
        { "renaming by the uuid", [](TKQPresetController& c) { return c.editPreset("d", "Renamed", "note"); }, { "Renamed", "Two", "Other" } },
        { "updating by the uuid", [](TKQPresetController& c) { return c.updatePreset("d", "https://x", someValues); }, { "One", "Two", "Other" } },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        startWithUserFile(file);
        ASSERT_EQ(listedNames(), (std::vector<std::string> { "One", "Two", "Other", "Pass Thru" }));

        EXPECT_TRUE(row.operation(*controller));
        EXPECT_EQ(namesOnDisk(), row.onDisk);
        // The other entry of the uuid is as it was.
        const json document = userDocument();
        for (const json& entry : document["TS3X"]["sections"][0]["presets"])
        {
            if (entry["name"] == "Two")
            {
                EXPECT_EQ(entry, json::parse(R"({"name": "Two", "uuid": "d", "values": {"1": 2}})"));
            }
        }
    }
}

// A number beyond a double is no damage: it spoils only the value it stands for, and every save
// writes it back as the text it was.
TEST_F(PresetHostileFilesTest, ANumberBeyondADoubleIsKeptAsItsTextAndSpoilsOnlyItsValue)
{
    const struct Row
    {
        const char* what;
        std::string file;
        const char* keptText; // as it stands in the written form
        bool bitDepthStored;  // whether "Mine" has a stored value for parameter 1
    } rows[] = {
        { "under another program's root member",
          R"({"Other": {"gain": 1e400}, )" + userSectionWith(R"({"name": "Mine", "uuid": "u-1", "values": {"1": 6}})").substr(1),
          "\"gain\": 1e400", true },
        { "as a stored value", userSectionWith(R"({"name": "Mine", "uuid": "u-1", "values": {"1": -2.5E+999, "2": 3}})"),
          "\"1\": -2.5E+999", false },
        { "in an unknown member of a preset", userSectionWith(R"({"name": "Mine", "uuid": "u-1", "extra": [1e999], "values": {"1": 6}})"),
          "1e999", true },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        startWithUserFile(row.file);
        ASSERT_EQ(listedNames(), (std::vector<std::string> { "Mine", "Pass Thru" }));
        EXPECT_EQ(controller->presets[0].values[1].isValid(), row.bitDepthStored);

        ASSERT_TRUE(controller->savePreset("New", "", "", "n-1", someValues));
        EXPECT_EQ(listedNames(), (std::vector<std::string> { "Mine", "New", "Pass Thru" }));
        const std::string after = PresetTestFolders::read(folders->userFile());
        EXPECT_NE(after.find(row.keptText), std::string::npos) << after;
        // Everything else of the file is as it was beside the new entry.
        const auto parsedAfter = TKQPresetFileIO::parse(after);
        EXPECT_EQ(TKQPresetFileIO::writtenForm(withoutEntry(parsedAfter, "n-1")),
                  TKQPresetFileIO::writtenForm(TKQPresetFileIO::parse(row.file)));
    }
}

// A name or note pasted with bytes that are no UTF-8 is saved, each bad sequence as U+FFFD.
TEST_F(PresetHostileFilesTest, ANameThatIsNoUtf8IsSavedWithReplacementCharacters)
{
    folders->writeFactory(factoryText);
    start();
    const juce::String name = juce::String::fromUTF8("Caf\xE9 \xC3(Bus)");
    const juce::String note = juce::String::fromUTF8("Lo\xFF-Fi \xE2\x98\x95");
    ASSERT_EQ(name.toStdString(), "Caf\xE9 \xC3(Bus)") << "the name holds the bytes as pasted";

    const juce::String uuid = controller->saveNewPreset(name, note, "", someValues);
    ASSERT_FALSE(uuid.isEmpty());
    const json entry = userDocument()["TS3X"]["sections"][0]["presets"][0];
    EXPECT_EQ(entry["name"], "Caf\xEF\xBF\xBD \xEF\xBF\xBD(Bus)");
    EXPECT_EQ(entry["note"], "Lo\xEF\xBF\xBD-Fi \xE2\x98\x95");
    EXPECT_EQ(controller->presets[controller->currentPresetIndex].uuid, uuid);
    EXPECT_EQ(controller->presets[controller->currentPresetIndex].name.toStdString(), "Caf\xEF\xBF\xBD \xEF\xBF\xBD(Bus)");

    EXPECT_TRUE(controller->editPreset(uuid, juce::String::fromUTF8("Renamed \x80"), ""));
    EXPECT_EQ(userDocument()["TS3X"]["sections"][0]["presets"][0]["name"], "Renamed \xEF\xBF\xBD");
}

// Presets sharing a uuid or without one, addressed by their place in the list, are each changed as
// their own entry; the preset made current stays current over a reload rather than giving way to the
// first preset of its uuid (or to the default, for a preset without one).
TEST_F(PresetHostileFilesTest, EachPresetIsChangedAsItsOwnEntryByItsPlace)
{
    const std::string file = userSectionWith(R"({"name": "One", "uuid": "d", "url": "old", "values": {"1": 1}},
                                               {"name": "Two", "uuid": "d", "url": "old", "values": {"1": 2}},
                                               {"name": "Loose", "url": "old", "values": {"1": 3}},
                                               {"name": "Loose Two", "url": "old", "values": {"1": 4}})");
    const auto onDisk = [this] {
        std::vector<std::string> entries;
        const json document = userDocument();
        for (const json& entry : document["TS3X"]["sections"][0]["presets"])
            entries.push_back(entry["name"].get<std::string>() + (entry["url"] == "old" ? "" : " @" + entry["url"].get<std::string>()));
        return entries;
    };
    const struct Row
    {
        const char* what;
        std::function<WriteOutcome(TKQPresetController&)> operation;
        std::vector<std::string> onDisk;
    } rows[] = {
        { "deleting the second of the uuid", [](TKQPresetController& c) { return c.deletePreset(1); }, { "One", "Loose", "Loose Two" } },
        { "deleting the first without one", [](TKQPresetController& c) { return c.deletePreset(2); }, { "One", "Two", "Loose Two" } },
        { "deleting the second without one", [](TKQPresetController& c) { return c.deletePreset(3); }, { "One", "Two", "Loose" } },
        { "renaming the second of the uuid", [](TKQPresetController& c) { return c.editPresetAt(1, "Renamed", ""); }, { "One", "Renamed", "Loose", "Loose Two" } },
        { "renaming the second without one", [](TKQPresetController& c) { return c.editPresetAt(3, "Renamed", ""); }, { "One", "Two", "Loose", "Renamed" } },
        { "updating the second of the uuid", [](TKQPresetController& c) { return c.updatePresetAt(1, "new", someValues); }, { "One", "Two @new", "Loose", "Loose Two" } },
        { "updating the second without one", [](TKQPresetController& c) { return c.updatePresetAt(3, "new", someValues); }, { "One", "Two", "Loose", "Loose Two @new" } },
        { "replacing the first without one", [](TKQPresetController& c) { return c.replacePresetAt(2, "Replaced", "", "new", someValues); }, { "One", "Two", "Replaced @new", "Loose Two" } },
        { "moving the second without one to the top", [](TKQPresetController& c) { return c.movePreset(3, 0); }, { "Loose Two", "One", "Two", "Loose" } },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        startWithUserFile(file);
        ASSERT_EQ(listedNames(), (std::vector<std::string> { "One", "Two", "Loose", "Loose Two", "Pass Thru" }));
        EXPECT_TRUE(row.operation(*controller));
        EXPECT_EQ(onDisk(), row.onDisk);
    }

    // The written preset is the one loaded; it stays current over the next reload.
    folders->writeUser(file);
    controller->reloadPresets();
    for (const uint32_t index : { 1u, 3u })
    {
        SCOPED_TRACE(index);
        ASSERT_TRUE(controller->updatePresetAt(index, "again", someValues));
        EXPECT_EQ(controller->currentPresetIndex, index);
        controller->reloadPresets();
        EXPECT_TRUE(controller->hasCurrentPreset);
        EXPECT_EQ(controller->currentPresetIndex, index);
        EXPECT_EQ(controller->findRecordedPreset().value(), index);
        EXPECT_EQ(controller->getLastPresetName(), controller->presets[index].name);
    }
}

// A write that fails at any step (a full disk, a failing device) is reported by every writer as a
// failure, not a busy file, and the library stays on disk byte for byte and listed.
TEST_F(PresetHostileFilesTest, AWriteThatFailsAtAnyStepKeepsTheLibrary)
{
    for (const auto& fault : FaultyFileSystemCalls::storeFaults())
    {
        SCOPED_TRACE(fault.what);
        startWithUserFile(twentyPresets());
        const Entry before = HostileEntries::at(folders->userFile());

        FaultyFileSystemCalls calls(fault);
        {
            const ScopedFileSystemCalls installed(calls);
            EXPECT_TRUE(controller->saveNewPreset("New", "", "", someValues).isEmpty());
            for (const WriteOutcome& outcome :
                 { controller->savePreset("New", "", "", "n-1", someValues), controller->replacePreset("u-3", "Replaced", "", "", someValues),
                   controller->editPreset("u-4", "Renamed", ""), controller->deletePreset(5), controller->movePreset(0, 3),
                   controller->setFavorite(6) })
                EXPECT_EQ(outcome.kind, WriteOutcome::Kind::failed);
        }
        EXPECT_EQ(HostileEntries::at(folders->userFile()), before);
        controller->reloadPresets();
        EXPECT_EQ(listedNames(), namesOfTwenty());
        for (const auto& entry : fs::directory_iterator(folders->userFolder()))
            EXPECT_TRUE(entry.path().filename() == "QvnUserPresets.json" || entry.path().filename() == "QvnUserPresets.json.lock")
                << entry.path();
    }
}

// Where no lock can be had (flock refused by a network home without a lock daemon or a FUSE folder,
// a lock entry that cannot be opened at all) a save writes unlocked, as before the lock existed; a
// lock entry that cannot be opened for writing is locked read-only. Each row: the save is reported
// and the file holds, byte for byte, what a save with the lock writes; the lock entry (and what a
// link there leads to) stays as it was.
TEST_F(PresetHostileFilesTest, WhereNoLockCanBeHadASaveIsWrittenUnlocked)
{
    startWithUserFile(twentyPresets());
    ASSERT_TRUE(controller->savePreset("New", "", "", "n-1", someValues));
    const Entry saved = HostileEntries::at(folders->userFile());

    for (const auto& row : LockEntries::writingRows())
    {
        SCOPED_TRACE(row.what);
        startWithUserFile(twentyPresets());
        const fs::path lockFile = FileUpdateLock::lockFileOf(folders->userFile());
        row.place(lockFile);
        const Entry lockBefore = HostileEntries::at(lockFile);
        const Entry linkedBefore = HostileEntries::at(LockEntries::linkedFileBeside(lockFile));

        FaultyFileSystemCalls calls(row.fault);
        {
            const ScopedFileSystemCalls installed(calls);
            EXPECT_EQ(controller->savePreset("New", "", "", "n-1", someValues).kind, WriteOutcome::Kind::written);
        }
        EXPECT_EQ(HostileEntries::at(folders->userFile()), saved);
        EXPECT_EQ(listedNames().size(), namesOfTwenty().size() + 1);
        if (lockBefore.kind != Entry::Kind::missing)
        {
            EXPECT_EQ(HostileEntries::at(lockFile), lockBefore);
        }
        EXPECT_EQ(HostileEntries::at(LockEntries::linkedFileBeside(lockFile)), linkedBefore);
    }
}

// A link of another user on the way to the user file (a shared file or folder the user linked into,
// swapped by another user of that folder): every writer writes nothing and reports why, not as a busy
// file, and every entry under the home and in the shared folder stays byte for byte.
TEST_F(PresetHostileFilesTest, AFileBehindAnotherUsersLinkIsNeverWritten)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    for (const ForeignLinks::Row& row : ForeignLinks::rows())
    {
        SCOPED_TRACE(row.what);
        const fs::path root = freshFoldersRoot();
        const ForeignLinks::Setup setup(root / "shared");
        row.place(folders->userFile(), setup);
        const auto before = ForeignLinks::treeOf(root);

        start();
        EXPECT_TRUE(controller->saveNewPreset("New", "", "", someValues).isEmpty());
        EXPECT_EQ(controller->savePreset("New", "", "", "n-1", someValues).kind, WriteOutcome::Kind::foreignLink);
        EXPECT_EQ(controller->replacePreset("f-1", "Pass Thru", "", "", someValues).kind, WriteOutcome::Kind::foreignLink);
        EXPECT_FALSE(controller->deletePreset(0));
        controller->reloadPresets();
        EXPECT_EQ(listedNames(), std::vector<std::string> { "Pass Thru" });
        EXPECT_EQ(ForeignLinks::treeOf(root), before);
    }
}

// The shared file another user's link to a JSON file of the user's: the start lists nothing from it and
// a save writes nothing; once the other user puts a damaged file there, a save keeps its bytes beside the
// user's own name for the file and starts a new one, as over any damaged file. Nothing of the credentials
// reaches any file.
TEST_F(PresetHostileFilesTest, NothingReadThroughAnotherUsersLinkReachesAWrite)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    for (const ForeignLinks::Row& row : ForeignLinks::rows())
    {
        if (!row.then)
            continue;
        SCOPED_TRACE(row.what);
        const fs::path root = freshFoldersRoot();
        const ForeignLinks::Setup setup(root / "shared");
        row.place(folders->userFile(), setup);

        start();
        EXPECT_EQ(listedNames(), std::vector<std::string> { "Pass Thru" });
        EXPECT_EQ(controller->savePreset("New", "", "", "n-1", someValues).kind, WriteOutcome::Kind::foreignLink);
        row.then(setup);
        const Entry damaged = HostileEntries::at(setup.studio / "shared.settings");
        EXPECT_EQ(controller->savePreset("New", "", "", "n-1", someValues).kind, WriteOutcome::Kind::written);
        EXPECT_EQ(HostileEntries::at(damagedCopyOf(folders->userFile())), damaged);
        EXPECT_EQ(listedNames(), (std::vector<std::string> { "New", "Pass Thru" }));
        EXPECT_EQ(ForeignLinks::filesHolding(root, ForeignLinks::secret), std::vector<fs::path> { setup.credentials });
    }
}

// A folder on the way exchanged for another user's link to .ssh between the save's walk and its write
// (through the seam): the lock, the read and the write stay in the folder the walk opened.
TEST_F(PresetHostileFilesTest, AFolderExchangedAfterTheWalkChangesNothingWritten)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    for (const ForeignLinks::Swap& swap : ForeignLinks::swaps())
    {
        SCOPED_TRACE(swap.what);
        const fs::path root = freshFoldersRoot();
        const ForeignLinks::Setup setup(root / "shared");
        swap.place(folders->userFile(), setup);
        HostileEntries::writeFile(folders->userFile(), userSectionWith(R"({"name": "Kept", "uuid": "u-1", "values": {"0": 1}})"));
        start();
        const auto privateBefore = ForeignLinks::privateFilesOf(setup);

        FaultyFileSystemCalls calls;
        calls.afterWalk = [&] { swap.afterWalk(setup); };
        {
            const ScopedFileSystemCalls installed(calls);
            EXPECT_EQ(controller->savePreset("New", "", "", "n-1", someValues).kind, WriteOutcome::Kind::written);
        }
        EXPECT_EQ(ForeignLinks::privateFilesOf(setup), privateBefore);
        const fs::path written = swap.landsIn(setup) / "QvnUserPresets.json";
        const json document = json::parse(HostileEntries::at(written).content);
        EXPECT_EQ(document["TS3X"]["sections"][0]["presets"].size(), 2u);
        EXPECT_EQ(HostileEntries::at(written.string() + ".lock").kind, Entry::Kind::file);
    }
}

// A user file that a dotfiles manager linked before it exists: the first save creates it where the
// link leads and the link stays; the lock lies beside it there.
TEST_F(PresetHostileFilesTest, ALinkToAUserFileNotMadeYetGetsItByTheFirstSave)
{
    folders->writeFactory(factoryText);
    const fs::path target = folders->userFolder().parent_path().parent_path() / "dotfiles" / "presets.json";
    fs::create_directories(target.parent_path());
    fs::create_directories(folders->userFolder());
    fs::create_symlink("../../dotfiles/presets.json", folders->userFile());
    start();

    ASSERT_FALSE(controller->saveNewPreset("New", "", "", someValues).isEmpty());
    EXPECT_EQ(listedNames(), (std::vector<std::string> { "New", "Pass Thru" }));
    EXPECT_EQ(HostileEntries::at(folders->userFile()), (Entry { Entry::Kind::link, "../../dotfiles/presets.json" }));
    EXPECT_EQ(json::parse(PresetTestFolders::read(target))["TS3X"]["sections"][0]["presets"][0]["name"], "New");
    EXPECT_EQ(HostileEntries::namesIn(target.parent_path()), (std::set<std::string> { "presets.json", "presets.json.lock" }));
    EXPECT_EQ(HostileEntries::namesIn(folders->userFolder()), std::set<std::string> { "QvnUserPresets.json" });
}

// Another instance that holds the file's lock and never lets go (hung, stopped, a slow network
// folder): every writer gives up after about a second, reports the file busy rather than failed, and
// the file stays byte for byte. The load's legacy migration does not wait at all: the presets are
// listed from the migrated form and the rewrite is left for a later reload. Once the holder lets go,
// both go through.
TEST_F(PresetHostileFilesTest, AHolderThatNeverLetsGoMakesWritesReportTheFileBusyWithinTheirBound)
{
    const auto secondsOf = [](const std::function<void()>& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Generous bounds for a loaded machine, still under the old 5 s wait for each; a write waits
    // about a second, a load not at all.
    constexpr double writeBound = 3.5;
    constexpr double loadBound = 3.0;

    startWithUserFile(twentyPresets());
    const Entry before = HostileEntries::at(folders->userFile());
    auto holder = std::make_unique<LockEntries::OtherHolder>(FileUpdateLock::lockFileOf(folders->userFile()));
    ASSERT_TRUE(holder->locked);
    const std::pair<const char*, std::function<WriteOutcome()>> writers[] = {
        { "save", [&] { return controller->savePreset("New", "", "", TKQPresetController::newPresetUuid(), someValues); } },
        { "replace", [&] { return controller->replacePreset("u-3", "Replaced", "", "", someValues); } },
        { "edit", [&] { return controller->editPreset("u-4", "Renamed", ""); } },
        { "delete", [&] { return controller->deletePreset(5); } },
        { "move", [&] { return controller->movePreset(0, 3); } },
        { "make default", [&] { return controller->setFavorite(6); } },
    };
    for (const auto& [what, write] : writers)
    {
        SCOPED_TRACE(what);
        WriteOutcome outcome;
        const double seconds = secondsOf([&] { outcome = write(); });
        EXPECT_EQ(outcome.kind, WriteOutcome::Kind::busy);
        EXPECT_LT(seconds, writeBound);
        EXPECT_EQ(HostileEntries::at(folders->userFile()), before);
    }
    controller->reloadPresets();
    EXPECT_EQ(listedNames(), namesOfTwenty());

    // A legacy file loaded while the holder keeps the lock.
    std::string legacy = twentyPresets();
    legacy.replace(legacy.find("TS3X"), 4, "0093");
    folders->writeUser(legacy);
    EXPECT_LT(secondsOf([&] { controller->reloadPresets(); }), loadBound);
    EXPECT_EQ(listedNames(), namesOfTwenty());
    EXPECT_EQ(HostileEntries::at(folders->userFile()), (Entry { Entry::Kind::file, legacy }));

    holder = nullptr;
    controller->reloadPresets();
    EXPECT_EQ(userDocument()["TS3X"], userDocument()["0093"]);
    EXPECT_EQ(controller->savePreset("New", "", "", TKQPresetController::newPresetUuid(), someValues).kind, WriteOutcome::Kind::written);
    EXPECT_EQ(listedNames().size(), namesOfTwenty().size() + 1);
}

// A save whose text the reader would refuse as too large is refused: written, it would make the
// whole library unreadable.
TEST_F(PresetHostileFilesTest, ASaveThatWouldMakeTheFileTooLargeToReadIsRefused)
{
    folders->writeFactory(factoryText);
    const std::string small = TKQPresetFileIO::writtenForm(json::parse(userSectionWith(R"({"name": "Big", "note": "", "uuid": "b"})")));
    const size_t noteBytes = TKQPresetFileIO::maximumFileBytes - small.size() - 16;
    folders->writeUser(userSectionWith(R"({"name": "Big", "note": ")" + std::string(noteBytes, 'n') + R"(", "uuid": "b"})"));
    start();
    ASSERT_EQ(listedNames(), (std::vector<std::string> { "Big", "Pass Thru" }));
    const Entry before = HostileEntries::at(folders->userFile());

    EXPECT_FALSE(controller->savePreset("New", "", "", "n-1", someValues));
    EXPECT_EQ(HostileEntries::at(folders->userFile()), before);
    EXPECT_EQ(listedNames(), (std::vector<std::string> { "Big", "Pass Thru" }));
}

// A real full disk (a small tmpfs with one page free) under the user's preset folder: the save and
// the legacy migration at load fail, the file stays whole and its presets listed; with room again
// the save succeeds.
TEST_F(PresetHostileFilesTest, OnAFullDiskTheLibraryStaysWhole)
{
    const SmallTmpfs disk(64);
    if (!disk.isAvailable())
        GTEST_SKIP() << disk.whyUnavailable();
    for (const bool legacy : { false, true })
    {
        SCOPED_TRACE(legacy ? "the legacy migration" : "a save");
        freshFolders();
        fs::create_directories(folders->userFolder().parent_path());
        fs::remove_all(disk.folder() / "presets");
        fs::create_directories(disk.folder() / "presets");
        fs::create_symlink(disk.folder() / "presets", folders->userFolder());
        std::string text = twentyPresets();
        if (legacy)
            text.replace(text.find("TS3X"), 4, "0093");
        folders->writeUser(text);
        ASSERT_TRUE(disk.fillLeaving(4096));

        start();
        EXPECT_EQ(listedNames(), namesOfTwenty());
        EXPECT_TRUE(controller->saveNewPreset("New", "", "", someValues).isEmpty());
        EXPECT_EQ(HostileEntries::at(folders->userFile()), (Entry { Entry::Kind::file, text }));
        EXPECT_EQ(listedNames(), namesOfTwenty());

        fs::remove(disk.folder() / "filler");
        EXPECT_FALSE(controller->saveNewPreset("New", "", "", someValues).isEmpty());
        EXPECT_EQ(listedNames().size(), namesOfTwenty().size() + 1);
        EXPECT_EQ(userDocument()["TS3X"]["sections"][0]["presets"].size(), 21u);
    }
}

// A user file kept by a dotfile manager (a link) stays a link, its target gets the save, and a
// private file stays private.
TEST_F(PresetHostileFilesTest, ALinkedOrPrivateUserFileKeepsItsKindAndMode)
{
    const struct Row
    {
        const char* what;
        bool linked;
        fs::perms mode;
    } rows[] = {
        { "a link into a dotfiles folder", true, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read },
        { "a file of mode 0600", false, fs::perms::owner_read | fs::perms::owner_write },
        { "a linked file of mode 0600", true, fs::perms::owner_read | fs::perms::owner_write },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        freshFolders();
        const fs::path stored = row.linked ? folders->userFolder().parent_path().parent_path() / "dotfiles" / "presets.json" : folders->userFile();
        HostileEntries::writeFile(stored, twentyPresets());
        fs::permissions(stored, row.mode);
        if (row.linked)
        {
            fs::create_directories(folders->userFolder());
            fs::create_symlink("../../dotfiles/presets.json", folders->userFile());
        }
        start();

        ASSERT_TRUE(controller->savePreset("New", "", "", "n-1", someValues));
        if (row.linked)
        {
            EXPECT_EQ(HostileEntries::at(folders->userFile()), (Entry { Entry::Kind::link, "../../dotfiles/presets.json" }));
        }
        EXPECT_EQ(fs::status(stored).permissions(), row.mode);
        EXPECT_EQ(json::parse(HostileEntries::at(stored).content)["TS3X"]["sections"][0]["presets"].size(), 21u);
        // The lock lies beside the file replaced, so that every name of it takes turns.
        EXPECT_EQ(HostileEntries::at(stored.string() + ".lock").kind, Entry::Kind::file);
        if (row.linked)
        {
            EXPECT_EQ(HostileEntries::namesIn(folders->userFolder()), std::set<std::string> { "QvnUserPresets.json" });
        }
    }
}
