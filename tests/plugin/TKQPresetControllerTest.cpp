/*
 * Exercises the preset controller end to end against real preset files in temporary folders and a
 * small test processor. Each test writes a factory file, a user file, both or neither, then
 * start() builds the processor, the controller and the signal recorder and triggers the first
 * read. The tests then call the controller and compare four things: its lists and indices, the
 * processor's plain parameter values, the bytes of the user file, and the ordered list of signals.
 * That list is drained by take(), so a test empties it first when only the events of its next step
 * matter. Files must be in place before start(), or be followed by reloadPresets(), to be seen.
 */
#include "PresetSignalRecorder.h"
#include "plugin/PresetTestFolders.h"
#include "plugin/PresetTestProcessor.h"

#include "plugin/TKQPresetController.h"
#include "plugin/TKQPresetFileIO.h"
#include "product/ProductDefinition.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using json = nlohmann::json;
using Values = TKQPresetController::PresetValues;

// Values are stored as plain numbers keyed by parameter index. "f-4" carries a channel filter, so
// the stereo tests list three factory presets and only the mono test lists four. The favourite is
// also the first preset, so it is the default in the tests that leave both files' favourites
// alone.
const char* const factoryText = R"({"TS3X": {"favorite": "f-1", "sections": [
    {"section": "Mastering", "presets": [
        {"name": "Pass Thru", "uuid": "f-1", "values": {"0": 1, "1": 6, "2": 2, "3": 1, "4": 0}},
        {"name": "16 Bit", "note": "CD", "uuid": "f-2", "values": {"0": 1, "1": 2, "2": 2, "3": 1, "4": 0}}]},
    {"section": "Lo-Fi", "presets": [
        {"name": "8 Bit", "uuid": "f-3", "values": {"0": 1, "1": 0, "2": 0, "3": 0, "4": 1}},
        {"name": "Mono 12", "uuid": "f-4", "channels": [[1, 1]], "values": {"1": 1}}]}]}})";

// Two entries share the name "Mine", which lets the tests tell a search by name from a search by
// uuid. "Partial" leaves out parameters 0, 2 and 3 and holds an out-of-range 7.2. The "other"
// object is there to show that a save keeps keys outside the product's own.
const char* const userText = R"({"TS3X": {"sections": [
    {"section": "User", "presets": [
        {"name": "Mine", "uuid": "u-1", "values": {"0": 1, "1": 4, "2": 3, "3": 1, "4": 2}},
        {"name": "Partial", "uuid": "u-2", "values": {"1": 3, "4": 7.2}},
        {"name": "Mine", "uuid": "u-3", "values": {"0": 1, "1": 1, "2": 1, "3": 1, "4": 1}}]}]},
    "other": {"kept": true}})";

// Parameter changes in the same record as the controller's signals.
class ParameterRecorder : public juce::AudioProcessorListener
{
public:
    // Holds a reference to the signal recorder's own vector, not a copy, so parameter changes and
    // signals share one order. That recorder must therefore outlive this object.
    explicit ParameterRecorder(std::vector<std::string>& eventsToUse) : events(eventsToUse) {}
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        events.push_back("parameter " + std::to_string(index));
    }
    // The listener interface requires this override; these notifications are left out of the
    // record.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    std::vector<std::string>& events;
};

// The members are destroyed in reverse order of declaration: the parameter recorder goes before
// the signal recorder whose vector it refers to, and the controller before the processor it was
// built on. Keep that order when adding members.
class PresetControllerTest : public ::testing::Test
{
protected:
    // Can be called again within a test to begin with a new processor and controller, which is how
    // the table-driven tests keep one case from leaking into the next. Only the folders and their
    // files carry over.
    void start(const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo())
    {
        processor = std::make_unique<PresetTestProcessor>(layout);
        controller = std::make_unique<TKQPresetController>(*processor, processor->pluginState);
        // Without this connection the plug-in state would not learn which preset is current, and
        // the next reload would look for an outdated uuid.
        controller->currentPresetUuidChanged.connect(&TKQPluginState::setLastPresetRecorded, &processor->pluginState);
        // Made before the first read, so that the signals of that read are recorded too.
        recorder = std::make_unique<PresetSignalRecorder>(*controller);
        // The folder must be set before initialisePresetFiles(), which reads the factory file from
        // it.
        controller->bundleFolder = folders.bundle();
        controller->initialisePresetFiles();
    }

    void startWithBothFiles()
    {
        folders.writeFactory(factoryText);
        folders.writeUser(userText);
        start();
        // Drops the signals of the first read, so that tests see only what their own calls cause.
        recorder->take();
    }

    // Only for uuids that are listed: the result is unwrapped without a check. When a uuid is in
    // both files, the user entry is found, as it comes first.
    uint32_t indexOf(const char* uuid) const { return controller->findPresetIndex(uuid).value(); }
    // Needs a current preset: with an empty list the index would point at nothing.
    const TKPresetRecord& current() const { return controller->presets[controller->currentPresetIndex]; }
    json userDocument() const { return json::parse(PresetTestFolders::read(folders.userFile())); }
    // Looks at the first section only, which is the one the controller saves into.
    json userPresets() const { return userDocument()["TS3X"]["sections"][0]["presets"]; }

    // Call it after start(), which creates the recorder whose vector is shared here. A later
    // start() would replace both that vector and the processor being listened to.
    void recordParameters()
    {
        parameterRecorder = std::make_unique<ParameterRecorder>(recorder->events);
        processor->addListener(parameterRecorder.get());
    }

    // The processor keeps a plain pointer to its listener, so the listener is taken off before the
    // members are destroyed.
    void TearDown() override
    {
        if (parameterRecorder != nullptr)
            processor->removeListener(parameterRecorder.get());
    }

    PresetTestFolders folders;
    std::unique_ptr<PresetTestProcessor> processor;
    std::unique_ptr<TKQPresetController> controller;
    std::unique_ptr<PresetSignalRecorder> recorder;
    std::unique_ptr<ParameterRecorder> parameterRecorder;
};

// Returns the uuids, not the display names, since two user presets share the name "Mine".
std::vector<std::string> namesOf(const std::vector<TKPresetRecord>& presets)
{
    std::vector<std::string> names;
    for (const auto& preset : presets)
        names.push_back(preset.uuid.toStdString());
    return names;
}
} // namespace

TEST_F(PresetControllerTest, ReloadListsUserThenFactoryAndRestoresTheDefault)
{
    folders.writeFactory(factoryText);
    folders.writeUser(userText);
    start();

    EXPECT_EQ(namesOf(controller->presets), (std::vector<std::string> { "u-1", "u-2", "u-3", "f-1", "f-2", "f-3" }));
    ASSERT_EQ(controller->sections.size(), 3u);
    EXPECT_EQ(controller->sections[0].fileKind, TKPresetFileKind::user);
    // The three user presets take indices 0 to 2, so the first factory section starts at 3 and
    // "Lo-Fi" at 5.
    EXPECT_EQ(controller->sections[1].firstPreset, 3u);
    EXPECT_EQ(controller->sections[2].title, "Lo-Fi");
    EXPECT_EQ(controller->defaultPresetIndex, 3u);
    EXPECT_TRUE(controller->hasCurrentPreset);
    EXPECT_EQ(controller->currentPresetIndex, 3u);
    EXPECT_TRUE(controller->sections[1].expanded);
    EXPECT_FALSE(controller->sections[2].expanded);
    EXPECT_EQ(processor->pluginState.getLastPresetRecorded(), "f-1");
    // The section is expanded before the preset is announced, and "reloaded" comes last, once the
    // lists and the current preset are settled. There is no "modified" entry, because the
    // processor's initial values equal those of "f-1".
    EXPECT_EQ(recorder->take(), (std::vector<std::string> { "expanded 1", "name Pass Thru 1", "uuid f-1", "index 3", "reloaded" }));
    // The default load applied nothing: the parameters keep their own values.
    EXPECT_EQ(processor->plainValues(), (std::array<float, 5> { 1, 6, 2, 1, 0 }));
}

TEST_F(PresetControllerTest, ChannelFiltersFollowTheMainBuses)
{
    folders.writeFactory(factoryText);
    start(juce::AudioChannelSet::mono());
    // The mono layout satisfies the [1, 1] filter of "f-4", and the presets without a filter stay
    // listed.
    EXPECT_EQ(namesOf(controller->presets), (std::vector<std::string> { "f-1", "f-2", "f-3", "f-4" }));
}

TEST_F(PresetControllerTest, FavouritesOfBothFilesChooseTheDefault)
{
    // The last row shows the user file choosing a factory preset: "f-2" holds there because the
    // factory file's own favourite matches nothing, whereas in the first row "f-3" overrules it.
    const struct
    {
        const char* userFavourite;
        const char* factoryFavourite;
        const char* expected;
    } cases[] = {
        { "f-2", "f-3", "f-3" },        // the factory file's choice among factory presets stands
        { "u-3", "f-3", "u-3" },        // a user preset wins whatever the factory file says
        { "gone", "also gone", "f-1" }, // nothing matches: the first factory preset
        { "f-2", "gone", "f-2" },
    };
    for (const auto& c : cases)
    {
        json user = json::parse(userText);
        user["TS3X"]["favorite"] = c.userFavourite;
        json factory = json::parse(factoryText);
        factory["TS3X"]["favorite"] = c.factoryFavourite;
        folders.writeUser(user.dump());
        folders.writeFactory(factory.dump());
        // Both files are already rewritten here, so the first read of the new controller sees this
        // row's favourites.
        start();
        EXPECT_EQ(controller->presets[controller->defaultPresetIndex].uuid, c.expected) << c.userFavourite;
    }
}

TEST_F(PresetControllerTest, LastPresetRecordedIsRestoredOrReplacedByTheDefault)
{
    folders.writeFactory(factoryText);
    folders.writeUser(userText);
    processor = std::make_unique<PresetTestProcessor>();

    // A listed uuid becomes current again and keeps the modified flag as it was.
    start();
    // Sets the recorded uuid directly, without loading the preset, so only the reload can make
    // "f-3" current.
    processor->pluginState.setLastPresetRecorded("f-3");
    // Collapsed on purpose, to show that restoring a preset opens the section holding it.
    controller->sections[2].expanded = false;
    controller->reloadPresets();
    EXPECT_EQ(current().uuid, "f-3");
    EXPECT_TRUE(controller->sections[2].expanded);
    // The parameters are still 1, 6, 2, 1, 0 while "f-3" stores 1, 0, 0, 0, 1. A fresh comparison
    // would give true, so false shows that restoring a listed uuid does not recompute the flag.
    EXPECT_FALSE(controller->modified);

    // An unknown uuid: the default becomes current and modified is recomputed against it.
    processor->setPlain(1, 2);
    processor->pluginState.setLastPresetRecorded("deleted");
    recorder->take();
    controller->reloadPresets();
    EXPECT_EQ(current().uuid, "f-1");
    EXPECT_TRUE(controller->modified);
    // No "expanded 1" this time: the section was already open from the first read and kept that
    // state. "modified 1" comes from the bit depth, now 2 against the stored 6.
    EXPECT_EQ(recorder->take(), (std::vector<std::string> { "name Pass Thru 1", "uuid f-1", "index 3", "modified 1", "reloaded" }));
}

TEST_F(PresetControllerTest, SectionsKeepTheirExpandedStateByTitle)
{
    startWithBothFiles();
    // "Lo-Fi" does not hold the current preset, so after the reload it can be open only because
    // its earlier state was carried over.
    controller->sections[2].expanded = true; // "Lo-Fi"
    controller->sections[0].expanded = false;
    controller->reloadPresets();
    EXPECT_TRUE(controller->sections[2].expanded);
    EXPECT_FALSE(controller->sections[0].expanded);
    EXPECT_TRUE(controller->sections[1].expanded); // holds the current preset
}

TEST_F(PresetControllerTest, LegacyFilesAreMigratedInMemoryAndOnlyTheUserFileIsRewritten)
{
    const std::string legacyUser = R"({"0093": {"sections": [{"section": "User", "presets": [{"name": "Old", "uuid": "u-old"}]}]}})";
    const std::string legacyFactory = R"({"0093": {"sections": [{"section": "F", "presets": [{"name": "Shipped", "uuid": "f-old"}]}]}})";
    folders.writeUser(legacyUser);
    folders.writeFactory(legacyFactory);
    start();

    EXPECT_EQ(namesOf(controller->presets), (std::vector<std::string> { "u-old", "f-old" }));
    const std::string rewritten = PresetTestFolders::read(folders.userFile());
    const json document = json::parse(rewritten);
    // The migration adds the new key beside the old one and keeps the old one, so both hold the
    // same content.
    EXPECT_EQ(document["TS3X"], document["0093"]);
    // Parsing the file and formatting it again must give the same bytes, which ties the rewrite to
    // the common output format.
    EXPECT_EQ(rewritten, TKQPresetFileIO::writtenForm(document));
    // Checks the format directly as well: CRLF line ends and four spaces for each level.
    EXPECT_NE(rewritten.find("\r\n    \"0093\": {\r\n        \"sections\""), std::string::npos);
    // The factory file keeps its old key on disk, byte for byte, although its preset was listed
    // above.
    EXPECT_EQ(PresetTestFolders::read(folders.factoryFile()), legacyFactory);

    // A user file that cannot be rewritten still gives its presets.
    folders.writeUser(legacyUser);
    folders.blockUserWrites();
    controller->reloadPresets();
    EXPECT_EQ(namesOf(controller->presets), (std::vector<std::string> { "u-old", "f-old" }));
    EXPECT_EQ(PresetTestFolders::read(folders.userFile()), legacyUser);
}

// A reload after no change lists exactly what the first read did; every change of a file's bytes is
// seen, even one that keeps the file's size and modification time, and a file read unchanged after
// the other one changed keeps its presets at their new places in the lists.
TEST_F(PresetControllerTest, ReloadsListEveryChangeOfTheFilesBytes)
{
    startWithBothFiles();
    // Puts the old modification time back after writing. Together with a text of equal length,
    // this leaves the content as the only difference, so a reload that trusted size and time would
    // miss it.
    const auto sameSizeAndTime = [&](const std::string& text) {
        const auto time = std::filesystem::last_write_time(folders.userFile());
        folders.writeUser(text);
        std::filesystem::last_write_time(folders.userFile(), time);
    };
    std::string renamed = userText;
    // Both words have seven letters, so the file's size stays the same.
    renamed.replace(renamed.find("Partial"), 7, "Partiel");
    const std::string twoSections = R"({"TS3X": {"sections": [
        {"section": "A", "presets": [{"name": "One", "uuid": "a-1"}]},
        {"section": "B", "presets": [{"name": "Two", "uuid": "b-1"}, {"name": "Three", "uuid": "b-2"}]}]}})";
    // The steps run in order on the same controller, and each starts from the files the previous
    // one left. Moving or removing a step changes what the next one tests.
    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> uuids;
        // The expected name of presets[1]. With a user file this is the second user preset;
        // without usable user presets it is the second factory preset, "16 Bit".
        const char* secondName;
    };
    const std::vector<Step> steps = {
        { "nothing changed", [] {}, { "u-1", "u-2", "u-3", "f-1", "f-2", "f-3" }, "Partial" },
        { "same size and time, one letter", [&] { sameSizeAndTime(renamed); }, { "u-1", "u-2", "u-3", "f-1", "f-2", "f-3" }, "Partiel" },
        { "back to the first text", [&] { sameSizeAndTime(userText); }, { "u-1", "u-2", "u-3", "f-1", "f-2", "f-3" }, "Partial" },
        { "more user sections", [&] { folders.writeUser(twoSections); }, { "a-1", "b-1", "b-2", "f-1", "f-2", "f-3" }, "Two" },
        { "damaged", [&] { folders.writeUser("{ not json"); }, { "f-1", "f-2", "f-3" }, "16 Bit" },
        { "emptied", [&] { folders.writeUser(""); }, { "f-1", "f-2", "f-3" }, "16 Bit" },
        { "removed", [&] { std::filesystem::remove(folders.userFile()); }, { "f-1", "f-2", "f-3" }, "16 Bit" },
        { "written again", [&] { folders.writeUser(userText); }, { "u-1", "u-2", "u-3", "f-1", "f-2", "f-3" }, "Partial" },
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        controller->reloadPresets();
        EXPECT_EQ(namesOf(controller->presets), step.uuids);
        // Stops the test before presets[1] is read from a list that is too short.
        ASSERT_GE(controller->presets.size(), 2u);
        EXPECT_EQ(controller->presets[1].name, step.secondName);
        // Every listed preset lies in its section, and the sections tile the list in order.
        uint32_t next = 0;
        // Each section covers the half-open range from firstPreset to endPreset. With the first
        // user text the ranges are 0-3, 3-5 and 5-6; with two user sections they are 0-1, 1-3, 3-5
        // and 5-6. The factory presets must get new section indices when the number of user
        // sections changes, even though their own file did not.
        for (uint32_t s = 0; s < controller->sections.size(); ++s)
        {
            const TKPresetSection& section = controller->sections[s];
            EXPECT_EQ(section.firstPreset, next);
            EXPECT_EQ(section.endPreset, section.firstPreset + section.presetCount);
            for (uint32_t i = section.firstPreset; i < section.endPreset; ++i)
                EXPECT_EQ(controller->presets[i].sectionIndex, s);
            next = section.endPreset;
        }
        // The last section must end exactly at the list's size, so no preset is left outside a
        // section.
        EXPECT_EQ(next, controller->presets.size());
        EXPECT_EQ(controller->sections.back().title, "Lo-Fi");
        // Neither user text names a favourite, so the factory file's choice must survive each
        // step, although its index moves between 0 and 3.
        EXPECT_EQ(controller->presets[controller->defaultPresetIndex].uuid, "f-1");
    }
}

// A legacy user file that could not be rewritten is tried again at every reload until the rewrite works.
TEST_F(PresetControllerTest, AFailedLegacyRewriteIsTriedAgainAtTheNextReload)
{
    const std::string legacyUser = R"({"0093": {"sections": [{"section": "User", "presets": [{"name": "Old", "uuid": "u-old"}]}]}})";
    folders.writeUser(legacyUser);
    folders.blockUserWrites();
    start();
    // The first attempt at the rewrite is made during start() and fails without touching the file.
    EXPECT_EQ(PresetTestFolders::read(folders.userFile()), legacyUser);
    controller->reloadPresets();
    EXPECT_EQ(PresetTestFolders::read(folders.userFile()), legacyUser);

    // The file itself is not changed here, so the rewrite below cannot depend on new bytes being
    // seen: the failed attempt has to be remembered or found again.
    folders.unblockUserWrites();
    controller->reloadPresets();
    EXPECT_EQ(namesOf(controller->presets), std::vector<std::string> { "u-old" });
    EXPECT_NE(PresetTestFolders::read(folders.userFile()).find("\"TS3X\""), std::string::npos);
}

TEST_F(PresetControllerTest, CorruptOrMissingFilesLeaveTheOthersListed)
{
    const char* userFiles[] = { "{ not json", "", "[1, 2]", R"({"TS3X": {"favorite": 3}})", "\0{}" };
    for (const char* text : userFiles)
    {
        folders.writeUser(text);
        folders.writeFactory(factoryText);
        start();
        // A user file that gives no presets must not hide the three factory presets.
        EXPECT_EQ(controller->presets.size(), 3u) << text;
        EXPECT_EQ(current().uuid, "f-1") << text;
    }

    // Neither file: nothing listed, no current preset, the plug-in state keeps its uuid.
    std::filesystem::remove(folders.factoryFile());
    std::filesystem::remove(folders.userFile());
    // Set after start(), so that an unwanted uuid signal from the reload would overwrite it and be
    // noticed.
    processor->pluginState.setLastPresetRecorded("kept");
    recorder->take();
    controller->reloadPresets();
    EXPECT_TRUE(controller->presets.empty());
    EXPECT_FALSE(controller->hasCurrentPreset);
    // Zero here is only a resting value: with an empty list it is not a usable index, so
    // hasCurrentPreset or the list's size has to be checked first.
    EXPECT_EQ(controller->defaultPresetIndex, 0u);
    EXPECT_EQ(processor->pluginState.getLastPresetRecorded(), "kept");
    // With no current preset there is no name, uuid or index to announce, but listeners are still
    // told that the lists changed.
    EXPECT_EQ(recorder->take(), std::vector<std::string> { "reloaded" });
}

// A corrupt user file is never written over: the writers that change an entry of it write nothing, and
// a save first keeps its bytes beside it.
TEST_F(PresetControllerTest, CorruptUserFileIsNeverOverwritten)
{
    // The text starts with a complete object, but what follows makes the document as a whole
    // invalid. It must be treated as corrupt instead of being read up to the point of failure.
    const std::string corrupt = R"({"TS3X": {"sections": [{"section": "User", "presets": [{"name": 1}]}]}} trailing)";
    folders.writeUser(corrupt);
    folders.writeFactory(factoryText);
    start();
    ASSERT_EQ(controller->presets.size(), 3u);

    const Values values { 1, 2, 2, 1, 0 };
    // The calls must fail because the file cannot be parsed: index 0 is a listed preset, "f-1", so
    // it is not out of range.
    EXPECT_FALSE(controller->deletePreset(0));
    EXPECT_FALSE(controller->movePreset(0, 0));
    EXPECT_FALSE(controller->editPreset("f-2", "Renamed", ""));
    EXPECT_EQ(PresetTestFolders::read(folders.userFile()), corrupt);
    EXPECT_EQ(controller->presets.size(), 3u);
    EXPECT_EQ(controller->presets[controller->defaultPresetIndex].uuid, "f-1");

    EXPECT_TRUE(controller->savePreset("New", "", "", "n-1", values));
    // The suffix is added to the whole file name, and the copy must equal the old bytes exactly.
    EXPECT_EQ(PresetTestFolders::read(folders.userFile().string() + ".damaged"), corrupt);
    EXPECT_EQ(controller->presets.size(), 4u);
    // The save starts a new user file, so the new preset takes index 0 and pushes the three
    // factory presets down.
    EXPECT_EQ(controller->presets[0].uuid, "n-1");
}

TEST_F(PresetControllerTest, LoadingAppliesUnlockedStoredValuesInOrder)
{
    startWithBothFiles();
    recordParameters();
    // One flag for each parameter, in index order; the third keeps parameter 2 from being changed
    // by a load.
    processor->pluginState.setParameterLockStates({ false, false, true, false, false });

    EXPECT_TRUE(controller->loadPreset(indexOf("u-2"), TKQPresetController::undoableLoad, true));
    // Bit depth from the preset; dither amount locked; noise shaping 7.2 / 4 clamped to 1.
    EXPECT_EQ(processor->plainValues(), (std::array<float, 5> { 1, 3, 2, 1, 4 }));
    // An undoable load is framed by "begins" with the old uuid and "ends" with the new one, and
    // everything it changes must lie between them. Only the section's expansion comes earlier.
    // Only parameters 1 and 4 appear, as "Partial" stores no others.
    EXPECT_EQ(recorder->take(), (std::vector<std::string> { "expanded 0", "begins f-1", "parameter 1", "parameter 4", "modified 0",
                                                            "name Partial 1", "uuid u-2", "index 1", "ends u-2" }));
    EXPECT_EQ(processor->pluginState.getLastPresetRecorded(), "u-2");

    // Loading the current preset again does nothing until a parameter differs from it.
    EXPECT_FALSE(controller->loadPreset(indexOf("u-2"), TKQPresetController::undoableLoad, true));
    EXPECT_TRUE(recorder->take().empty());
    processor->setPlain(1, 5);
    // With both arguments empty, the flag is computed from the parameters' own values: bit depth 5
    // against the stored 3 makes it true, which allows the load below.
    controller->updateModified({}, {});
    recorder->take();
    EXPECT_TRUE(controller->loadPreset(indexOf("u-2"), 0, true));
    EXPECT_EQ(processor->plainValues()[1], 3.0f);
    // Without the undoable flag there is no "begins" or "ends". Parameter 4 is reported although
    // it already held 4, so a load sets each unlocked stored value without comparing first. The
    // section is already open and is not announced again.
    EXPECT_EQ(recorder->take(), (std::vector<std::string> { "parameter 1", "parameter 4", "modified 0", "name Partial 1", "uuid u-2", "index 1" }));

    // Without apply nothing changes but the current preset.
    EXPECT_TRUE(controller->loadPreset(indexOf("f-3"), 0, false));
    // "f-3" stores 0 for this parameter, so the 3 left from the previous load shows that nothing
    // was applied.
    EXPECT_EQ(processor->plainValues()[1], 3.0f);
    EXPECT_EQ(current().uuid, "f-3");
}

TEST_F(PresetControllerTest, LookupsAndUnknownUuids)
{
    startWithBothFiles();
    EXPECT_EQ(controller->findPresetIndex("u-3").value(), 2u);
    EXPECT_FALSE(controller->findPresetIndex("nope").isValid());
    EXPECT_EQ(controller->getPresetName("f-2").value(), "16 Bit");
    // The two lookups treat an unknown uuid differently: the name falls back to the text "None",
    // while the note comes back without a value.
    EXPECT_EQ(controller->getPresetName("nope").value(), "None");
    EXPECT_EQ(controller->getPresetNote("f-2").value(), "CD");
    EXPECT_FALSE(controller->getPresetNote("nope").isValid());
    // Follows the uuid recorded in the plug-in state, which the first read set to "f-1".
    EXPECT_EQ(controller->getLastPresetName(), "Pass Thru");

    EXPECT_FALSE(controller->loadPresetByUuid("nope"));
    controller->setCurrentPresetByUuid("nope", true);
    EXPECT_FALSE(controller->editPreset("nope", "x", "y"));
    EXPECT_FALSE(controller->updatePreset("nope", "", {}));
    EXPECT_FALSE(controller->deletePreset(99));
    EXPECT_FALSE(controller->movePreset(99, 0));
    EXPECT_FALSE(controller->setFavorite(99));
    // One check for all the calls above: an unknown uuid or an index past the end raises no
    // signal, and the next line shows that it writes nothing either.
    EXPECT_TRUE(recorder->take().empty());
    EXPECT_EQ(PresetTestFolders::read(folders.userFile()), userText);

    processor->pluginState.setLastPresetRecorded("");
    EXPECT_EQ(controller->getLastPresetRecorded(), juce::String(defaultPresetUuid));
    // The product's default uuid belongs to no preset in these test files, so there is no name to
    // give.
    EXPECT_EQ(controller->getLastPresetName(), "");

    EXPECT_TRUE(controller->loadPresetByUuid("f-2"));
    EXPECT_EQ(current().uuid, "f-2");
}

TEST_F(PresetControllerTest, SetCurrentPresetByUuidMarksWithoutApplying)
{
    startWithBothFiles();
    controller->setCurrentPresetByUuid("u-1", true);
    EXPECT_EQ(current().uuid, "u-1");
    // The parameters stay at 1, 6, 2, 1, 0 while "Mine" stores 1, 4, 3, 1, 2, so the preset is
    // current and modified at once.
    EXPECT_TRUE(controller->modified);
    EXPECT_EQ(processor->plainValues(), (std::array<float, 5> { 1, 6, 2, 1, 0 }));
    // Name and uuid are announced twice: first as the preset becomes current, then again after the
    // modified flag, this time with 0 after the name. Listeners have to cope with the repeat.
    EXPECT_EQ(recorder->take(), (std::vector<std::string> { "expanded 0", "name Mine 1", "uuid u-1", "index 0", "modified 1",
                                                            "name Mine 0", "uuid u-1" }));
}

TEST_F(PresetControllerTest, ModifiedFlagFollowsSnappedValues)
{
    startWithBothFiles(); // "Pass Thru": 1, 6, 2, 1, 0
    // A normalised value is scaled to its parameter's range and rounded before it is compared.
    // Parameter 1 runs to 6, so 0.96 gives 5.76, which rounds to the stored 6, while 0.5 gives 3
    // and differs. Parameter 4 runs to 4, so 0.1 gives 0.4, rounding to the stored 0, and 0.2
    // gives 0.8, rounding to 1. NaN counts as a change, and an index past the last parameter does
    // not.
    const struct
    {
        uint32_t index;
        float normalised;
        bool modified;
    } cases[] = {
        { 0, 0.0f, false }, // master on/off never counts
        { 1, 1.0f, false },
        { 1, 0.96f, false }, // snaps to the stored choice
        { 1, 0.5f, true },
        { 2, 1.0f, true },
        { 4, 0.1f, false },
        { 4, 0.2f, true },
        { 3, std::nanf(""), true },
        { 7, 0.0f, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(controller->isParameterModified(c.index, c.normalised), c.modified) << c.index << " " << c.normalised;

    // "Partial" stores nothing for dither amount: it never counts there.
    controller->loadPreset(indexOf("u-2"), 0, false);
    EXPECT_FALSE(controller->isParameterModified(2, 0.0f));

    controller->loadPreset(indexOf("f-1"), 0, true);
    recorder->take();
    // The processor still holds the stored bit depth; only the value passed in differs, 0.5
    // standing for choice 3 against 6.
    controller->updateModified(1u, 0.5f);
    EXPECT_TRUE(controller->modified);
    controller->updateModified(1u, 1.0f); // the pending value replaces the parameter's own
    EXPECT_FALSE(controller->modified);
    controller->updateModified({}, {});
    // Three calls but two signals: the last one finds the flag already false, so nothing is
    // announced.
    EXPECT_EQ(recorder->take(), (std::vector<std::string> { "modified 1", "modified 0" }));
}

TEST_F(PresetControllerTest, SavingIntoAMissingUserFileCreatesItInTheWrittenForm)
{
    folders.writeFactory(factoryText);
    start();
    const juce::String uuid = controller->saveNewPreset("First", "n", "https://u", { 1, 2, 2, 1, 0 });
    // A random uuid in its usual text form: 32 hexadecimal digits and four hyphens, with the
    // version digit 4 at position 14.
    ASSERT_EQ(uuid.length(), 36);
    EXPECT_EQ(uuid, uuid.toLowerCase());
    EXPECT_EQ(uuid[14], '4');

    // The exact bytes of a new file: keys in alphabetical order, CRLF line ends, no line end after
    // the last brace, and values written as plain numbers with a decimal point, not normalised. A
    // change to the formatting or to the new section's fields shows up here.
    const std::string expected = "{\r\n    \"TS3X\": {\r\n        \"sections\": [\r\n            {\r\n"
                                 "                \"about\": \"User presets. Hooray!\\n\",\r\n"
                                 "                \"presets\": [\r\n                    {\r\n"
                                 "                        \"name\": \"First\",\r\n"
                                 "                        \"note\": \"n\",\r\n"
                                 "                        \"url\": \"https://u\",\r\n"
                                 "                        \"uuid\": \""
                                 + uuid.toStdString()
                                 + "\",\r\n                        \"values\": {\r\n"
                                   "                            \"0\": 1.0,\r\n                            \"1\": 2.0,\r\n"
                                   "                            \"2\": 2.0,\r\n                            \"3\": 1.0,\r\n"
                                   "                            \"4\": 0.0\r\n                        }\r\n"
                                   "                    }\r\n                ],\r\n"
                                   "                \"section\": \"User\"\r\n            }\r\n        ]\r\n    }\r\n}";
    EXPECT_EQ(PresetTestFolders::read(folders.userFile()), expected);
    // A successful save also makes the new preset current, and unmodified.
    EXPECT_EQ(current().uuid, uuid);
    EXPECT_FALSE(controller->modified);
}

TEST_F(PresetControllerTest, SavingUnderAnExistingNameReplacesTheFirstSuchEntry)
{
    startWithBothFiles();
    recordParameters();
    // Matches the bit depth saved below, so the signals checked later come from the save and not
    // from differing values.
    processor->setPlain(1, 3);
    recorder->take();
    EXPECT_TRUE(controller->savePreset("Mine", "again", "", "s-1", { 1, 3, 2, 1, 0 }));

    const json presets = userPresets();
    ASSERT_EQ(presets.size(), 3u);
    // The replaced entry keeps its place but takes the new uuid, so the old "u-1" is gone. The
    // second "Mine" is left alone.
    EXPECT_EQ(presets[0]["uuid"], "s-1");
    EXPECT_EQ(presets[0]["note"], "again");
    EXPECT_EQ(presets[2]["uuid"], "u-3");
    EXPECT_EQ(userDocument()["other"]["kept"], true);
    EXPECT_EQ(current().uuid, "s-1");

    // The reload restores "Pass Thru", then the saved preset is loaded as one undoable step.
    EXPECT_EQ(recorder->take(),
              (std::vector<std::string> { "name Pass Thru 1", "uuid f-1", "index 3", "reloaded", "expanded 0", "begins f-1",
                                          "parameter 0", "parameter 1", "parameter 2", "parameter 3", "parameter 4", "modified 0", "name Mine 1", "uuid s-1", "index 0", "ends s-1",
                                          "modified 0" }));
}

TEST_F(PresetControllerTest, ReplaceAndUpdateFindTheirTargetByUuid)
{
    startWithBothFiles();

    // Two user presets are named "Mine"; the second one is the target.
    EXPECT_TRUE(controller->replacePreset("u-3", "Mine", "replaced", "", { 1, 5, 1, 0, 3 }));
    json presets = userPresets();
    EXPECT_EQ(presets[0]["uuid"], "u-1");
    // Still 4, so the first "Mine" was not touched. A search by name would have stopped there.
    EXPECT_EQ(presets[0]["values"]["1"], 4);
    EXPECT_EQ(presets[2]["uuid"], "u-3");
    EXPECT_EQ(presets[2]["note"], "replaced");
    EXPECT_EQ(current().uuid, "u-3");
    EXPECT_EQ(processor->plainValues(), (std::array<float, 5> { 1, 5, 1, 0, 3 }));

    // An update takes only the url and the values; name and note must come through from the
    // existing entry.
    EXPECT_TRUE(controller->updatePreset("u-3", "https://new", { 1, 0, 0, 0, 0 }));
    presets = userPresets();
    EXPECT_EQ(presets[2]["name"], "Mine");
    EXPECT_EQ(presets[2]["note"], "replaced");
    EXPECT_EQ(presets[2]["url"], "https://new");
    EXPECT_EQ(presets[2]["values"]["1"], 0.0);
    EXPECT_EQ(presets[0]["values"]["1"], 4);

    // A factory preset is not updated, and nothing is written.
    const std::string before = PresetTestFolders::read(folders.userFile());
    EXPECT_FALSE(controller->updatePreset("f-2", "", { 0, 0, 0, 0, 0 }));
    EXPECT_EQ(PresetTestFolders::read(folders.userFile()), before);
}

// A uuid the user file does not hold (a factory preset's, when the typed name was a factory preset's)
// is saved into the first user section under that uuid: in place of the entry of the same name there,
// or appended; without a user file, the file is made.
TEST_F(PresetControllerTest, ReplacingAPresetOutsideTheUserFileSavesItUnderTheGivenUuid)
{
    struct Case
    {
        const char* uuid;
        const char* name;
        bool withUserFile;
        std::vector<std::string> expectedUserUuids;
        // Position among the entries of the user section. It is also the index in the controller's
        // list, because the user section comes first there.
        size_t replacedAt;
    };
    const Case cases[] = {
        { "f-2", "16 Bit", true, { "u-1", "u-2", "u-3", "f-2" }, 3 },
        { "f-3", "Partial", true, { "u-1", "f-3", "u-3" }, 1 },
        { "f-2", "16 Bit", false, { "f-2" }, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.uuid) + " " + c.name);
        // Cases share the folders, so the file left by the previous case is removed; the last case
        // depends on there being none.
        std::filesystem::remove(folders.userFile());
        folders.writeFactory(factoryText);
        if (c.withUserFile)
            folders.writeUser(userText);
        start();

        EXPECT_TRUE(controller->replacePreset(c.uuid, c.name, "mine now", "https://u", { 1, 3, 1, 0, 2 }));
        const json presets = userPresets();
        ASSERT_EQ(presets.size(), c.expectedUserUuids.size());
        for (size_t i = 0; i < presets.size(); ++i)
            EXPECT_EQ(presets[i]["uuid"], c.expectedUserUuids[i]);
        EXPECT_EQ(presets[c.replacedAt]["name"], c.name);
        EXPECT_EQ(presets[c.replacedAt]["note"], "mine now");
        EXPECT_EQ(presets[c.replacedAt]["values"]["1"], 3);

        // The user entry comes first in the list, so the uuid now names it, and it is current.
        EXPECT_EQ(indexOf(c.uuid), c.replacedAt);
        EXPECT_EQ(controller->presets[indexOf(c.uuid)].fileKind, TKPresetFileKind::user);
        EXPECT_EQ(current().uuid, c.uuid);
        EXPECT_EQ(processor->plainValues(), (std::array<float, 5> { 1, 3, 1, 0, 2 }));
    }
}

TEST_F(PresetControllerTest, EditRenamesAndAnnouncesTheCurrentPreset)
{
    startWithBothFiles();
    // Makes the second "Mine" current without applying its values, so that the rename below
    // concerns the current preset.
    controller->loadPreset(indexOf("u-3"), 0, false);
    recorder->take();
    EXPECT_TRUE(controller->editPreset("u-3", "Renamed", "new note"));
    json presets = userPresets();
    EXPECT_EQ(presets[2]["name"], "Renamed");
    EXPECT_EQ(presets[2]["note"], "new note");
    EXPECT_EQ(presets[0]["name"], "Mine");
    EXPECT_EQ(controller->getPresetName("u-3").value(), "Renamed");
    // Renaming the current preset announces its new name last, after the signals of the reload.
    EXPECT_EQ(recorder->take().back(), "name Renamed 0");

    // Unchanged texts write nothing; a factory preset has no entry to rename.
    const std::string before = PresetTestFolders::read(folders.userFile());
    // Returns true although there was nothing to write: the entry already is as requested.
    EXPECT_TRUE(controller->editPreset("u-3", "Renamed", "new note"));
    EXPECT_FALSE(controller->editPreset("f-2", "x", ""));
    EXPECT_EQ(PresetTestFolders::read(folders.userFile()), before);

    // Without a user file there is nothing to edit.
    std::filesystem::remove(folders.userFile());
    // "u-1" is still in the controller's list, as no reload has run since the file was removed.
    // The edit works on the file, fails, and must not create a new one.
    EXPECT_FALSE(controller->editPreset("u-1", "x", ""));
    EXPECT_FALSE(std::filesystem::exists(folders.userFile()));
}

TEST_F(PresetControllerTest, DeletingTheCurrentPresetMakesTheDefaultCurrent)
{
    startWithBothFiles();
    controller->loadPreset(indexOf("u-1"), 0, true);
    const auto values = processor->plainValues();
    EXPECT_TRUE(controller->deletePreset(indexOf("u-1")));
    EXPECT_EQ(namesOf(controller->presets), (std::vector<std::string> { "u-2", "u-3", "f-1", "f-2", "f-3" }));
    EXPECT_EQ(current().uuid, "f-1");
    // The default becomes current without being applied. The parameters keep the deleted preset's
    // 1, 4, 3, 1, 2, which differ from the default's 1, 6, 2, 1, 0, so the flag is true.
    EXPECT_EQ(processor->plainValues(), values);
    EXPECT_TRUE(controller->modified);

    // A factory preset is not in the user file: nothing is removed.
    EXPECT_TRUE(controller->deletePreset(indexOf("f-2")));
    EXPECT_EQ(controller->presets.size(), 5u);
}

TEST_F(PresetControllerTest, DeleteAndMoveNeedAUserFile)
{
    folders.writeFactory(factoryText);
    start();
    // Index 0 is a factory preset and within range, so the calls fail for want of a user file, and
    // neither may create one.
    EXPECT_FALSE(controller->deletePreset(0));
    EXPECT_FALSE(controller->movePreset(0, 0));
    EXPECT_FALSE(std::filesystem::exists(folders.userFile()));

    // An empty file is written back as the null document, and saving rebuilds it.
    folders.writeUser("");
    // Unlike a missing or corrupt file, an empty one is accepted: it is read as a null document
    // with nothing to remove, and that document is written out.
    EXPECT_TRUE(controller->deletePreset(0));
    EXPECT_EQ(PresetTestFolders::read(folders.userFile()), "null");
    EXPECT_TRUE(controller->savePreset("Back", "", "", "b-1", { 1, 1, 1, 1, 1 }));
    EXPECT_EQ(userPresets().size(), 1u);
}

TEST_F(PresetControllerTest, MovingWithinASection)
{
    startWithBothFiles();
    // The position counts among the entries left once the moved one is taken out. Without "u-1"
    // two remain, so 0 to 2 are valid and 2 puts it at the end.
    EXPECT_TRUE(controller->movePreset(indexOf("u-1"), 2));
    EXPECT_EQ(namesOf(controller->presets), (std::vector<std::string> { "u-2", "u-3", "u-1", "f-1", "f-2", "f-3" }));

    // A position past the entries left changes nothing.
    const std::string before = PresetTestFolders::read(folders.userFile());
    EXPECT_FALSE(controller->movePreset(indexOf("u-1"), 3));
    EXPECT_FALSE(controller->movePreset(indexOf("u-1"), -1));
    EXPECT_EQ(PresetTestFolders::read(folders.userFile()), before);
}

TEST_F(PresetControllerTest, FavouriteIsWrittenToTheUserFile)
{
    startWithBothFiles();
    EXPECT_TRUE(controller->setFavorite(indexOf("u-2")));
    EXPECT_EQ(userDocument()["TS3X"]["favorite"], "u-2");
    EXPECT_EQ(controller->presets[controller->defaultPresetIndex].uuid, "u-2");
    // The change of default is announced last.
    EXPECT_EQ(recorder->take().back(), "default");

    // Choosing the default again does nothing.
    EXPECT_TRUE(controller->setFavorite(indexOf("u-2")));
    EXPECT_TRUE(recorder->take().empty());

    // A factory preset chosen here loses to the factory file's own favourite.
    EXPECT_TRUE(controller->setFavorite(indexOf("f-3")));
    // The call still returned true, because the choice was written. The rule between the two files
    // is applied afterwards, so success does not mean that the chosen preset is now the default.
    EXPECT_EQ(controller->presets[controller->defaultPresetIndex].uuid, "f-1");
}

TEST_F(PresetControllerTest, FailedWritesAreReportedAndChangeNothing)
{
    startWithBothFiles();
    processor->setPlain(1, 2);
    controller->updateModified({}, {});
    // The flag has to be true beforehand: a failed save that cleared it would otherwise go
    // unnoticed below.
    ASSERT_TRUE(controller->modified);
    recorder->take();
    folders.blockUserWrites();

    // This call reports failure through an empty uuid, the others through false.
    EXPECT_TRUE(controller->saveNewPreset("New", "", "", { 1, 2, 2, 1, 0 }).isEmpty());
    EXPECT_FALSE(controller->updatePreset("u-1", "", { 1, 2, 2, 1, 0 }));
    EXPECT_FALSE(controller->setFavorite(indexOf("u-1")));
    EXPECT_FALSE(controller->editPreset("u-1", "x", ""));
    EXPECT_FALSE(controller->deletePreset(indexOf("u-1")));
    EXPECT_FALSE(controller->movePreset(indexOf("u-1"), 1));

    EXPECT_TRUE(controller->modified);
    EXPECT_EQ(controller->presets[controller->defaultPresetIndex].uuid, "f-1");
    // A write that fails must stop before the reload, so listeners hear nothing at all.
    EXPECT_TRUE(recorder->take().empty());
    EXPECT_EQ(PresetTestFolders::read(folders.userFile()), userText);
}

TEST_F(PresetControllerTest, SavingIntoAnUnwritableFolderFails)
{
    folders.writeFactory(factoryText);
    start();
    // Here no user file exists yet, so it is the creation of the file that fails, not the
    // replacement of an old one.
    folders.blockUserWrites();
    EXPECT_FALSE(controller->savePreset("New", "", "", "n-1", { 1, 2, 2, 1, 0 }));
    // Index 1 is "f-2", which is not yet the default, so a write is really attempted.
    EXPECT_FALSE(controller->setFavorite(1));
    EXPECT_EQ(controller->presets.size(), 3u);
    EXPECT_EQ(controller->defaultPresetIndex, 0u);
}

TEST_F(PresetControllerTest, PresetsAfterAMalformedEntryAreListedAndLoaded)
{
    // The entry without a text name sits between two good ones, so the positions in the file and
    // in the list drift apart: "c" is third in its array but second among the listed presets of
    // its section.
    folders.writeUser(R"({"TS3X": {"sections": [{"section": "U", "presets": [{"name": "a", "uuid": "a"}]},
                                                {"section": "V", "presets": [{"name": "b", "uuid": "b"}, {"name": 2}, {"name": "c", "uuid": "c"}]}]}})");
    folders.writeFactory(factoryText);
    start();
    ASSERT_EQ(namesOf(controller->presets), (std::vector<std::string> { "a", "b", "c", "f-1", "f-2", "f-3" }));
    EXPECT_EQ(controller->presets[2].sectionIndex, 1u);
    // Counts the listed presets only, two of the three entries, which keeps the section's range in
    // step with the list.
    EXPECT_EQ(controller->sections[1].presetCount, 2u);

    EXPECT_TRUE(controller->loadPresetByUuid("c"));
    EXPECT_EQ(current().uuid, "c");
    processor->pluginState.setLastPresetRecorded("b");
    controller->reloadPresets();
    EXPECT_EQ(current().uuid, "b");
}

TEST_F(PresetControllerTest, ShippedFactoryPresetsReadWithTheProductsDefault)
{
    const std::string shipped = PresetTestFolders::read(QVN_FACTORY_PRESETS_FILE);
    ASSERT_FALSE(shipped.empty());
    // Requires the shipped file to be in the controller's own output format, byte for byte, so a
    // hand edit with other spacing or line ends fails here.
    EXPECT_EQ(TKQPresetFileIO::writtenForm(json::parse(shipped)), shipped);
    folders.writeFactory(shipped);
    start();

    ASSERT_GE(controller->presets.size(), 6u);
    for (const auto& preset : controller->presets)
    {
        EXPECT_EQ(preset.fileKind, TKPresetFileKind::factory);
        // Stricter than the loader, which accepts presets with values left out: a shipped preset
        // must store each value, in normalised form from 0 to 1.
        for (const auto& value : preset.values)
            EXPECT_TRUE(value.isValid() && value.value() >= 0.0f && value.value() <= 1.0f) << preset.name;
    }
    const auto& byDefault = controller->presets[controller->defaultPresetIndex];
    EXPECT_EQ(byDefault.uuid, juce::String(defaultPresetUuid));
    // The default preset holds the product's own parameter defaults.
    const float defaults[] = { 1, 6, 2, 1, 0 };
    // The highest plain value of each parameter. Records hold normalised values, so each default
    // is divided by its maximum: 6 / 6 gives 1, 2 / 3 about 0.667, and 0 / 4 gives 0.
    const float maxima[] = { 1, 6, 3, 1, 4 };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(byDefault.values[i].value(), defaults[i] / maxima[i]) << i;
    EXPECT_EQ(current().uuid, byDefault.uuid);
}
