#include "target/settings/StandaloneSettingsFile.h"

#include "base/HostileEntries.h"
#include "base/ScopedEnvironment.h"
#include "base/ScratchFolder.h"
#include "base/UserHomeFolder.h"
#include "target/settings/AtomicPropertiesFile.h"
#include "target/settings/SettingsFileStart.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <filesystem>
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

// HOME given through a link and ".." (HOME=<scratch>/link/../home, the link leading to real/inner): the
// settings file is the one the system reaches, under <scratch>/real/home, and the settings are read from the
// very file the writer then replaces. The file under <scratch>/home, which JUCE's File names
// by dropping "link/.." as text, stays byte for byte.
TEST(StandaloneSettingsFile, AHomeThroughALinkAndParentIsReadAndWrittenWhereTheSystemReachesIt)
{
    const juce::ScopedJuceInitialiser_GUI messageThread;
    const ScratchFolder scratch("qvn-linked-settings");
    const std::filesystem::path root = std::filesystem::canonical(scratch.path);
    std::filesystem::create_directories(root / "real" / "inner");
    std::filesystem::create_symlink(root / "real" / "inner", root / "link");
    const std::filesystem::path usersFile = root / "real/home/.config" / (applicationName + ".settings");
    const std::filesystem::path textFile = root / "home/.config" / (applicationName + ".settings");
    const std::string textBytes = "<PROPERTIES><VALUE name=\"windowX\" val=\"7\"/></PROPERTIES>";
    std::filesystem::create_directories(usersFile.parent_path());
    std::filesystem::create_directories(textFile.parent_path());
    HostileEntries::writeFile(usersFile, "<PROPERTIES><VALUE name=\"windowX\" val=\"312\"/></PROPERTIES>");
    HostileEntries::writeFile(textFile, textBytes);

    const ScopedEnvironment environment({ { "HOME", (root / "link/../home").string() } });
    const std::filesystem::path file = standaloneSettingsFile(userHomeFolder(), applicationName);
    EXPECT_EQ(file, usersFile);
    {
        const SettingsFileStart start = startSettingsFile(file, applicationName);
        ASSERT_EQ(start.state, SettingsFileStart::State::fromFile);
        AtomicPropertiesFile settings(file, start.bytes, standaloneSettingsLimits);
        EXPECT_EQ(settings.getIntValue("windowX"), 312);
        settings.setValue("windowY", -20);
        ASSERT_TRUE(settings.writeIfNeeded());
    }
    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    juce::PropertiesFile written(juce::File(juce::String::fromUTF8(usersFile.c_str())), options);
    EXPECT_EQ(written.getIntValue("windowX"), 312);
    EXPECT_EQ(written.getIntValue("windowY"), -20);
    EXPECT_EQ(HostileEntries::at(textFile).content, textBytes);
}
} // namespace
