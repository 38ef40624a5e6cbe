#include "plugin/TKQPresetPaths.h"

#include "base/ScopedEnvironment.h"
#include "base/TKQAssetPaths.h"
#include "base/UserHomeFolder.h"
#include "plugin/TKQPreferenceStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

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

TEST(TKQPresetPaths, UserPathFollowsTheHomeFolder)
{
    const ScopedEnvironment environment({ { "HOME", "/tmp/qvn-home" } });
    EXPECT_EQ(TKQPresetPaths::resolveUserPath(TKQPresetPaths::userPresetPath).getFullPathName(),
              "/tmp/qvn-home/Music/Quorvane/QvnUserPresets.json");
    EXPECT_EQ(TKQPresetPaths::resolveUserPath("/abs/file.json").getFullPathName(), "/abs/file.json");
}

// Every per-user folder comes from one home: $HOME when it is absolute, otherwise the user's home in
// the password database, never the root folder or the folder the host was started in.
TEST(TKQPresetPaths, EveryUserFolderFollowsOneHomeAndAnUnusableHomeIsTheDatabasesOne)
{
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const std::filesystem::path databaseHome = user->pw_dir;
    ASSERT_TRUE(databaseHome.is_absolute());

    const struct
    {
        const char* what;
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
        const ScopedEnvironment environment({ { "HOME", row.home }, { "XDG_CONFIG_HOME", std::nullopt }, { "XDG_DATA_HOME", std::nullopt } });
        EXPECT_EQ(userHomeFolder(), row.expected);
        EXPECT_EQ(TKQPresetPaths::resolveUserPath(TKQPresetPaths::userPresetPath).getFullPathName().toStdString(),
                  (row.expected / "Music/Quorvane/QvnUserPresets.json").string());
        EXPECT_EQ(TKQPreferenceStore::fileFor("com.quorvane"), row.expected / ".config/Quorvane/com.quorvane.json");
        const auto assets = TKQAssetPaths::platformAssetCandidates("/Library/Application Support/Quorvane/v3.15.0/0093_i18n.gz", {});
        ASSERT_FALSE(assets.empty());
        EXPECT_EQ(assets.front(), row.expected / ".local/share/Quorvane/v3.15.0/0093_i18n.gz");
    }
}
