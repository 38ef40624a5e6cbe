#include "target/settings/StandaloneSettingsFile.h"

#include "base/ScopedEnvironment.h"
#include "base/UserHomeFolder.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace
{
const std::string applicationName = "Qvn Tessaline 3";

// Users keep the file JUCE's Standalone application always used: same folder, same name.
TEST(StandaloneSettingsFile, IsTheFileJuceUsedForAnAbsoluteHome)
{
    const ScopedEnvironment environment({ { "HOME", "/srv/users/ada" } });
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    EXPECT_EQ(standaloneSettingsFile(userHomeFolder(), applicationName).string(),
              options.getDefaultFile().getFullPathName().toStdString());
    EXPECT_EQ(standaloneSettingsFile(userHomeFolder(), applicationName), "/srv/users/ada/.config/Qvn Tessaline 3.settings");
}

// An empty or relative HOME gave JUCE "/.config" or a folder under the current one; the settings file
// follows the home every other per-user file follows instead, and without one there is no file at all.
TEST(StandaloneSettingsFile, FollowsTheUsersHomeAndIsNoneWithoutOne)
{
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const std::filesystem::path expected = std::filesystem::path(user->pw_dir) / ".config/Qvn Tessaline 3.settings";
    for (const std::optional<std::string>& home : { std::optional<std::string>(), std::optional<std::string>(""),
                                                     std::optional<std::string>("relative/home"), std::optional<std::string>("./home") })
    {
        SCOPED_TRACE(home.value_or("unset"));
        const ScopedEnvironment environment({ { "HOME", home } });
        EXPECT_EQ(standaloneSettingsFile(userHomeFolder(), applicationName), expected);
    }
    EXPECT_EQ(standaloneSettingsFile({}, applicationName), std::filesystem::path());
}
} // namespace
