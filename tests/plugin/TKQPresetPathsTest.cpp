/*
 * Checks which bundle folder belongs to a plugin binary and where a user's presets, preferences
 * and translation assets are looked up once the home folder is known. Most tests set HOME for a
 * scope and compare the paths that the separate lookups return, so a lookup that resolved the home
 * in its own way would stand out. The last test also builds a small tree with symbolic links on
 * disk, then loads and saves through the preset controller and the preference store. The
 * environment has to be in place before the paths are asked for, because they are derived from it.
 */
#include "plugin/TKQPresetPaths.h"

#include "base/HostileEntries.h"
#include "base/ScopedEnvironment.h"
#include "base/ScratchFolder.h"
#include "base/TKQAssetPaths.h"
#include "base/UserHomeFolder.h"
#include "plugin/PresetTestProcessor.h"
#include "plugin/TKQPreferenceStore.h"
#include "plugin/TKQPresetController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

// The depth of the binary differs by format: three levels below the bundle for .vst3 and
// .component, one level for .lv2. Where no parent is a plugin bundle, as with the standalone
// program, the answer is the folder that holds the binary.
TEST(TKQPresetPaths, BundleFolderOfEachPluginFormat)
{
    const struct
    {
        const char* binary;
        const char* bundle;
    } cases[] = {
        { "/p/Qvn Tessaline 3.vst3/Contents/x86_64-linux/Qvn Tessaline 3.so", "/p/Qvn Tessaline 3.vst3" },
        { "/p/Qvn Tessaline 3.component/Contents/MacOS/Qvn Tessaline 3", "/p/Qvn Tessaline 3.component" },
        { "/p/Qvn Tessaline 3.lv2/libQvn Tessaline 3.so", "/p/Qvn Tessaline 3.lv2" },
        { "/p/Standalone/Qvn Tessaline 3", "/p/Standalone" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKQPresetPaths::bundleFolderOf(juce::File(c.binary)).getFullPathName(), c.bundle) << c.binary;
}

// The constant preset path is relative to the user and gets the home put in front.
TEST(TKQPresetPaths, UserPathFollowsTheHomeFolder)
{
    const ScopedEnvironment environment({ { "HOME", "/tmp/qvn-home" } });
    EXPECT_EQ(TKQPresetPaths::resolveUserPath(TKQPresetPaths::userPresetPath).getFullPathName(),
              "/tmp/qvn-home/Music/Quorvane/QvnUserPresets.json");
    // An absolute path comes back unchanged even though HOME is set, so a caller may pass either
    // kind.
    EXPECT_EQ(TKQPresetPaths::resolveUserPath("/abs/file.json").getFullPathName(), "/abs/file.json");
}

// Every per-user folder comes from one home: $HOME when it is absolute, otherwise the user's home in
// the password database, never the root folder or the folder the host was started in.
TEST(TKQPresetPaths, EveryUserFolderFollowsOneHomeAndAnUnusableHomeIsTheDatabasesOne)
{
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    // Copied at once, because getpwuid returns static storage that a later lookup in the same
    // process may overwrite.
    const std::filesystem::path databaseHome = user->pw_dir;
    // The fallback rows expect this folder as an absolute home, so they would prove nothing if the
    // database held a relative one.
    ASSERT_TRUE(databaseHome.is_absolute());

    const struct
    {
        const char* what;
        // No value means the variable is removed, which is a different case from a variable set to
        // an empty text.
        std::optional<std::string> home;
        std::filesystem::path expected;
    } rows[] = {
        { "unset", std::nullopt, databaseHome },
        { "empty", "", databaseHome },
        { "relative", "relative/home", databaseHome },
        { "relative to the current folder", "./home", databaseHome },
        { "absolute", "/srv/users/ada", "/srv/users/ada" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Both XDG variables would take precedence over the defaults below the home, so they are
        // removed to make .config and .local/share depend on HOME alone.
        const ScopedEnvironment environment({ { "HOME", row.home }, { "XDG_CONFIG_HOME", std::nullopt }, { "XDG_DATA_HOME", std::nullopt } });
        EXPECT_EQ(userHomeFolder(), row.expected);
        EXPECT_EQ(TKQPresetPaths::resolveUserPath(TKQPresetPaths::userPresetPath).getFullPathName().toStdString(),
                  (row.expected / "Music/Quorvane/QvnUserPresets.json").string());
        EXPECT_EQ(TKQPreferenceStore::fileFor("com.quorvane"), row.expected / ".config/Quorvane/com.quorvane.json");
        // The request names the system-wide macOS location; the first candidate has to be the
        // per-user counterpart, with the part after "Application Support" kept.
        const auto assets = TKQAssetPaths::platformAssetCandidates("/Library/Application Support/Quorvane/v3.15.0/0093_i18n.gz", {});
        ASSERT_FALSE(assets.empty());
        EXPECT_EQ(assets.front(), row.expected / ".local/share/Quorvane/v3.15.0/0093_i18n.gz");
    }
}

namespace
{
void writeFile(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // a test reads them.
    std::ofstream(file, std::ios::binary) << text;
}

// Every entry under a folder with its bytes, to show that nothing there changed.
std::map<std::string, std::string> entriesUnder(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> entries;
    // Folders are recorded too, with empty text, so a new or vanished empty folder also changes
    // the map.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        entries[entry.path().lexically_relative(folder).string()] = entry.is_regular_file() ? HostileEntries::at(entry.path()).content : "";
    return entries;
}
} // namespace

// A home given through a link and ".." (HOME=<scratch>/link/../home, the link leading to real/inner) is
// <scratch>/real/home as the system reaches it; JUCE's File, which drops "link/.." by text, would name
// <scratch>/home. Each store reads the user's own file there and writes back into it, and the folder the
// text names, with files of its own, stays byte for byte. Where the link leads nowhere, the system
// reaches no folder and the home is taken by text, the same for every store.
TEST(TKQPresetPaths, AHomeThroughALinkAndParentIsTheFolderTheSystemReachesForEveryStore)
{
    const ScratchFolder scratch("qvn-linked-home");
    // The scratch folder may itself lie behind a link; without its canonical form the expected
    // paths would differ from the resolved home in their first part.
    const std::filesystem::path root = std::filesystem::canonical(scratch.path);
    std::filesystem::create_directories(root / "real" / "inner");
    std::filesystem::create_symlink(root / "real" / "inner", root / "link");
    // The target is not created, so following this link fails.
    std::filesystem::create_symlink(root / "nowhere" / "inner", root / "dangling");

    const std::string userPresets = R"({"TS3X": {"sections": [{"section": "User", "presets": [)"
                                    R"({"name": "Mine", "uuid": "u-1", "values": {"0": 1, "1": 4, "2": 3, "3": 1, "4": 2}}]}]}})";
    const std::string textPresets = R"({"TS3X": {"sections": [{"section": "User", "presets": [)"
                                    R"({"name": "Elsewhere", "uuid": "e-1", "values": {"1": 1}}]}]}})";
    const std::string presetFile = "Music/Quorvane/QvnUserPresets.json";
    const std::string preferenceFile = ".config/Quorvane/com.quorvane.json";
    const std::string translations = ".local/share/Quorvane/v3.15.0/0093_i18n.gz";

    const std::filesystem::path systemHome = root / "real" / "home";
    const std::filesystem::path textHome = root / "home";
    writeFile(systemHome / presetFile, userPresets);
    writeFile(systemHome / preferenceFile, R"({"Theme": "Dark"})");
    writeFile(textHome / presetFile, textPresets);
    writeFile(textHome / preferenceFile, R"({"Theme": "Light"})");
    // Taken after both homes are filled and before any store runs, for the comparison at the end.
    const auto textHomeBefore = entriesUnder(textHome);

    const struct
    {
        const char* what;
        std::string home;
        // In the row ending in "..", the folder "sub" does not exist, yet the path still has to
        // end at the system's home: the part that exists is followed through the link and the rest
        // is settled by text.
        std::filesystem::path expected;
    } paths[] = {
        { "through a link and ..", (root / "link/../home").string(), systemHome },
        { "through a link, .. and .", (root / "link/./../home/.").string(), systemHome },
        { "ending in ..", (root / "link/../home/sub/..").string(), systemHome },
        { "through a link that leads nowhere", (root / "dangling/../home").string(), textHome },
        { "with . alone", (root / "./real/home/").string(), systemHome },
    };
    for (const auto& row : paths)
    {
        SCOPED_TRACE(row.what);
        const ScopedEnvironment environment({ { "HOME", row.home }, { "XDG_CONFIG_HOME", std::nullopt }, { "XDG_DATA_HOME", std::nullopt } });
        EXPECT_EQ(userHomeFolder(), row.expected);
        EXPECT_EQ(TKQPresetPaths::resolveUserPath(TKQPresetPaths::userPresetPath).getFullPathName().toStdString(),
                  (row.expected / presetFile).string());
        EXPECT_EQ(TKQPreferenceStore::fileFor("com.quorvane"), row.expected / preferenceFile);
        const auto assets = TKQAssetPaths::platformAssetCandidates("/Library/Application Support/Quorvane/v3.15.0/0093_i18n.gz", {});
        ASSERT_FALSE(assets.empty());
        EXPECT_EQ(assets.front(), row.expected / translations);
    }

    const ScopedEnvironment environment({ { "HOME", (root / "link/../home").string() }, { "XDG_CONFIG_HOME", std::nullopt } });
    {
        // The controller refers to the processor and its state, so it is declared second and
        // destroyed first.
        PresetTestProcessor processor;
        TKQPresetController controller(processor, processor.pluginState);
        controller.bundleFolder = juce::File((root / "bundle").string()); // no factory presets
        controller.initialisePresetFiles();
        // Finding "Mine" alone shows that the file with "Elsewhere" was not read or merged.
        ASSERT_EQ(controller.presets.size(), 1u);
        EXPECT_EQ(controller.presets[0].name, "Mine");
        // 36 characters is the length of a UUID in text form, the identifier of the new preset.
        ASSERT_EQ(controller.saveNewPreset("Second", "", "", { 1, 2, 2, 1, 0 }).length(), 36);
        const auto saved = nlohmann::json::parse(HostileEntries::at(systemHome / presetFile).content);
        const auto& presets = saved["TS3X"]["sections"][0]["presets"];
        ASSERT_EQ(presets.size(), 2u);
        EXPECT_EQ(presets[0]["name"], "Mine");
        EXPECT_EQ(presets[1]["name"], "Second");
    }

    auto& store = TKQPreferenceStore::shared();
    EXPECT_EQ(store.copyValue("com.quorvane", "Theme"), "Dark");
    store.setValue("com.quorvane", "Zoom", 150);
    // The value has to reach the disk before the file is read back.
    store.synchronize("com.quorvane");
    // The whole object is compared, so losing the existing Theme while adding Zoom would fail.
    EXPECT_EQ(nlohmann::json::parse(HostileEntries::at(systemHome / preferenceFile).content),
              (nlohmann::json { { "Theme", "Dark" }, { "Zoom", 150 } }));

    EXPECT_EQ(entriesUnder(textHome), textHomeBefore);
}
