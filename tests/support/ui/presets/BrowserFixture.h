/*
 * Runs a preset controller against real JSON files in temporary folders. A test calls start()
 * first, as the processor and controller are null until then; it writes the files, builds both
 * objects and has the controller initialise from them. The test can then find presets by uuid and
 * read the user file back to check their order.
 */
#pragma once

#include "plugin/PresetTestFolders.h"
#include "plugin/PresetTestProcessor.h"

#include "plugin/TKQPresetController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// A real preset controller over temporary preset files: a user section of three presets and two
// closed factory sections, or whatever the test writes.
class BrowserFixture : public ::testing::Test
{
protected:
    // "Pass Thru" holds the values PresetTestProcessor starts with: 1, 6, 2, 1, 0.
    static constexpr const char* factoryText = R"({"TS3X": {"sections": [
        {"section": "Mastering", "presets": [
            {"name": "Pass Thru", "uuid": "f-1", "values": {"0": 1, "1": 6, "2": 2, "3": 1, "4": 0}},
            {"name": "16 Bit", "note": "CD", "uuid": "f-2", "values": {"0": 1, "1": 2, "2": 2, "3": 1, "4": 0}}]},
        {"section": "Lo-Fi", "presets": [
            {"name": "8 Bit", "uuid": "f-3", "values": {"0": 1, "1": 0, "2": 0, "3": 0, "4": 1}},
            {"name": "12 Bit", "uuid": "f-4", "values": {"0": 1, "1": 1, "2": 0, "3": 0, "4": 1}}]}]}})";

    static constexpr const char* userText = R"({"TS3X": {"favorite": "u-2", "sections": [
        {"section": "User", "presets": [
            {"name": "Mine", "note": "warm", "uuid": "u-1", "values": {"0": 1, "1": 4, "2": 3, "3": 1, "4": 2}},
            {"name": "Second", "uuid": "u-2", "values": {"0": 1, "1": 3, "2": 1, "3": 1, "4": 1}},
            {"name": "Third", "uuid": "u-3", "values": {"0": 1, "1": 1, "2": 1, "3": 1, "4": 1}}]}]}})";

    void start(const std::string& user = userText, const std::string& factory = factoryText)
    {
        // An empty text leaves the file out instead of writing an empty one.
        if (!factory.empty())
            folders.writeFactory(factory);
        if (!user.empty())
            folders.writeUser(user);
        processor = std::make_unique<PresetTestProcessor>();
        controller = std::make_shared<TKQPresetController>(*processor, processor->pluginState);
        // Connected before the files are initialised, so that a uuid change signalled in that step
        // reaches the plug-in state.
        controller->currentPresetUuidChanged.connect(&TKQPluginState::setLastPresetRecorded, &processor->pluginState);
        controller->bundleFolder = folders.bundle();
        controller->initialisePresetFiles();
    }

    unsigned int indexOf(const char* uuid) const { return controller->findPresetIndex(uuid).value(); }
    // The uuids of the user file's first section, in file order.
    std::vector<std::string> userOrder() const
    {
        // Read from disk, not from the controller, so it shows what was saved. A missing file
        // makes parse() throw.
        const auto document = nlohmann::json::parse(PresetTestFolders::read(folders.userFile()));
        std::vector<std::string> order;
        for (const auto& preset : document["TS3X"]["sections"][0]["presets"])
            order.push_back(preset["uuid"].get<std::string>());
        return order;
    }

    // Members go in reverse order: the controller before the processor it was built on, and both
    // before the folders are removed and HOME is restored.
    juce::ScopedJuceInitialiser_GUI messageThread;
    PresetTestFolders folders;
    std::unique_ptr<PresetTestProcessor> processor;
    std::shared_ptr<TKQPresetController> controller;
};
