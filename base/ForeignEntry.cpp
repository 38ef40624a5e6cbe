/*
 * Words a ForeignEntry for the user: which link or file was refused, who else may write its
 * folder, and which commands would end that. foreignEntryText gives the full account,
 * foreignEntryClause the same without its full stop, and foreignEntryBrief a short form. All draw
 * on the same helpers, which turn ids into account names and writers into chmod or setfacl
 * commands. No state is kept, and accounts are looked up anew for each text.
 */
#include "base/ForeignEntry.h"

#include "base/Accounts.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// For prose only: a double quote inside the path stays as it is, so paths within commands go
// through shellQuoted instead.
std::string quoted(const fs::path& path)
{
    std::string text(1, '"');
    text += path.string();
    text += '"';
    return text;
}

// As a shell reads it: in single quotes, each single quote closed, escaped and opened again.
std::string shellQuoted(const fs::path& path)
{
    // A folder named it's becomes 'it'\''s', which a shell reads back as the one word it's.
    std::string text(1, '\'');
    for (const char character : path.string())
        text += character == '\'' ? std::string("'\\''") : std::string(1, character);
    text += '\'';
    return text;
}

std::string userText(uid_t user)
{
    // An id without an account still gives a usable text: "the user of id 1001" in place of "the
    // user "guest" (user id 1001)".
    const auto name = Accounts::userNameOf(user);
    return name ? "the user \"" + *name + "\" (user id " + std::to_string(user) + ")" : "the user of id " + std::to_string(user);
}

std::string groupText(gid_t group)
{
    const auto entry = Accounts::groupOf(group);
    return entry ? "the group \"" + entry->name + "\"" : "the group of id " + std::to_string(group);
}

// As setfacl takes it: the name, or the number where it has none.
std::string aclQualifier(const OtherWriter& writer)
{
    // Meant for the two ACL kinds alone: any kind but aclUser is looked up as a group, so callers
    // check the kind first.
    if (writer.kind == OtherWriter::Kind::aclUser)
        return Accounts::userNameOf(writer.id).value_or(std::to_string(writer.id));
    const auto group = Accounts::groupOf(writer.id);
    return group ? group->name : std::to_string(writer.id);
}

std::string writerText(const OtherWriter& writer)
{
    switch (writer.kind)
    {
        case OtherWriter::Kind::owner:
            return "its owner, " + userText(writer.id);
        case OtherWriter::Kind::group:
            return groupText(writer.id);
        case OtherWriter::Kind::everyone:
            return "every user";
        case OtherWriter::Kind::aclUser:
            return userText(writer.id) + " through its ACL entry \"user:" + aclQualifier(writer) + "\"";
        case OtherWriter::Kind::aclGroup:
            return groupText(writer.id) + " through its ACL entry \"group:" + aclQualifier(writer) + "\"";
        case OtherWriter::Kind::unknownAcl:
            // For this kind id carries the errno that folderAccessOf met when reading the ACL, not
            // an account, so it must not reach userText or groupText.
            return std::string("whoever its ACL names (the ACL could not be read: ") + std::strerror(static_cast<int>(writer.id)) + ")";
    }
    return {};
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    // The test for the first item comes before the one for the last, so a single item gets no "
    // and ". With three items, i = 1 adds ", " and i = 2 adds " and ".
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// The commands that leave the folder to the user alone; none where another user owns it, or where its ACL
// could not be read.
std::vector<std::string> mendsOf(const ForeignEntry& entry)
{
    std::vector<std::string> mends;
    const std::string folder = shellQuoted(entry.folder);
    for (const OtherWriter& writer : entry.writers)
        switch (writer.kind)
        {
            case OtherWriter::Kind::owner:
            case OtherWriter::Kind::unknownAcl:
                // Drops the commands gathered so far as well: with a group and an unreadable ACL,
                // chmod g-w alone could not be said to leave the folder to the user.
                return {};
            case OtherWriter::Kind::group:
                mends.push_back("chmod g-w " + folder);
                break;
            case OtherWriter::Kind::everyone:
                mends.push_back("chmod o-w " + folder);
                break;
            case OtherWriter::Kind::aclUser:
                // Removes the whole entry, so the account also loses what reading or searching the
                // entry gave it; the chmod commands take the write bit alone.
                mends.push_back("setfacl -x u:" + aclQualifier(writer) + " " + folder);
                break;
            case OtherWriter::Kind::aclGroup:
                mends.push_back("setfacl -x g:" + aclQualifier(writer) + " " + folder);
                break;
        }
    return mends;
}

std::string whoElseWrites(const ForeignEntry& entry)
{
    std::vector<std::string> writers;
    for (const OtherWriter& writer : entry.writers)
        writers.push_back(writerText(writer));
    // Needs at least one writer, or the sentence has no subject; foreignEntryText checks for that
    // before it calls.
    return listed(writers) + " may write too";
}

std::string joinedMends(const std::vector<std::string>& mends)
{
    std::string commands;
    for (size_t i = 0; i < mends.size(); ++i)
        commands += (i == 0 ? "" : "; ") + mends[i];
    return commands;
}

std::string ownerText(uid_t owner)
{
    return owner == 0 ? std::string("an administrator") : userText(owner);
}

std::string mendText(const ForeignEntry& entry)
{
    const std::vector<std::string> mends = mendsOf(entry);
    if (entry.writers.empty() || mends.empty())
        return "Keep the file in a folder of your own.";
    const std::string commands = joinedMends(mends);
    // Changing a folder's mode or ACL takes its owner or root, so in another owner's folder the
    // commands are worded as a request to that owner.
    if (entry.folderOwner != ::geteuid())
        return "Keep the file in a folder of your own, or ask " + ownerText(entry.folderOwner) + ", who owns " + quoted(entry.folder)
               + ", to run: " + commands + ".";
    return "To make " + quoted(entry.folder) + " yours alone: " + commands + ".";
}
} // namespace

std::string foreignEntryText(const ForeignEntry& entry)
{
    const std::string where = " in " + quoted(entry.folder);
    const std::string shared = entry.writers.empty() ? std::string() : ", which " + whoElseWrites(entry);
    // Tested before the owner is looked at: here owner is that of the file itself (readWholeFile
    // passes its st_uid), so the wording for links would not fit.
    if (entry.severalNames)
        return "the file " + quoted(entry.entry) + " has more than one name (a hard link) and lies" + where + shared
               + ", so another user could have made it a name of any file of yours: it is neither read nor written. Remove "
               + quoted(entry.entry) + " unless you gave it that name yourself. " + mendText(entry);
    const std::string followed = ": it is not followed, so that nobody else chooses which of your files are read or written. ";
    // Another user's link is refused for its owner, whoever may write the folder. Tightening the
    // folder would not change that, so mendText is left out and removing the link is advised.
    if (!Accounts::isUserOrRoot(entry.owner))
        return "it leads through the link " + quoted(entry.entry) + " of " + userText(entry.owner) + where + shared
               + followed + "Remove that link, or keep the file in a folder of your own.";
    // The user is compared first, so a process running as root reads "your own link" for a link of
    // owner 0.
    const std::string whose = entry.owner == ::geteuid() ? "your own link " : "root's link ";
    // For the user's link /srv/a/x in a folder its group may write, this starts: it leads through
    // your own link "/srv/a/x" in "/srv/a", which the group "staff" may write too.
    return "it leads through " + whose + quoted(entry.entry) + where + shared
           + ", so another user could have put that link there or moved it there" + followed + mendText(entry);
}

std::string foreignEntryClause(const ForeignEntry& entry)
{
    std::string text = foreignEntryText(entry);
    // Takes off one full stop, so that the caller can continue the sentence. The test for empty
    // comes first because back() on an empty string is undefined.
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::string foreignEntryBrief(const ForeignEntry& entry)
{
    if (!entry.severalNames && !Accounts::isUserOrRoot(entry.owner))
        return "the link " + quoted(entry.entry) + " belongs to " + userText(entry.owner) + ". Remove it.";
    std::vector<std::string> writers;
    // ACL writers are named by their entry alone, without the account name and id that writerText
    // puts before it; the other kinds keep writerText's wording.
    for (const OtherWriter& writer : entry.writers)
        writers.push_back(writer.kind == OtherWriter::Kind::aclUser    ? "its ACL entry \"user:" + aclQualifier(writer) + "\""
                          : writer.kind == OtherWriter::Kind::aclGroup ? "its ACL entry \"group:" + aclQualifier(writer) + "\""
                                                                       : writerText(writer));
    const std::vector<std::string> mends = mendsOf(entry);
    // No commands is tested first, since joinedMends would give an empty string to run. With
    // commands and a folder of owner 0, a user other than root reads "Ask an administrator to run
    // chmod g-w '/srv/a'."
    const std::string mend = mends.empty()                       ? "Keep the file in a folder of your own."
                             : entry.folderOwner != ::geteuid() ? "Ask " + ownerText(entry.folderOwner) + " to run " + joinedMends(mends) + "."
                                                                : "Run " + joinedMends(mends) + ".";
    return quoted(entry.folder) + (entry.severalNames ? ", where a file of several names lies, " : ", where a link on the way lies, ")
           + "may be written by " + listed(writers) + " too. " + mend;
}
