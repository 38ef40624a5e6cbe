/*
 * Builds refused entries by hand and checks the wording the user is shown for each, in a full and
 * a brief form. Each table row pairs an entry with an account look-up to fail, the phrases the
 * full text must hold and those it must not. The loop installs the row's fault, makes both texts
 * while it is in force, and then takes the remedy out of the full text to require the same remedy
 * in the brief one. The name helpers ask the system directly, so the expected phrases follow the
 * accounts of the machine the test runs on.
 */
#include "base/ForeignEntry.h"

#include "base/Accounts.h"
#include "base/FaultyFileSystemCalls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Step = FaultyFileSystemCalls::Step;
using Writer = OtherWriter::Kind;

// The name is copied into the returned string at once, because getpwuid hands out storage that a
// later look-up may overwrite. An id without an account gives its digits.
std::string userName(uid_t user)
{
    const passwd* entry = ::getpwuid(user);
    return entry != nullptr ? entry->pw_name : std::to_string(user);
}

// The first command of the text, or what it says to do where it has none.
std::string mendShown(const std::string& text)
{
    // The order matters where a text holds both commands: with every user and ACL entries as
    // writers, the chmod is the one the brief form has to repeat.
    for (const char* command : { "chmod ", "setfacl " })
        if (const size_t at = text.find(command); at != std::string::npos)
        {
            // The command ends with its quoted folder, so the cut runs from the command's first
            // letter through the second quote mark, as in chmod g-w '/home/ada/.config'. A folder
            // with an apostrophe is cut at that apostrophe, which leaves chmod g-w '/home/ada/it'
            // as the part to look for.
            const size_t opening = text.find('\'', at);
            return text.substr(at, text.find('\'', opening + 1) + 1 - at);
        }
    return text.find("Remove that link") != std::string::npos ? "Remove it." : "Keep the file in a folder of your own.";
}

// Like the user's name, with the digits standing in where the group database has no entry.
std::string groupName(gid_t group)
{
    const struct group* entry = ::getgrgid(group);
    return entry != nullptr ? entry->gr_name : std::to_string(group);
}

// What every refusal tells the user: the entry, the folder it lies in, who else may write that folder
// (by name, by number where a look-up fails) and the command that leaves it to the user alone. The user's
// own link is called theirs, never another user's; a link another user owns is called theirs.
TEST(ForeignEntryText, NamesTheEntryTheFolderWhoElseMayWriteItAndTheMend)
{
    // These paths serve as text only; the test creates none of them.
    const fs::path folder = "/home/ada/.config";
    const fs::path link = folder / "Quorvane";
    // The effective user makes a row's entry count as the user's own under whatever account the
    // test runs.
    const uid_t self = ::geteuid();
    // Several expected phrases spell this id out as 65534, so a change here has to be made in them
    // too.
    constexpr uid_t other = 65534;
    constexpr gid_t shared = 65534;
    const std::string folderQuoted = "'/home/ada/.config'";
    const struct Row
    {
        const char* what;
        // The number beside each writer depends on its kind: a user or group id, 0 for everyone,
        // or the errno of an ACL that could not be read. A last value, given in one row, is the
        // folder's owner.
        ForeignEntry entry;
        Step failing;
        std::vector<std::string> said;
        // Looked for in the full text only; the brief form is not checked against these.
        std::vector<std::string> unsaid;
    } rows[] = {
        { "the user's link in a folder of a shared group",
          { link, folder, self, false, { { Writer::group, shared } } },
          Step::none,
          { "your own link \"/home/ada/.config/Quorvane\"", "in \"/home/ada/.config\"", "the group \"" + groupName(shared) + "\" may write too",
            "could have put that link there", "chmod g-w " + folderQuoted },
          { "belongs to", "another user's link" } },
        { "the group cannot be looked up: its number",
          { link, folder, self, false, { { Writer::group, shared } } },
          Step::groupLookup,
          { "the group of id 65534 may write too", "chmod g-w " + folderQuoted },
          { "belongs to" } },
        { "an ACL's entries and every user",
          { link, folder, self, false, { { Writer::everyone, 0 }, { Writer::aclUser, other }, { Writer::aclGroup, shared } } },
          Step::none,
          { "every user, the user \"" + userName(other) + "\" (user id 65534) through its ACL entry \"user:" + userName(other)
                + "\" and the group \"" + groupName(shared) + "\" through its ACL entry \"group:" + groupName(shared) + "\" may write too",
            "chmod o-w " + folderQuoted, "setfacl -x u:" + userName(other) + " " + folderQuoted,
            "setfacl -x g:" + groupName(shared) + " " + folderQuoted },
          {} },
        { "an ACL's entries whose names cannot be looked up: numbers setfacl takes",
          { link, folder, self, false, { { Writer::aclUser, other } } },
          Step::userLookup,
          { "the user of id 65534 through its ACL entry \"user:65534\"", "setfacl -x u:65534 " + folderQuoted },
          {} },
        { "an ACL that could not be read: nothing to run",
          { link, folder, self, false, { { Writer::unknownAcl, EIO } } },
          Step::none,
          { "the ACL could not be read: Input/output error", "Keep the file in a folder of your own." },
          { "chmod", "setfacl" } },
        { "another user's folder: nothing the user can run",
          { link, folder, self, false, { { Writer::owner, other }, { Writer::group, shared } } },
          Step::none,
          { "its owner, the user \"" + userName(other) + "\"", "Keep the file in a folder of your own." },
          { "chmod" } },
        { "another user's link",
          { link, folder, other, false, {} },
          Step::none,
          { "the link \"/home/ada/.config/Quorvane\" of the user \"" + userName(other) + "\" (user id 65534)", "Remove that link" },
          { "your own link", "chmod" } },
        { "a file of several names",
          { folder / "prefs.json", folder, self, true, { { Writer::group, shared } } },
          Step::none,
          { "the file \"/home/ada/.config/prefs.json\" has more than one name", "neither read nor written",
            "chmod g-w " + folderQuoted },
          { "link \"" } },
        { "a folder the user does not own: its owner is asked to run the command",
          { link, folder, self, false, { { Writer::group, shared } }, other },
          Step::none,
          { "Keep the file in a folder of your own, or ask the user \"" + userName(other) + "\" (user id 65534), who owns "
            "\"/home/ada/.config\", to run: chmod g-w " + folderQuoted + "." },
          { "yours alone" } },
        { "a folder name a shell would split, quoted for it",
          { "/home/ada/it's mine/x", "/home/ada/it's mine", self, false, { { Writer::group, shared } } },
          Step::none,
          { "chmod g-w '/home/ada/it'\\''s mine'" },
          {} },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Declared before the object that installs it, so it outlives the installation. Rows with
        // Step::none leave the look-ups working.
        FaultyFileSystemCalls calls(FaultyFileSystemCalls::Fault { row.what, row.failing, EIO });
        const ScopedFileSystemCalls installed(calls);
        const std::string text = foreignEntryText(row.entry);
        const std::string brief = foreignEntryBrief(row.entry);
        // Integer arithmetic: for a full text of 300 characters the brief one may have at most
        // 199.
        EXPECT_LT(brief.size(), text.size() * 2 / 3) << brief;
        // The few words a form has room for name the folder (or the link) and what to do, as the whole text does.
        const bool anothersLink = !Accounts::isUserOrRoot(row.entry.owner) && !row.entry.severalNames;
        // Parentheses give one quote mark; braces would select the initializer list and make a
        // string of two characters.
        std::string named(1, '"');
        named += (anothersLink ? row.entry.entry : row.entry.folder).string();
        named += '"';
        for (const std::string& part : { named, mendShown(text) })
            EXPECT_NE(brief.find(part), std::string::npos) << part << " in " << brief;
        for (const std::string& part : row.said)
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        for (const std::string& part : row.unsaid)
            EXPECT_EQ(text.find(part), std::string::npos) << part << " in " << text;
    }
}
} // namespace
