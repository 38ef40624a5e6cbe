#include "plugin/TKQPresetPaths.h"

#include "base/TKQAssetPaths.h"
#include "base/UserHomeFolder.h"
#include "plugin/TKQPreferenceStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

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
    const char* const savedHome = std::getenv("HOME");
    const juce::String previous = savedHome != nullptr ? savedHome : "";
    ::setenv("HOME", "/tmp/qvn-home", 1);
    EXPECT_EQ(TKQPresetPaths::resolveUserPath(TKQPresetPaths::userPresetPath).getFullPathName(),
              "/tmp/qvn-home/Music/Quorvane/QvnUserPresets.json");
    EXPECT_EQ(TKQPresetPaths::resolveUserPath("/abs/file.json").getFullPathName(), "/abs/file.json");
    ::setenv("HOME", previous.toRawUTF8(), 1);
}

namespace
{
// Sets environment variables for the life of the object and puts the earlier values back.
class EnvironmentFor
{
public:
    explicit EnvironmentFor(std::vector<std::pair<const char*, std::optional<std::string>>> values)
    {
        for (const auto& [name, value] : values)
        {
            const char* before = std::getenv(name);
            saved.emplace_back(name, before != nullptr ? std::optional<std::string>(before) : std::nullopt);
            set(name, value);
        }
    }
    ~EnvironmentFor()
    {
        for (const auto& [name, value] : saved)
            set(name, value);
    }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;

private:
    static void set(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};
} // namespace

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
        const EnvironmentFor environment({ { "HOME", row.home }, { "XDG_CONFIG_HOME", std::nullopt }, { "XDG_DATA_HOME", std::nullopt } });
        EXPECT_EQ(userHomeFolder(), row.expected);
        EXPECT_EQ(TKQPresetPaths::resolveUserPath(TKQPresetPaths::userPresetPath).getFullPathName().toStdString(),
                  (row.expected / "Music/Quorvane/QvnUserPresets.json").string());
        EXPECT_EQ(TKQPreferenceStore::fileFor("com.quorvane"), row.expected / ".config/Quorvane/com.quorvane.json");
        const auto assets = TKQAssetPaths::platformAssetCandidates("/Library/Application Support/Quorvane/v3.15.0/0093_i18n.gz", {});
        ASSERT_FALSE(assets.empty());
        EXPECT_EQ(assets.front(), row.expected / ".local/share/Quorvane/v3.15.0/0093_i18n.gz");
    }
}
