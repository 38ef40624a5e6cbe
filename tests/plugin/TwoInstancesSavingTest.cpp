#include "base/SandboxedHome.h"
#include "plugin/PresetTestFolders.h"
#include "plugin/PresetTestProcessor.h"

#include "plugin/PrefType.h"
#include "plugin/TKQPreferenceStore.h"
#include "plugin/TKQPresetController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Two instances (two tracks of one session in two hosts, a host and the Standalone) saving into the
// same file at nearly the same moment: each is a process of its own, both start together and save
// in turn as fast as they can. Every save reported as done is on disk when it is reported, and
// stays there: none is lost to the other's save, none refused.
namespace
{
using json = nlohmann::json;

constexpr int rounds = 20;

// What a racer reports through its exit status.
enum Outcome
{
    allOnDisk = 0,
    refused = 1,        // a save reported failure
    notOnDisk = 2,      // a save reported done that the file did not hold
    brokeDown = 3,      // an exception in the racer
};

// Runs each racer in a forked process that waits for the start, then collects the outcomes.
std::vector<int> race(const std::vector<std::function<Outcome()>>& racers)
{
    int start[2];
    if (::pipe(start) != 0)
        return {};
    std::vector<pid_t> children;
    for (const auto& racer : racers)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::close(start[1]);
            char ignored;
            // Ends when the parent closes its end: both racers start at once.
            [[maybe_unused]] const auto got = ::read(start[0], &ignored, 1);
            Outcome outcome = brokeDown;
            try
            {
                outcome = racer();
            }
            catch (const std::exception&)
            {
            }
            ::_exit(outcome);
        }
        children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    std::vector<int> outcomes;
    for (const pid_t child : children)
    {
        int status = 0;
        ::waitpid(child, &status, 0);
        outcomes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return outcomes;
}

const char* const factoryText = R"({"TS3X": {"sections": [{"section": "Factory", "presets": [{"name": "Pass Thru", "uuid": "f-1"}]}]}})";

bool userFileHolds(const std::filesystem::path& file, const std::string& uuid)
{
    const json document = json::parse(PresetTestFolders::read(file));
    for (const json& entry : document["TS3X"]["sections"][0]["presets"])
        if (entry.value("uuid", "") == uuid)
            return true;
    return false;
}

Outcome savePresets(const PresetTestFolders& folders, const std::string& who)
{
    PresetTestProcessor processor;
    TKQPresetController controller(processor, processor.pluginState);
    controller.bundleFolder = folders.bundle();
    controller.initialisePresetFiles();
    for (int round = 0; round < rounds; ++round)
    {
        const juce::String uuid = controller.saveNewPreset(who + " " + std::to_string(round), "", "", { 1, 2, 2, 1, 0 });
        if (uuid.isEmpty())
            return refused;
        if (!userFileHolds(folders.userFile(), uuid.toStdString()))
            return notOnDisk;
    }
    return allOnDisk;
}
} // namespace

TEST(TwoInstancesSaving, EveryPresetSavedByEitherIsOnDisk)
{
    const PresetTestFolders folders;
    folders.writeFactory(factoryText);
    folders.writeUser(R"({"TS3X": {"sections": [{"section": "User", "presets": []}]}})");

    const auto outcomes = race({ [&] { return savePresets(folders, "A"); }, [&] { return savePresets(folders, "B"); } });
    EXPECT_EQ(outcomes, (std::vector<int> { allOnDisk, allOnDisk }));

    std::vector<std::string> expected;
    for (const char* who : { "A", "B" })
        for (int round = 0; round < rounds; ++round)
            expected.push_back(who + std::string(" ") + std::to_string(round));
    std::vector<std::string> onDisk;
    const json document = json::parse(PresetTestFolders::read(folders.userFile()));
    for (const json& entry : document["TS3X"]["sections"][0]["presets"])
        onDisk.push_back(entry.at("name").get<std::string>());
    std::sort(onDisk.begin(), onDisk.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(onDisk, expected);
}

TEST(TwoInstancesSaving, EveryPreferenceSetByEitherIsOnDisk)
{
    const SandboxedHome home("qvn-prefs-race");
    const std::string domain = makePreferencesDomain("");
    const auto file = TKQPreferenceStore::fileFor(domain);
    const auto setKeys = [&](const std::string& who) {
        for (int round = 0; round < rounds; ++round)
        {
            const std::string key = who + std::to_string(round);
            PrefType(domain, key).setInt(round);
            synchronizePreferences(domain);
            if (!json::parse(PresetTestFolders::read(file)).contains(key))
                return notOnDisk;
        }
        return allOnDisk;
    };

    const auto outcomes = race({ [&] { return setKeys("A"); }, [&] { return setKeys("B"); } });
    EXPECT_EQ(outcomes, (std::vector<int> { allOnDisk, allOnDisk }));

    const json onDisk = json::parse(PresetTestFolders::read(file));
    for (const char* who : { "A", "B" })
        for (int round = 0; round < rounds; ++round)
            EXPECT_EQ(onDisk.value(who + std::to_string(round), -1), round) << who << round;
}
