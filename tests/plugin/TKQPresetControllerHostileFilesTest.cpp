#include "base/HostileEntries.h"
#include "plugin/PresetTestFolders.h"
#include "plugin/PresetTestProcessor.h"

#include "plugin/TKQPresetController.h"
#include "plugin/TKQPresetFileIO.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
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

// Files no write may touch: the writes fail (the form shows its error line) and the entry at the
// path is the same byte for byte afterwards.
TEST_F(PresetHostileFilesTest, AFileThatCannotBeReadOrParsedIsNeverWrittenOver)
{
    const auto bytes = [](std::string text) { return [text](const fs::path& file) { HostileEntries::writeFile(file, text); }; };
    const std::string deepNote = R"({"note": )" + HostileEntries::nestedArrays(10'000) + "}";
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
        { "10,000 levels of nesting in an unknown member",
          bytes(R"({"TS3X": {"sections": [{"section": "User", "presets": [{"name": "Mine", "uuid": "u-1", "extra": )"
                + HostileEntries::nestedArrays(10'000) + "}]}]}}") },
        { "10,000 levels of nesting in a legacy file, which the load would migrate", bytes(R"({"0093": )" + deepNote + "}") },
        { "a number beyond a double", bytes(userSectionWith(R"({"name": "Mine", "uuid": "u-1", "values": {"1": 1e400}})")) },
        { "a file cut off", bytes(userSectionWith(R"({"name": "Mine", "uuid": "u-1"})").substr(0, 60)) },
        { "trailing bytes", bytes(userSectionWith(R"({"name": "Mine", "uuid": "u-1"})") + " trailing") },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        folders = nullptr;
        folders = std::make_unique<PresetTestFolders>();
        folders->writeFactory(factoryText);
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
        folders = nullptr;
        folders = std::make_unique<PresetTestFolders>();
        folders->writeFactory(factoryText);
        folders->writeUser(row.file);

        start();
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
        std::function<bool(TKQPresetController&)> operation;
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
        folders = nullptr;
        folders = std::make_unique<PresetTestFolders>();
        folders->writeFactory(factoryText);
        folders->writeUser(file);
        start();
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
