#include "target/settings/SettingsFileLinks.h"

#include "base/ForeignLinks.h"
#include "base/HostileEntries.h"
#include "base/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;
using State = SettingsFileLinks::State;

const std::string fileName = "Qvn Tessaline 3.settings";

// Appended in steps: GCC 12 warns falsely about "\"" + a temporary string.
std::string quoted(const fs::path& path)
{
    std::string text(1, '"');
    text += path.string();
    text += '"';
    return text;
}

// What the Standalone makes of the links at its settings path before anything reads it: the damaged-file
// check for what is there, a first write for a file not made yet (also where the user's own link leads
// to nothing yet in a folder of theirs), and neither for another user's link on the way.
TEST(SettingsFileLinks, EachPathIsCheckedCreatedOrLeftByItsLinks)
{
    const struct Row
    {
        const char* what;
        std::function<void(const fs::path& file)> place;
        State state;
    } rows[] = {
        { "a file", [](const fs::path& file) { HostileEntries::writeFile(file, "<PROPERTIES/>"); }, State::toCheck },
        { "nothing", [](const fs::path& file) { fs::create_directories(file.parent_path()); }, State::notYetWritten },
        { "the user's link to a file",
          [](const fs::path& file) {
              HostileEntries::writeFile(file.parent_path() / "dotfiles" / "tessaline.settings", "<PROPERTIES/>");
              fs::create_symlink("dotfiles/tessaline.settings", file);
          },
          State::toCheck },
        { "the user's link to nothing yet in a folder of theirs",
          [](const fs::path& file) {
              fs::create_directories(file.parent_path() / "dotfiles");
              fs::create_symlink("dotfiles/tessaline.settings", file);
          },
          State::notYetWritten },
        { "the user's link into a missing folder: the check finds it unreadable", HostileEntries::makeDanglingLink, State::toCheck },
        { "a folder: the check finds it unreadable", HostileEntries::makeFolder, State::toCheck },
        { "a FIFO: the check moves it aside", HostileEntries::makeFifo, State::toCheck },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const ScratchFolder scratch { "qvn-settings-links" };
        const fs::path file = scratch.path / ".config" / fileName;
        row.place(file);
        const SettingsFileLinks links = settingsFileLinksOf(file, "Qvn Tessaline 3");
        EXPECT_EQ(links.state, row.state);
        EXPECT_TRUE(links.message.empty());
    }
}

// A link on the way that may be another user's: the message names the settings file, the entry not
// followed and its folder, says what becomes of the settings and what to do: another user's link by its
// owner and to be removed; the user's own link (or a file of several names) by who else may write its
// folder, with the command that leaves the folder to the user, and never as another user's.
TEST(SettingsFileLinks, ALinkThatMayBeAnotherUsersIsNamedWithWhatToDo)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    for (const ForeignLinks::Row& row : ForeignLinks::rows())
    {
        SCOPED_TRACE(row.what);
        const ScratchFolder scratch { "qvn-settings-foreign" };
        const ForeignLinks::Setup setup(scratch.path);
        const fs::path file = setup.home / ".config" / fileName;
        const fs::path link = row.place(file, setup);
        const SettingsFileLinks links = settingsFileLinksOf(file, "Qvn Tessaline 3");
        EXPECT_EQ(links.state, State::foreignLink);
        struct stat status {};
        ::lstat(link.c_str(), &status);
        const bool anothers = status.st_uid == ForeignLinks::anotherUser;
        std::vector<std::string> parts { quoted(file), quoted(link), quoted(link.parent_path()), "in memory for this run" };
        for (const char* part : anothers ? std::vector<const char*> { "(user id 65534)", "Remove that link" }
                                         : std::vector<const char*> { "may write too", "yours alone: " })
            parts.emplace_back(part);
        for (const std::string& part : parts)
            EXPECT_NE(links.message.find(part), std::string::npos) << part << " in " << links.message;
        if (!anothers)
        {
            EXPECT_EQ(links.message.find("user id 65534"), std::string::npos) << links.message;
        }
    }
}
} // namespace
