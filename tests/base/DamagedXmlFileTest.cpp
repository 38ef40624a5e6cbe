#include "base/DamagedXmlFile.h"

#include "base/FaultyFileSystemCalls.h"
#include "base/ForeignLinks.h"
#include "base/HostileEntries.h"
#include "base/SandboxedHome.h"
#include "base/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using HostileEntries::Entry;
using State = DamagedXmlFileCheck::State;

constexpr XmlShapeLimits limits { 4096, 8, 20, 12 };
const std::string intactText = "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"a\" val=\"&quot;1&quot;\"/></PROPERTIES>\n";
// A write that ended early: the root element without its end tag.
const std::string cutOffText = intactText.substr(0, intactText.find("</PROPERTIES>"));
// One level deeper than the limits allow.
const std::string deepText = [] {
    std::string text;
    for (int i = 0; i < 9; ++i)
        text = "<a>" + text + "</a>";
    return text;
}();

// Twelve entries in their root: thirteen elements, one more than the limits allow.
const std::string crowdedText = [] {
    std::string text = "<PROPERTIES>";
    for (int i = 0; i < 12; ++i)
        text += "<VALUE name=\"n" + std::to_string(i) + "\" val=\"1\"/>";
    return text + "</PROPERTIES>";
}();
// 21 letters beyond ASCII, which JUCE writes back as 21 references, one more than the limits allow.
const std::string growingText = [] {
    std::string letters;
    for (int i = 0; i < 21; ++i)
        letters += "\xC3\xA9";
    return "<PROPERTIES><VALUE name=\"a\" val=\"" + letters + "\"/></PROPERTIES>";
}();
// The intact text as an editor may save it, in UTF-16 after its byte-order mark.
const std::string utf16LittleEndianText = "\xFF\xFE" + HostileEntries::utf16(intactText, false);
const std::string utf16BigEndianText = "\xFE\xFF" + HostileEntries::utf16(intactText, true);

Entry fileEntry(const std::string& bytes) { return { Entry::Kind::file, bytes }; }

// A listening socket's entry at the path; the socket itself is closed again, the entry stays.
void makeSocket(const fs::path& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path) << path;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    ::close(socket);
}

// The entries at the file and its kept names, by name relative to the folder.
std::map<std::string, Entry> entriesIn(const fs::path& folder)
{
    std::map<std::string, Entry> entries;
    for (const auto& item : fs::directory_iterator(folder))
        entries[item.path().filename().string()] = HostileEntries::at(item.path());
    return entries;
}

struct AsideCase
{
    const char* name;
    std::function<void(const fs::path& file)> make;
    State state;
    const char* keptAs; // file name, empty when nothing moved
    std::function<std::map<std::string, Entry>(const fs::path& folder)> after;
};
} // namespace

// Each row: what the user's disk holds at the file (and its kept names), what the check reports, and every
// entry in the folder afterwards, byte for byte: a damaged file, or an entry the reader would block on, is
// moved to a free kept name, the bytes of a damaged file behind the user's link are copied to one, and
// nothing is ever overwritten or removed; a folder, or a file the reader cannot open, is left where it is.
TEST(DamagedXmlFile, DamagedFilesAreMovedAsideAndNothingIsLost)
{
    const std::string name = "Qvn Tessaline 3.settings";
    const auto only = [&](std::map<std::string, Entry> entries) {
        return [entries](const fs::path&) { return entries; };
    };
    const AsideCase cases[] = {
        { "missing", [](const fs::path&) {}, State::absent, "", only({}) },
        { "intact", [](const fs::path& f) { HostileEntries::writeFile(f, intactText); }, State::intact, "",
          only({ { name, fileEntry(intactText) } }) },
        { "nested too deep", [](const fs::path& f) { HostileEntries::writeFile(f, deepText); }, State::keptAside,
          ".damaged", only({ { name + ".damaged", fileEntry(deepText) } }) },
        { "empty", [](const fs::path& f) { HostileEntries::writeFile(f, ""); }, State::keptAside, ".damaged",
          only({ { name + ".damaged", fileEntry("") } }) },
        { "cut off in its root element", [](const fs::path& f) { HostileEntries::writeFile(f, cutOffText); }, State::keptAside,
          ".damaged", only({ { name + ".damaged", fileEntry(cutOffText) } }) },
        { "larger than the limit", [](const fs::path& f) { HostileEntries::writeFile(f, std::string(4097, ' ')); },
          State::keptAside, ".damaged", only({ { name + ".damaged", fileEntry(std::string(4097, ' ')) } }) },
        { "an earlier copy kept",
          [&](const fs::path& f) {
              HostileEntries::writeFile(f, deepText);
              HostileEntries::writeFile(f.string() + ".damaged", "older");
          },
          State::keptAside, ".damaged.1",
          only({ { name + ".damaged", fileEntry("older") }, { name + ".damaged.1", fileEntry(deepText) } }) },
        { "a folder where a copy would go",
          [&](const fs::path& f) {
              HostileEntries::writeFile(f, deepText);
              HostileEntries::makeFolder(f.string() + ".damaged");
          },
          State::keptAside, ".damaged.1",
          only({ { name + ".damaged", { Entry::Kind::folder, {} } }, { name + ".damaged.1", fileEntry(deepText) } }) },
        { "every kept name taken",
          [&](const fs::path& f) {
              HostileEntries::writeFile(f, deepText);
              HostileEntries::writeFile(f.string() + ".damaged", "copy 0");
              for (int i = 1; i < keptDamagedCopies; ++i)
                  HostileEntries::writeFile(f.string() + ".damaged." + std::to_string(i), "copy " + std::to_string(i));
          },
          State::stuck, "",
          [&](const fs::path&) {
              std::map<std::string, Entry> entries { { name, fileEntry(deepText) }, { name + ".damaged", fileEntry("copy 0") } };
              for (int i = 1; i < keptDamagedCopies; ++i)
                  entries[name + ".damaged." + std::to_string(i)] = fileEntry("copy " + std::to_string(i));
              return entries;
          } },
        // The user's own link (a dotfiles manager's) stays, and so does its target, for the next write to
        // replace: the damaged bytes are copied beside the link, once.
        { "a link to a damaged file",
          [](const fs::path& f) {
              HostileEntries::writeFile(f.parent_path() / "dotfiles.settings", deepText);
              fs::create_symlink("dotfiles.settings", f);
          },
          State::keptAside, ".damaged",
          only({ { "dotfiles.settings", fileEntry(deepText) },
                 { name, { Entry::Kind::link, "dotfiles.settings" } },
                 { name + ".damaged", fileEntry(deepText) } }) },
        { "a link to a damaged file, its bytes kept already under the second name",
          [&](const fs::path& f) {
              HostileEntries::writeFile(f.parent_path() / "dotfiles.settings", deepText);
              fs::create_symlink("dotfiles.settings", f);
              HostileEntries::writeFile(f.string() + ".damaged", "older");
              HostileEntries::writeFile(f.string() + ".damaged.1", deepText);
          },
          State::keptAside, ".damaged.1",
          only({ { "dotfiles.settings", fileEntry(deepText) },
                 { name, { Entry::Kind::link, "dotfiles.settings" } },
                 { name + ".damaged", fileEntry("older") },
                 { name + ".damaged.1", fileEntry(deepText) } }) },
        { "a link to a damaged file and every kept name taken",
          [&](const fs::path& f) {
              HostileEntries::writeFile(f.parent_path() / "dotfiles.settings", deepText);
              fs::create_symlink("dotfiles.settings", f);
              HostileEntries::writeFile(f.string() + ".damaged", "copy 0");
              for (int i = 1; i < keptDamagedCopies; ++i)
                  HostileEntries::writeFile(f.string() + ".damaged." + std::to_string(i), "copy " + std::to_string(i));
          },
          State::stuck, "",
          [&](const fs::path&) {
              std::map<std::string, Entry> entries { { "dotfiles.settings", fileEntry(deepText) },
                                                     { name, { Entry::Kind::link, "dotfiles.settings" } },
                                                     { name + ".damaged", fileEntry("copy 0") } };
              for (int i = 1; i < keptDamagedCopies; ++i)
                  entries[name + ".damaged." + std::to_string(i)] = fileEntry("copy " + std::to_string(i));
              return entries;
          } },
        { "a link to a file larger than the limit: nothing to copy, left alone",
          [](const fs::path& f) {
              HostileEntries::writeFile(f.parent_path() / "dotfiles.settings", std::string(4097, ' '));
              fs::create_symlink("dotfiles.settings", f);
          },
          State::unreadable, "",
          only({ { "dotfiles.settings", fileEntry(std::string(4097, ' ')) }, { name, { Entry::Kind::link, "dotfiles.settings" } } }) },
        { "UTF-16, little-endian", [](const fs::path& f) { HostileEntries::writeFile(f, utf16LittleEndianText); },
          State::intact, "", only({ { name, fileEntry(utf16LittleEndianText) } }) },
        { "UTF-16, big-endian", [](const fs::path& f) { HostileEntries::writeFile(f, utf16BigEndianText); },
          State::intact, "", only({ { name, fileEntry(utf16BigEndianText) } }) },
        { "too many entries", [](const fs::path& f) { HostileEntries::writeFile(f, crowdedText); }, State::keptAside,
          ".damaged", only({ { name + ".damaged", fileEntry(crowdedText) } }) },
        { "past the limits as JUCE writes it back", [](const fs::path& f) { HostileEntries::writeFile(f, growingText); },
          State::keptAside, ".damaged", only({ { name + ".damaged", fileEntry(growingText) } }) },
        { "a link to an intact file",
          [](const fs::path& f) {
              HostileEntries::writeFile(f.parent_path() / "dotfiles.settings", intactText);
              fs::create_symlink("dotfiles.settings", f);
          },
          State::intact, "",
          only({ { "dotfiles.settings", fileEntry(intactText) }, { name, { Entry::Kind::link, "dotfiles.settings" } } }) },
        // JUCE's reader would wait in open() for a writer of a FIFO, or read a device without end: such entries
        // go aside unopened. The user's link to one stays theirs, unopened and unread.
        { "a FIFO", HostileEntries::makeFifo, State::keptAside, ".damaged", only({ { name + ".damaged", { Entry::Kind::fifo, {} } } }) },
        { "a socket", makeSocket, State::keptAside, ".damaged", only({ { name + ".damaged", { Entry::Kind::other, {} } } }) },
        { "a link to a FIFO",
          [](const fs::path& f) {
              HostileEntries::makeFifo(f.parent_path() / "pipe");
              fs::create_symlink("pipe", f);
          },
          State::unreadable, "", only({ { "pipe", { Entry::Kind::fifo, {} } }, { name, { Entry::Kind::link, "pipe" } } }) },
        { "a link to a device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, State::unreadable, "",
          only({ { name, { Entry::Kind::link, "/dev/zero" } } }) },
        { "a FIFO and every kept name taken",
          [&](const fs::path& f) {
              HostileEntries::makeFifo(f);
              HostileEntries::writeFile(f.string() + ".damaged", "copy 0");
              for (int i = 1; i < keptDamagedCopies; ++i)
                  HostileEntries::writeFile(f.string() + ".damaged." + std::to_string(i), "copy " + std::to_string(i));
          },
          State::stuck, "",
          [&](const fs::path&) {
              std::map<std::string, Entry> entries { { name, { Entry::Kind::fifo, {} } }, { name + ".damaged", fileEntry("copy 0") } };
              for (int i = 1; i < keptDamagedCopies; ++i)
                  entries[name + ".damaged." + std::to_string(i)] = fileEntry("copy " + std::to_string(i));
              return entries;
          } },
        // The reader finds nothing in a folder and nothing replaces one: it stays, as the user's own.
        { "a folder", HostileEntries::makeFolder, State::unreadable, "", only({ { name, { Entry::Kind::folder, {} } } }) },
        { "a link to a folder",
          [](const fs::path& f) {
              HostileEntries::makeFolder(f.parent_path() / "elsewhere");
              fs::create_symlink("elsewhere", f);
          },
          State::unreadable, "",
          only({ { "elsewhere", { Entry::Kind::folder, {} } }, { name, { Entry::Kind::link, "elsewhere" } } }) },
        { "a link loop", HostileEntries::makeLinkLoop, State::unreadable, "", only({ { name, { Entry::Kind::link, name } } }) },
        { "a dangling link", HostileEntries::makeDanglingLink, State::unreadable, "",
          only({ { name, { Entry::Kind::link, "elsewhere/gone.json" } } }) },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        SandboxedHome home { "qvn-damaged-xml" };
        const fs::path folder = home.folder / "config";
        fs::create_directories(folder);
        const fs::path file = folder / name;
        row.make(file);

        const auto check = keepDamagedXmlFileAside(file, limits);
        EXPECT_EQ(check.state, row.state);
        EXPECT_EQ(check.keptAs, *row.keptAs == '\0' ? fs::path() : fs::path(file.string() + row.keptAs));
        EXPECT_EQ(check.problem.empty(), row.state != State::keptAside && row.state != State::stuck);
        // An intact file's bytes, read through the link where there is one, are the ones a reader is given.
        const fs::path read = fs::is_symlink(file) ? folder / fs::read_symlink(file) : file;
        EXPECT_EQ(check.bytes, row.state == State::intact ? HostileEntries::at(read).content : "");
        EXPECT_EQ(entriesIn(folder), row.after(folder));
    }
}

// The copy of a damaged file behind the user's link, failing at any step of its write: the check is stuck
// (the Standalone then does not start), and the link, its target and the folder stay byte for byte, with
// no copy and no temporary.
TEST(DamagedXmlFile, ACopyThatFailsLeavesTheLinkAndItsTargetAsTheyWere)
{
    for (const auto& fault : FaultyFileSystemCalls::storeFaults())
    {
        SCOPED_TRACE(fault.what);
        SandboxedHome home { "qvn-damaged-xml-copy" };
        const fs::path folder = home.folder / "config";
        const fs::path file = folder / "Qvn Tessaline 3.settings";
        HostileEntries::writeFile(folder / "dotfiles.settings", deepText);
        fs::create_symlink("dotfiles.settings", file);
        const auto before = entriesIn(folder);

        FaultyFileSystemCalls calls(fault);
        const ScopedFileSystemCalls installed(calls);
        const auto check = keepDamagedXmlFileAside(file, limits);
        EXPECT_EQ(check.state, State::stuck);
        EXPECT_NE(check.problem.find("cannot be copied"), std::string::npos) << check.problem;
        // The faults of a full disk fail with ENOSPC.
        EXPECT_NE(check.problem.find(std::strerror(fault.error != 0 ? fault.error : ENOSPC)), std::string::npos) << check.problem;
        EXPECT_EQ(entriesIn(folder), before);
    }
}

// A private file's copy stays private: it has the mode of the file the link leads to.
TEST(DamagedXmlFile, TheCopyOfALinkedFileKeepsItsMode)
{
    SandboxedHome home { "qvn-damaged-xml-mode" };
    const fs::path folder = home.folder / "config";
    const fs::path file = folder / "Qvn Tessaline 3.settings";
    HostileEntries::writeFile(folder / "dotfiles.settings", deepText);
    fs::permissions(folder / "dotfiles.settings", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("dotfiles.settings", file);
    ASSERT_EQ(keepDamagedXmlFileAside(file, limits).state, State::keptAside);
    const fs::file_status copy = fs::symlink_status(damagedCopyOf(file));
    EXPECT_EQ(copy.type(), fs::file_type::regular);
    EXPECT_EQ(copy.permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Behind a link the walk refuses (each of the shared table), the check reads, moves and copies nothing, even
// where the file's name in the folder that link leads to holds what the check would move aside (a file over
// the limit, a FIFO): every entry under the user's home and the group folder stays byte for byte.
TEST(DamagedXmlFile, NothingBehindALinkTheWalkRefusesIsMovedOrCopied)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    const ScratchFolder scratch { "qvn-damaged-xml-links" };
    const std::string name = "Qvn Tessaline 3.settings";
    const struct Variant
    {
        const char* what;
        std::function<void(const fs::path& entry)> place;
    } variants[] = {
        { "as placed", [](const fs::path&) {} },
        { "the name in .ssh a file over the limit",
          [](const fs::path& entry) { HostileEntries::writeFile(entry, std::string(limits.maximumBytes + 1, 'k')); } },
        { "the name in .ssh a FIFO",
          [](const fs::path& entry) {
              fs::remove(entry);
              HostileEntries::makeFifo(entry);
          } },
    };
    int index = 0;
    for (const ForeignLinks::Row& row : ForeignLinks::rows())
        for (const Variant& variant : variants)
        {
            SCOPED_TRACE(std::string(row.what) + "; " + variant.what);
            const fs::path root = scratch.path / std::to_string(index++);
            const ForeignLinks::Setup setup(root);
            const fs::path file = setup.home / "config" / name;
            fs::create_directories(file.parent_path());
            row.place(file, setup);
            variant.place(setup.keys.parent_path() / name);
            const auto before = ForeignLinks::treeOf(root);

            const auto check = keepDamagedXmlFileAside(file, limits);
            EXPECT_EQ(check.state, State::unreadable);
            EXPECT_EQ(check.bytes, "");
            EXPECT_EQ(ForeignLinks::treeOf(root), before);
        }
}

// A folder on the way exchanged, between the walk and the move (through the seam), for another user's link to
// .ssh, which holds a file of the settings' name: that file stays byte for byte and no kept copy appears in
// .ssh. A damaged plain file is moved aside in the folder the walk opened, now under another name; behind the
// user's own link it stays there for the next write, its bytes copied beside the link.
TEST(DamagedXmlFile, AFolderExchangedAfterTheWalkMovesNothingElsewhere)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    const ScratchFolder scratch { "qvn-damaged-xml-swaps" };
    const std::string name = "Qvn Tessaline 3.settings";
    int index = 0;
    for (const ForeignLinks::Swap& swap : ForeignLinks::swaps())
    {
        SCOPED_TRACE(swap.what);
        const fs::path root = scratch.path / std::to_string(index++);
        const ForeignLinks::Setup setup(root);
        const fs::path file = setup.home / "config" / name;
        fs::create_directories(file.parent_path());
        swap.place(file, setup);
        HostileEntries::writeFile(file, deepText);
        HostileEntries::writeFile(setup.keys.parent_path() / name, "the user's own file of that name\n");
        const auto privateBefore = ForeignLinks::privateFilesOf(setup);
        const bool linked = fs::is_symlink(file);

        std::map<std::string, Entry> expected;
        FaultyFileSystemCalls calls;
        calls.afterWalk = [&] {
            swap.afterWalk(setup);
            expected = ForeignLinks::treeOf(root);
        };
        DamagedXmlFileCheck check;
        {
            const ScopedFileSystemCalls installed(calls);
            check = keepDamagedXmlFileAside(file, limits);
        }
        ASSERT_FALSE(expected.empty()) << "the folder was not exchanged";
        EXPECT_EQ(check.state, State::keptAside) << check.problem;
        EXPECT_EQ(check.keptAs, damagedCopyOf(file));
        EXPECT_EQ(ForeignLinks::privateFilesOf(setup), privateBefore);
        const fs::path walked = swap.landsIn(setup) / name;
        if (linked)
            expected[damagedCopyOf(file).string()] = fileEntry(deepText);
        else
        {
            expected.erase(walked.string());
            expected[damagedCopyOf(walked).string()] = fileEntry(deepText);
        }
        EXPECT_EQ(ForeignLinks::treeOf(root), expected);
    }
}
