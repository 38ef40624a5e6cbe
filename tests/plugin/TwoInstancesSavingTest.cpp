#include "base/SandboxedHome.h"
#include "plugin/PresetTestFolders.h"
#include "plugin/PresetTestProcessor.h"

#include "plugin/PrefType.h"
#include "plugin/TKQPreferenceStore.h"
#include "plugin/TKQPresetController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Two instances (two tracks of one session in two hosts, a host and the Standalone) saving into the
// same file at nearly the same moment: each is a process of its own, both start together and save
// in turn as fast as they can. Every save reported as done is on disk when it is reported, and
// stays there: none is lost to the other's save, none refused. Preferences are never waited for:
// a value stays set until a synchronize writes it, and is then on disk and stays there.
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

// home: the racer's own home, when it is not the folders' one.
Outcome savePresets(const PresetTestFolders& folders, const std::string& who, const std::filesystem::path& home = {})
{
    if (!home.empty())
        ::setenv("HOME", home.c_str(), 1);
    const std::filesystem::path userFile = home.empty() ? folders.userFile() : home / "Music" / "Quorvane" / "QvnUserPresets.json";
    PresetTestProcessor processor;
    TKQPresetController controller(processor, processor.pluginState);
    controller.bundleFolder = folders.bundle();
    controller.initialisePresetFiles();
    for (int round = 0; round < rounds; ++round)
    {
        const juce::String uuid = controller.saveNewPreset(who + " " + std::to_string(round), "", "", { 1, 2, 2, 1, 0 });
        if (uuid.isEmpty())
            return refused;
        if (!userFileHolds(userFile, uuid.toStdString()))
            return notOnDisk;
    }
    return allOnDisk;
}

void expectEveryPresetOf(const std::filesystem::path& file)
{
    std::vector<std::string> expected;
    for (const char* who : { "A", "B" })
        for (int round = 0; round < rounds; ++round)
            expected.push_back(who + std::string(" ") + std::to_string(round));
    std::vector<std::string> onDisk;
    const json document = json::parse(PresetTestFolders::read(file));
    for (const json& entry : document["TS3X"]["sections"][0]["presets"])
        onDisk.push_back(entry.at("name").get<std::string>());
    std::sort(onDisk.begin(), onDisk.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(onDisk, expected);
}

const char* const emptyUserText = R"({"TS3X": {"sections": [{"section": "User", "presets": []}]}})";

// Sets a key per round and synchronizes. A synchronize never waits for the other instance: one that
// found the file held leaves the value for the next, so the racer synchronizes again until its value
// is on disk, as the next change or the next editor would. config: the racer's own configuration
// folder, when it is not the sandbox's.
Outcome setPreferences(const std::string& domain, const std::string& who, const std::filesystem::path& config = {})
{
    if (!config.empty())
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const auto file = TKQPreferenceStore::fileFor(domain);
    // No file yet while the other instance's first write is in flight.
    const auto onDisk = [&file](const std::string& key) { return json::parse(PresetTestFolders::read(file), nullptr, false).contains(key); };
    for (int round = 0; round < rounds; ++round)
    {
        const std::string key = who + std::to_string(round);
        PrefType(domain, key).setInt(round);
        synchronizePreferences(domain);
        for (int retry = 0; !onDisk(key); ++retry)
        {
            if (retry == 2000)
                return notOnDisk;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            synchronizePreferences(domain);
        }
    }
    return allOnDisk;
}

void expectEveryPreferenceIn(const std::filesystem::path& file)
{
    const json onDisk = json::parse(PresetTestFolders::read(file));
    for (const char* who : { "A", "B" })
        for (int round = 0; round < rounds; ++round)
            EXPECT_EQ(onDisk.value(who + std::to_string(round), -1), round) << who << round;
}
} // namespace

TEST(TwoInstancesSaving, EveryPresetSavedByEitherIsOnDisk)
{
    const PresetTestFolders folders;
    folders.writeFactory(factoryText);
    folders.writeUser(emptyUserText);

    const auto outcomes = race({ [&] { return savePresets(folders, "A"); }, [&] { return savePresets(folders, "B"); } });
    EXPECT_EQ(outcomes, (std::vector<int> { allOnDisk, allOnDisk }));
    expectEveryPresetOf(folders.userFile());
}

// Two homes whose user preset file is a link to one shared file (a dotfile manager, a shared
// studio folder): the two names of the file take turns as one, as the lock lies beside the shared file.
TEST(TwoInstancesSaving, EveryPresetSavedThroughEitherOfTwoNamesOfOneFileIsOnDisk)
{
    const PresetTestFolders folders;
    folders.writeFactory(factoryText);
    folders.writeUser(emptyUserText);
    const std::filesystem::path root = folders.userFolder().parent_path().parent_path().parent_path();
    std::vector<std::filesystem::path> homes;
    for (const char* name : { "home-a", "home-b" })
    {
        const std::filesystem::path home = root / name;
        std::filesystem::create_directories(home / "Music" / "Quorvane");
        std::filesystem::create_symlink(folders.userFile(), home / "Music" / "Quorvane" / "QvnUserPresets.json");
        homes.push_back(home);
    }

    const auto outcomes = race({ [&] { return savePresets(folders, "A", homes[0]); }, [&] { return savePresets(folders, "B", homes[1]); } });
    EXPECT_EQ(outcomes, (std::vector<int> { allOnDisk, allOnDisk }));
    expectEveryPresetOf(folders.userFile());
    for (const auto& home : homes)
        EXPECT_TRUE(std::filesystem::is_symlink(home / "Music" / "Quorvane" / "QvnUserPresets.json"));
}

TEST(TwoInstancesSaving, EveryPreferenceSetByEitherIsOnDisk)
{
    const SandboxedHome home("qvn-prefs-race");
    const std::string domain = makePreferencesDomain("");

    const auto outcomes = race({ [&] { return setPreferences(domain, "A"); }, [&] { return setPreferences(domain, "B"); } });
    EXPECT_EQ(outcomes, (std::vector<int> { allOnDisk, allOnDisk }));
    expectEveryPreferenceIn(TKQPreferenceStore::fileFor(domain));
}

// Two configuration folders whose preference file is a link to one shared file take turns as one.
TEST(TwoInstancesSaving, EveryPreferenceSetThroughEitherOfTwoNamesOfOneFileIsOnDisk)
{
    const SandboxedHome home("qvn-prefs-race");
    const std::string domain = makePreferencesDomain("");
    const std::filesystem::path shared = home.folder / "shared" / "preferences.json";
    std::filesystem::create_directories(shared.parent_path());
    std::ofstream(shared) << "{}";
    std::vector<std::filesystem::path> configs;
    for (const char* name : { "config-a", "config-b" })
    {
        const std::filesystem::path config = home.folder / name;
        std::filesystem::create_directories(config / "Quorvane");
        std::filesystem::create_symlink(shared, config / "Quorvane" / (domain + ".json"));
        configs.push_back(config);
    }

    const auto outcomes = race({ [&] { return setPreferences(domain, "A", configs[0]); }, [&] { return setPreferences(domain, "B", configs[1]); } });
    EXPECT_EQ(outcomes, (std::vector<int> { allOnDisk, allOnDisk }));
    expectEveryPreferenceIn(shared);
}
