#include "base/AtomicFileWriter.h"
#include "base/WriteDestination.h"

#include "base/FaultyFileSystemCalls.h"
#include "base/ForeignLinks.h"
#include "base/HostileEntries.h"
#include "base/ScratchFolder.h"
#include "base/SmallTmpfs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using AtomicFileWriter::TemporaryNaming;
using HostileEntries::Entry;
using HostileEntries::namesIn;
using Fault = FaultyFileSystemCalls::Fault;
using Step = FaultyFileSystemCalls::Step;

constexpr size_t noLimit = 64 * 1024 * 1024;

class AtomicFileWriterTest : public ::testing::Test
{
protected:
    const ScratchFolder scratch { "qvn-writer" };
    const fs::path& folder = scratch.path;
};

mode_t modeOf(const fs::path& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// A text larger than a page and than the short writes, so that a write stopped part way shows.
std::string largeText(char filler)
{
    return std::string(9'967, filler) + "\r\nend";
}

// Every way a step of a write can fail: the write says so, the file keeps its bytes and its mode,
// and the writer's temporary is gone.
TEST_F(AtomicFileWriterTest, AFailureAtAnyStepKeepsTheFileByteForByte)
{
    const struct Row
    {
        Fault fault;
        bool written;
    } rows[] = {
        { { "no fault" }, true },
        { { .what = "writes of at most 1,000 bytes each, continued to the end", .largestWrite = 1000 }, true },
        { { .what = "a disk with one page free: a short write, then ENOSPC", .roomLeft = 4096 }, false },
        { { .what = "a disk with no room at all", .roomLeft = 0 }, false },
        { { .what = "a device that reports bytes written that it did not write", .writesClaimAll = true }, false },
        { { "ENOSPC creating the temporary", Step::temporaryOpen, ENOSPC }, false },
        { { "EMFILE opening the folder", Step::folderOpen, EMFILE }, false },
        { { "EPERM giving the temporary the file's mode", Step::modeChange, EPERM }, false },
        { { "EIO on every write", Step::write, EIO }, false },
        { { "EIO reading the temporary's size", Step::sizeCheck, EIO }, false },
        { { "ENOSPC from fsync (delayed allocation)", Step::fileSync, ENOSPC }, false },
        { { "EIO from fsync", Step::fileSync, EIO }, false },
        { { "EXDEV from rename", Step::rename, EXDEV }, false },
        { { "EACCES from rename", Step::rename, EACCES }, false },
        // Where flock is refused the temporary is written unlocked, as before the locks existed.
        { { "ENOLCK locking the temporary", Step::temporaryLock, ENOLCK }, true },
        { { "EOPNOTSUPP from every flock", Step::everyLock, EOPNOTSUPP }, true },
        { { "ENOSYS from every flock", Step::everyLock, ENOSYS }, true },
        { { "EINVAL from every flock", Step::everyLock, EINVAL }, true },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.fault.what);
        const fs::path file = folder / "presets.json";
        HostileEntries::writeFile(file, largeText('o'));
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        const Entry before = HostileEntries::at(file);

        FaultyFileSystemCalls calls(row.fault);
        bool written = false;
        {
            const ScopedFileSystemCalls installed(calls);
            written = AtomicFileWriter::replaceContents(file, largeText('n'), noLimit, TemporaryNaming::hiddenStem).wasWritten();
        }
        EXPECT_EQ(written, row.written);
        EXPECT_EQ(HostileEntries::at(file), (row.written ? Entry { Entry::Kind::file, largeText('n') } : before));
        EXPECT_EQ(modeOf(file), 0640u);
        EXPECT_EQ(namesIn(folder), std::set<std::string> { "presets.json" });
    }
}

// After the rename the new text is in place; a folder that cannot be synced leaves it not known to
// be on disk, which is reported, and a temporary that cannot be closed likewise.
TEST_F(AtomicFileWriterTest, AFailureAfterTheRenameIsReportedWithTheNewTextInPlace)
{
    for (const Step step : { Step::folderSync, Step::close })
    {
        const fs::path file = folder / "com.quorvane.json";
        HostileEntries::writeFile(file, "old");
        FaultyFileSystemCalls calls;
        calls.failing = step;
        calls.error = EIO;
        const ScopedFileSystemCalls installed(calls);
        EXPECT_FALSE(AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::dottedSuffix));
        EXPECT_EQ(HostileEntries::at(file).content, "new");
        EXPECT_EQ(namesIn(folder), std::set<std::string> { "com.quorvane.json" });
    }
}

TEST_F(AtomicFileWriterTest, ATextTheReaderWouldRefuseIsNotWritten)
{
    const fs::path file = folder / "presets.json";
    HostileEntries::writeFile(file, "old");
    EXPECT_FALSE(AtomicFileWriter::replaceContents(file, std::string(101, 'x'), 100, TemporaryNaming::hiddenStem));
    EXPECT_EQ(HostileEntries::at(file).content, "old");
    EXPECT_TRUE(AtomicFileWriter::replaceContents(file, std::string(100, 'x'), 100, TemporaryNaming::hiddenStem));
    EXPECT_EQ(HostileEntries::at(file).content, std::string(100, 'x'));
}

// Entries that are no regular file are not written over, nor are links that lead to none.
TEST_F(AtomicFileWriterTest, EntriesThatAreNoFileAreLeftAsTheyAre)
{
    const struct Row
    {
        const char* what;
        void (*place)(const fs::path&);
    } rows[] = {
        { "a folder", HostileEntries::makeFolder },
        { "a link loop", HostileEntries::makeLinkLoop },
        { "a dangling link", HostileEntries::makeDanglingLink },
        { "a FIFO", HostileEntries::makeFifo },
        { "a link to a folder", [](const fs::path& file) {
              HostileEntries::makeFolder(file.parent_path() / "real");
              fs::create_symlink("real", file);
          } },
    };
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path file = folder / std::to_string(index++) / "presets.json";
        row.place(file);
        const Entry before = HostileEntries::at(file);
        EXPECT_FALSE(AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::hiddenStem));
        EXPECT_EQ(HostileEntries::at(file), before);
    }
    EXPECT_FALSE(AtomicFileWriter::replaceContents(folder / "missing" / "presets.json", "new", noLimit, TemporaryNaming::hiddenStem));
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// A file kept by a dotfile manager is a link into its repository: the link stays and its target
// gets the text, written through a temporary beside the target. A link the manager made before the
// file exists leads to nothing yet: its target is created in the manager's folder, a new file's mode
// following the umask.
TEST_F(AtomicFileWriterTest, ALinkStaysAndItsTargetIsReplaced)
{
    const std::set<std::string> dotfiles { "current.json", "prefs.json", "pending.json" };
    std::set<std::string> withNew = dotfiles;
    withNew.insert("new.json");
    const struct Row
    {
        const char* what;
        std::string link;   // what the file links to, relative to the file's folder or absolute
        fs::path target;    // the file finally written, relative to the test folder
        mode_t mode;
        std::set<std::string> dotfilesAfter;
    } rows[] = {
        { "a relative link into another folder", "../dotfiles/prefs.json", "dotfiles/prefs.json", 0600, dotfiles },
        { "an absolute link", (folder / "dotfiles" / "prefs.json").string(), "dotfiles/prefs.json", 0600, dotfiles },
        { "a link to a link", "../dotfiles/current.json", "dotfiles/prefs.json", 0600, dotfiles },
        { "a relative link to nothing yet", "../dotfiles/new.json", "dotfiles/new.json", 0640, withNew },
        { "an absolute link to nothing yet", (folder / "dotfiles" / "new.json").string(), "dotfiles/new.json", 0640, withNew },
        { "a link to a link to nothing yet", "../dotfiles/pending.json", "dotfiles/new.json", 0640, withNew },
        { "a link through the folder's own name and back", "../config/../dotfiles/new.json", "dotfiles/new.json", 0640, withNew },
    };
    const mode_t previous = ::umask(027);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        fs::remove_all(folder / "config");
        fs::remove_all(folder / "dotfiles");
        HostileEntries::writeFile(folder / "dotfiles" / "prefs.json", "old");
        fs::permissions(folder / "dotfiles" / "prefs.json", fs::perms::owner_read | fs::perms::owner_write);
        fs::create_symlink("prefs.json", folder / "dotfiles" / "current.json");
        fs::create_symlink("new.json", folder / "dotfiles" / "pending.json");
        fs::create_directories(folder / "config");
        const fs::path file = folder / "config" / "com.quorvane.json";
        fs::create_symlink(row.link, file);
        EXPECT_EQ(fs::weakly_canonical(AtomicFileWriter::replacedFileOf(file)), fs::weakly_canonical(folder / row.target));

        ASSERT_TRUE(AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::dottedSuffix));
        EXPECT_EQ(HostileEntries::at(file), (Entry { Entry::Kind::link, row.link }));
        EXPECT_EQ(HostileEntries::at(folder / row.target).content, "new");
        EXPECT_EQ(modeOf(folder / row.target), row.mode);
        EXPECT_EQ(namesIn(folder / "config"), std::set<std::string> { "com.quorvane.json" });
        EXPECT_EQ(namesIn(folder / "dotfiles"), row.dotfilesAfter);
        EXPECT_EQ(HostileEntries::at(folder / "dotfiles" / "current.json"), (Entry { Entry::Kind::link, "prefs.json" }));
        EXPECT_EQ(HostileEntries::at(folder / "dotfiles" / "pending.json"), (Entry { Entry::Kind::link, "new.json" }));
    }
    ::umask(previous);
}

// A link's target is looked up from the folder the link really lies in, as the system looks it up: a
// home reached through a link, and a configuration folder that is itself a link into a dotfiles
// repository, with a target that climbs out of it by "..". The name the path climbs to lexically is
// another file, which stays byte for byte.
TEST_F(AtomicFileWriterTest, ALinksTargetIsFoundFromTheFolderTheLinkReallyLiesIn)
{
    HostileEntries::writeFile(folder / "disk" / "ada" / "repository" / "config" / "placeholder", "");
    HostileEntries::writeFile(folder / "disk" / "ada" / "repository" / "shared" / "prefs.json", "old");
    HostileEntries::writeFile(folder / "disk" / "ada" / "shared" / "prefs.json", "another file of that name");
    fs::create_symlink("repository/config", folder / "disk" / "ada" / ".config");
    fs::create_symlink("disk/ada", folder / "home");
    const fs::path file = folder / "home" / ".config" / "com.quorvane.json";
    fs::create_symlink("../shared/prefs.json", file);
    for (const bool exists : { true, false })
    {
        SCOPED_TRACE(exists ? "over a file" : "to nothing yet");
        const fs::path target = folder / "disk" / "ada" / "repository" / "shared" / "prefs.json";
        if (!exists)
            fs::remove(target);
        EXPECT_EQ(fs::weakly_canonical(AtomicFileWriter::replacedFileOf(file)), fs::weakly_canonical(target));
        ASSERT_TRUE(AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::dottedSuffix));
        EXPECT_EQ(HostileEntries::at(target).content, "new");
        EXPECT_EQ(HostileEntries::at(file), (Entry { Entry::Kind::link, "../shared/prefs.json" }));
        EXPECT_EQ(HostileEntries::at(folder / "disk" / "ada" / "shared" / "prefs.json").content, "another file of that name");
        EXPECT_EQ(namesIn(target.parent_path()), std::set<std::string> { "prefs.json" });
    }
}

// A link to nothing yet gets its target only in an existing folder the user owns: a missing folder is
// not made, and a folder of another user is left as it is.
TEST_F(AtomicFileWriterTest, ALinkToNothingIsWrittenOnlyIntoAnExistingFolderOfTheUsers)
{
    const struct Row
    {
        const char* what;
        const char* folderOwner; // "user", "other" or "none" (missing)
        bool written;
    } rows[] = {
        { "the user's folder", "user", true },
        { "a missing folder", "none", false },
        { "another user's folder", "other", false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        if (std::string(row.folderOwner) == "other" && !ForeignLinks::canMake())
            continue; // handing a folder to another user needs root
        const ScratchFolder root { "qvn-new-target" };
        const fs::path target = root.path / "dotfiles" / "prefs.json";
        if (std::string(row.folderOwner) != "none")
            fs::create_directories(target.parent_path());
        if (std::string(row.folderOwner) == "other")
            ::chown(target.parent_path().c_str(), ForeignLinks::anotherUser, ForeignLinks::anotherUser);
        const fs::path file = root.path / "config" / "com.quorvane.json";
        ForeignLinks::makeLink(target, file, ::geteuid());
        const auto before = ForeignLinks::treeOf(root.path);

        EXPECT_EQ(AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::dottedSuffix).wasWritten(), row.written);
        EXPECT_EQ(AtomicFileWriter::replacedFileOf(file), row.written ? target : file);
        if (row.written)
        {
            EXPECT_EQ(HostileEntries::at(target).content, "new");
            EXPECT_EQ(HostileEntries::at(file), (Entry { Entry::Kind::link, target.string() }));
        }
        else
            EXPECT_EQ(ForeignLinks::treeOf(root.path), before);
    }
}

// A link another user made, at the path or anywhere on the way (a shared file or a shared folder the
// user linked into, swapped by another user of the folder): not followed, so that user chooses nothing
// this writer replaces or creates. Whole or in parts, the write fails with EACCES and every entry,
// under the home and in the shared folder, stays byte for byte.
TEST_F(AtomicFileWriterTest, ALinkOfAnotherUserOnTheWayIsNotFollowed)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    for (const ForeignLinks::Row& row : ForeignLinks::rows())
    {
        SCOPED_TRACE(row.what);
        const ScratchFolder root { "qvn-foreign" };
        const ForeignLinks::Setup setup(root.path);
        const fs::path file = setup.home / ".config" / "Quorvane" / "com.quorvane.json";
        const fs::path refused = row.place(file, setup);
        const auto before = ForeignLinks::treeOf(root.path);

        const WriteDestination destination = writeDestinationOf(file);
        EXPECT_EQ(destination.kind, WriteDestination::Kind::foreignLink);
        EXPECT_EQ(destination.path, refused);
        EXPECT_EQ(destination.error, EACCES);
        EXPECT_EQ(AtomicFileWriter::replacedFileOf(file), file);
        EXPECT_FALSE(AtomicFileWriter::replaceContents(file, "{}\n", noLimit, TemporaryNaming::dottedSuffix));
        AtomicFileWriter::Replacement replacement(file, TemporaryNaming::hiddenStem);
        EXPECT_FALSE(replacement.append("RIFF", 4) || replacement.commit());
        EXPECT_EQ(replacement.error(), EACCES);
        EXPECT_EQ(ForeignLinks::treeOf(root.path), before);
    }
}

// Whether a link of the user's or root's is followed depends on who else may write the folder it lies in:
// anyone who may could have put it there, or moved one of the user's there. A folder only the user's own
// private group may write is the user's (root's group, named as root with no member, as the tests run as
// root); a sticky folder keeps others from renaming the user's entries.
TEST_F(AtomicFileWriterTest, ALinkIsFollowedOnlyWhereNobodyElseCouldHavePutIt)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "folders and links of other users are made by root";
    const struct Row
    {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        gid_t folderGroup;
        uid_t linkOwner;
        bool followed;
    } rows[] = {
        { "the user's folder, 0755", 0755, 0, 0, 0, true },
        { "written by the user's private group only, 2775", 02775, 0, 0, 0, true },
        { "written by a shared group, 2775", 02775, 0, ForeignLinks::sharedGroup, 0, false },
        { "written by a shared group, 0775, root's link", 0775, 0, ForeignLinks::sharedGroup, 0, false },
        { "written by anyone, 0777", 0777, 0, 0, 0, false },
        { "written by anyone but sticky, 1777: the user's link cannot be moved there", 01777, 0, 0, 0, true },
        { "sticky, 1777, another user's link", 01777, 0, 0, ForeignLinks::anotherUser, false },
        { "another user's folder, 0755", 0755, ForeignLinks::anotherUser, ForeignLinks::anotherUser, 0, false },
        { "another user's sticky folder, 1777: its owner may rename any entry", 01777, ForeignLinks::anotherUser, 0, 0, false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const ScratchFolder root { "qvn-link-folder" };
        const fs::path target = root.path / "own" / "prefs.json";
        HostileEntries::writeFile(target, "old");
        const fs::path shared = root.path / "shared";
        fs::create_directories(shared);
        ForeignLinks::makeLink(target, shared / "prefs.json", row.linkOwner);
        ::chown(shared.c_str(), row.folderOwner, row.folderGroup);
        ::chmod(shared.c_str(), row.folderMode);
        const fs::path file = root.path / "config" / "prefs.json";
        ForeignLinks::makeLink(shared / "prefs.json", file, ::geteuid());
        const auto before = ForeignLinks::treeOf(root.path);

        EXPECT_EQ(writeDestinationOf(file).kind, row.followed ? WriteDestination::Kind::file : WriteDestination::Kind::foreignLink);
        const WriteOutcome outcome = AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::dottedSuffix);
        EXPECT_EQ(outcome.kind, row.followed ? WriteOutcome::Kind::written : WriteOutcome::Kind::foreignLink);
        if (row.followed)
            EXPECT_EQ(HostileEntries::at(target).content, "new");
        else
        {
            EXPECT_EQ(outcome.link, shared / "prefs.json");
            EXPECT_EQ(ForeignLinks::treeOf(root.path), before);
        }
    }
}

// A folder on the way exchanged for another user's link to .ssh after the walk and before the write
// (through the seam): the temporary, the rename and the sync all go through the folder the walk opened,
// so the write lands there, under its new name, and the user's private files stay byte for byte.
TEST_F(AtomicFileWriterTest, AFolderExchangedAfterTheWalkChangesNothingWritten)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    for (const ForeignLinks::Swap& swap : ForeignLinks::swaps())
    {
        SCOPED_TRACE(swap.what);
        const ScratchFolder root { "qvn-writer-swap" };
        const ForeignLinks::Setup setup(root.path);
        const fs::path file = setup.home / ".config" / "Quorvane" / "com.quorvane.json";
        swap.place(file, setup);
        const auto privateBefore = ForeignLinks::privateFilesOf(setup);

        FaultyFileSystemCalls calls;
        calls.afterWalk = [&] { swap.afterWalk(setup); };
        {
            const ScopedFileSystemCalls installed(calls);
            EXPECT_TRUE(AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::dottedSuffix));
        }
        EXPECT_EQ(ForeignLinks::privateFilesOf(setup), privateBefore);
        EXPECT_EQ(namesIn(swap.landsIn(setup)), std::set<std::string> { "com.quorvane.json" });
        EXPECT_EQ(HostileEntries::at(swap.landsIn(setup) / "com.quorvane.json").content, "new");
    }
}

// Seen from a user who is not root: the user's own links and root's are followed, another user's are
// not. Run in a child process that has become that user.
TEST_F(AtomicFileWriterTest, LinksOfTheUserAndOfRootAreFollowedAndNoOneElses)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "becoming another user needs root";
    constexpr uid_t user = 65533;
    const struct Row
    {
        const char* name;
        uid_t linkOwner;
        bool written;
    } rows[] = {
        { "own.json", user, true },
        { "roots.json", 0, true },
        { "anothers.json", ForeignLinks::anotherUser, false },
    };
    fs::permissions(folder, fs::perms::all);
    for (const Row& row : rows)
    {
        const fs::path target = folder / "targets" / row.name;
        HostileEntries::writeFile(target, "old");
        ::chown(target.c_str(), user, user);
        ::chown(target.parent_path().c_str(), user, user);
        ForeignLinks::makeLink(target, folder / "links" / row.name, row.linkOwner);
    }
    ::chown((folder / "links").c_str(), user, user);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        int wrong = 0;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
            ::_exit(100);
        for (size_t i = 0; i < std::size(rows); ++i)
            if (AtomicFileWriter::replaceContents(folder / "links" / rows[i].name, "new", noLimit, TemporaryNaming::dottedSuffix).wasWritten() != rows[i].written)
                wrong |= 1 << i;
        ::_exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "rows written against the rule, as bits in row order (100: not become the user)";
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HostileEntries::at(folder / "targets" / row.name).content, row.written ? "new" : "old");
        EXPECT_EQ(HostileEntries::at(folder / "links" / row.name).kind, Entry::Kind::link);
    }
}

TEST_F(AtomicFileWriterTest, AFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    for (const mode_t mode : { 0600u, 0640u, 0644u, 0400u })
    {
        SCOPED_TRACE(mode);
        const fs::path file = folder / "presets.json";
        HostileEntries::writeFile(file, "old");
        ::chmod(file.c_str(), mode);
        ASSERT_TRUE(AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::hiddenStem));
        EXPECT_EQ(modeOf(file), mode);
    }
    const mode_t previous = ::umask(027);
    EXPECT_TRUE(AtomicFileWriter::replaceContents(folder / "new.json", "new", noLimit, TemporaryNaming::hiddenStem));
    // A copy of a file gets that file's mode, whatever the umask.
    EXPECT_TRUE(AtomicFileWriter::replaceContents(folder / "copy.json", "new", noLimit, TemporaryNaming::dottedSuffix, 0604));
    ::umask(previous);
    EXPECT_EQ(modeOf(folder / "new.json"), 0640u);
    EXPECT_EQ(modeOf(folder / "copy.json"), 0604u);
}

// A name of count bytes of 'n', then the extension.
std::string longName(size_t count, const std::string& extension)
{
    return std::string(count, 'n') + extension;
}

std::string repeated(const std::string& text, size_t times)
{
    std::string result;
    for (size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// Only the names this writer gives its temporaries: the user's copies and other programs' temporaries
// look alike.
TEST(AtomicFileWriterNames, TemporariesAreToldFromTheUsersFiles)
{
    const struct Row
    {
        std::string file;
        std::string entry;
        TemporaryNaming naming;
        bool temporary;
    } rows[] = {
        { "QvnUserPresets.json", ".QvnUserPresets_temp1234-a1B2c3.json", TemporaryNaming::hiddenStem, true },
        { "QvnUserPresets.json", ".QvnUserPresets_temp1a2b3c4d.json", TemporaryNaming::hiddenStem, false }, // JUCE's TemporaryFile
        { "QvnUserPresets.json", ".QvnUserPresets_temp.json", TemporaryNaming::hiddenStem, false },
        { "QvnUserPresets.json", ".QvnUserPresets_tempcopy.json", TemporaryNaming::hiddenStem, false },
        { "QvnUserPresets.json", ".QvnUserPresets_temp2026-v2.json", TemporaryNaming::hiddenStem, false },
        { "QvnUserPresets.json", "QvnUserPresets_temp1234-a1B2c3.json", TemporaryNaming::hiddenStem, false },
        { "QvnUserPresets.json", ".QvnUserPresets_temp1234-a1B2c3.txt", TemporaryNaming::hiddenStem, false },
        { "QvnUserPresets.json", ".Other_temp1234-a1B2c3.json", TemporaryNaming::hiddenStem, false },
        { "QvnUserPresets.json", "QvnUserPresets.json.lock", TemporaryNaming::hiddenStem, false },
        { "com.quorvane.json", "com.quorvane.json.4321-Zz09aB", TemporaryNaming::dottedSuffix, true },
        { "com.quorvane.json", "com.quorvane.json.1-000000", TemporaryNaming::dottedSuffix, true },
        { "com.quorvane.json", "com.quorvane.json.old123", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.2026v2", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.aB3dEf", TemporaryNaming::dottedSuffix, false }, // mkstemp's
        { "com.quorvane.json", "com.quorvane.json.backup", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.lock", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.damaged", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.damaged.4321-Zz09aB", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.0321-Zz09aB", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.43a1-Zz09aB", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.4321-Zz09a", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.4321-Zz09aBc", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.4321-Zz_9aB", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.-Zz09aB", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.4321-Zz09aB.old", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.0093.json.4321-Zz09aB", TemporaryNaming::dottedSuffix, false },
        // A name too long to take the process id and letters whole is cut to fit 255 bytes: the stem
        // first, at a whole UTF-8 character, then the extension.
        { longName(251, ".wav"), "." + std::string(233, 'n') + "_temp99999-abcdef.wav", TemporaryNaming::hiddenStem, true },
        { longName(251, ".wav"), "." + std::string(236, 'n') + "_temp12-abcdef.wav", TemporaryNaming::hiddenStem, true },
        { longName(251, ".wav"), "." + std::string(232, 'n') + "_temp99999-abcdef.wav", TemporaryNaming::hiddenStem, false },
        { longName(251, ".wav"), "." + std::string(251, 'n') + "_temp99999-abcdef.wav", TemporaryNaming::hiddenStem, false },
        { repeated("\xc3\xa9", 125) + ".wav", "." + repeated("\xc3\xa9", 116) + "_temp99999-abcdef.wav", TemporaryNaming::hiddenStem, true },
        { "a." + std::string(253, 'e'), "._temp99999-abcdef." + std::string(236, 'e'), TemporaryNaming::hiddenStem, true },
        { longName(250, ".json"), std::string(242, 'n') + ".99999-abcdef", TemporaryNaming::dottedSuffix, true },
        { longName(250, ".json"), std::string(241, 'n') + ".99999-abcdef", TemporaryNaming::dottedSuffix, false },
        { longName(250, ".json"), longName(250, ".json") + ".99999-abcdef", TemporaryNaming::dottedSuffix, false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(AtomicFileWriter::isTemporaryOf(row.file, row.entry, row.naming), row.temporary) << row.file << " " << row.entry;
}

// Temporaries of killed writes go after the next successful write. What stays: one another writer
// still holds (its lock on it), entries of a temporary's name that are no regular file, and every
// name this writer does not make, byte for byte.
TEST_F(AtomicFileWriterTest, OnlyTheWritersAbandonedTemporariesAreRemovedAfterASuccess)
{
    enum class Kind
    {
        file,
        heldFile,
        folder,
        link,
    };
    const struct Row
    {
        const char* what;
        const char* name;
        Kind kind;
        bool removed;
    } rows[] = {
        { "a killed write's temporary", "com.quorvane.json.99999-abcdef", Kind::file, true },
        { "another killed write's temporary", "com.quorvane.json.4242-x1Y2z3", Kind::file, true },
        { "a killed save's temporary", ".QvnUserPresets_temp4242-a1B2c3.json", Kind::file, true },
        { "a temporary another writer holds", "com.quorvane.json.123-held00", Kind::heldFile, false },
        { "a save's temporary another writer holds", ".QvnUserPresets_temp123-held00.json", Kind::heldFile, false },
        { "a folder of a temporary's name", "com.quorvane.json.77-F0lder", Kind::folder, false },
        { "a link of a temporary's name", "com.quorvane.json.77-L1nk00", Kind::link, false },
        { "the user's copy", "com.quorvane.json.old123", Kind::file, false },
        { "the user's copy of a year", "com.quorvane.json.2026v2", Kind::file, false },
        { "a name as mkstemp makes it", "com.quorvane.json.aB3dEf", Kind::file, false },
        { "JUCE's temporary", ".QvnUserPresets_temp1a2b3c4d.json", Kind::file, false },
        { "the user's hidden copy", ".QvnUserPresets_tempcopy.json", Kind::file, false },
    };
    const fs::path settings = folder / "com.quorvane.json";
    const fs::path presets = folder / "QvnUserPresets.json";
    HostileEntries::writeFile(settings, "old");
    HostileEntries::writeFile(presets, "old");
    std::vector<int> held;
    for (const Row& row : rows)
    {
        const fs::path entry = folder / row.name;
        if (row.kind == Kind::folder)
            HostileEntries::makeFolder(entry);
        else if (row.kind == Kind::link)
            fs::create_symlink("com.quorvane.json", entry);
        else
            HostileEntries::writeFile(entry, std::string("bytes of ") + row.what);
        if (row.kind == Kind::heldFile)
        {
            held.push_back(::open(entry.c_str(), O_RDONLY));
            ASSERT_EQ(::flock(held.back(), LOCK_EX | LOCK_NB), 0);
        }
    }
    std::vector<Entry> before;
    for (const Row& row : rows)
        before.push_back(HostileEntries::at(folder / row.name));

    // A failed write removes nothing.
    FaultyFileSystemCalls calls;
    calls.failing = Step::rename;
    {
        const ScopedFileSystemCalls installed(calls);
        EXPECT_FALSE(AtomicFileWriter::replaceContents(settings, "new", noLimit, TemporaryNaming::dottedSuffix));
        EXPECT_FALSE(AtomicFileWriter::replaceContents(presets, "new", noLimit, TemporaryNaming::hiddenStem));
    }
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(HostileEntries::at(folder / rows[i].name), before[i]) << rows[i].what;

    ASSERT_TRUE(AtomicFileWriter::replaceContents(settings, "new", noLimit, TemporaryNaming::dottedSuffix));
    ASSERT_TRUE(AtomicFileWriter::replaceContents(presets, "new", noLimit, TemporaryNaming::hiddenStem));
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(HostileEntries::at(folder / rows[i].name), rows[i].removed ? Entry {} : before[i]) << rows[i].what;
    for (const int descriptor : held)
        ::close(descriptor);
}

// Names up to the 255 bytes a folder entry may have are written, though their temporaries' names
// must be cut to fit; a killed write's temporary of such a name goes after the next success, and a
// name past 255 bytes fails as the file system says, leaving nothing.
TEST_F(AtomicFileWriterTest, NamesUpToTheLongestAFolderTakesAreWritten)
{
    const struct Row
    {
        std::string name;
        TemporaryNaming naming;
        std::string killedTemporary; // "" for none
        bool written;
    } rows[] = {
        { longName(233, ".wav"), TemporaryNaming::hiddenStem, "." + std::string(233, 'n') + "_temp99999-abcdef.wav", true },
        { longName(234, ".wav"), TemporaryNaming::hiddenStem, "." + std::string(233, 'n') + "_temp99999-abcdef.wav", true },
        { longName(251, ".wav"), TemporaryNaming::hiddenStem, "." + std::string(233, 'n') + "_temp99999-abcdef.wav", true },
        { repeated("\xc3\xa9", 125) + ".wav", TemporaryNaming::hiddenStem, "." + repeated("\xc3\xa9", 116) + "_temp99999-abcdef.wav", true },
        { "a." + std::string(253, 'e'), TemporaryNaming::hiddenStem, "._temp99999-abcdef." + std::string(236, 'e'), true },
        { longName(250, ".json"), TemporaryNaming::dottedSuffix, std::string(242, 'n') + ".99999-abcdef", true },
        { longName(252, ".wav"), TemporaryNaming::hiddenStem, "", false },
        { longName(251, ".json"), TemporaryNaming::dottedSuffix, "", false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.name.size()) + " bytes: " + row.name.substr(0, 12) + "...");
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path file = folder / row.name;
        if (!row.killedTemporary.empty())
            HostileEntries::writeFile(folder / row.killedTemporary, "half a write");
        const std::set<std::string> before = namesIn(folder);

        EXPECT_EQ(AtomicFileWriter::replaceContents(file, "new", noLimit, row.naming).wasWritten(), row.written);
        EXPECT_EQ(namesIn(folder), row.written ? std::set<std::string> { row.name } : before);
        if (row.written)
        {
            EXPECT_EQ(HostileEntries::at(file).content, "new");
        }
    }
}

// A file written in parts: every step of the way can fail, the first write included, and so can the
// program (an exception before the commit). The file stays byte for byte (or absent), no temporary
// stays, and the failure is named.
TEST_F(AtomicFileWriterTest, AFileWrittenInPartsStaysAsItWasWhateverStepFails)
{
    const struct Row
    {
        Fault fault;
        int error;
    } rows[] = {
        { { "EMFILE opening the folder", Step::folderOpen, EMFILE }, EMFILE },
        { { "ENOSPC creating the temporary", Step::temporaryOpen, ENOSPC }, ENOSPC },
        { { .what = "a full disk: the first write fails", .roomLeft = 0 }, ENOSPC },
        { { .what = "a disk with one page free: a short write, then ENOSPC", .roomLeft = 4096 }, ENOSPC },
        { { "EIO on every write", Step::write, EIO }, EIO },
        { { "EIO writing over the start", Step::overwrite, EIO }, EIO },
        { { .what = "a device that reports bytes written that it did not write", .writesClaimAll = true }, EIO },
        { { "EIO reading the temporary's size", Step::sizeCheck, EIO }, EIO },
        { { "ENOSPC from fsync", Step::fileSync, ENOSPC }, ENOSPC },
        { { "EXDEV from rename", Step::rename, EXDEV }, EXDEV },
    };
    for (const bool existing : { true, false })
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(row.fault.what) + (existing ? ", over a file" : ", no file yet"));
            const fs::path file = folder / "out.wav";
            fs::remove(file);
            if (existing)
                HostileEntries::writeFile(file, largeText('o'));
            const Entry before = HostileEntries::at(file);

            FaultyFileSystemCalls calls(row.fault);
            const ScopedFileSystemCalls installed(calls);
            AtomicFileWriter::Replacement replacement(file, TemporaryNaming::hiddenStem);
            const std::string part = largeText('n');
            const bool written = replacement.append("HEAD", 4) && replacement.append(part.data(), part.size())
                                 && replacement.overwrite(0, "head", 4) && replacement.commit();
            EXPECT_FALSE(written);
            EXPECT_EQ(replacement.error(), row.error);
            EXPECT_FALSE(replacement.append("more", 4));
            EXPECT_EQ(HostileEntries::at(file), before);
            EXPECT_EQ(namesIn(folder), existing ? std::set<std::string> { "out.wav" } : std::set<std::string> {});
        }

    HostileEntries::writeFile(folder / "out.wav", "old");
    try
    {
        AtomicFileWriter::Replacement replacement(folder / "out.wav", TemporaryNaming::hiddenStem);
        ASSERT_TRUE(replacement.append("new", 3));
        throw std::runtime_error("stopped");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(HostileEntries::at(folder / "out.wav").content, "old");
    EXPECT_EQ(namesIn(folder), std::set<std::string> { "out.wav" });
}

// Parts and a header written over at the end make one file, with the file's mode. While it is written
// its temporary is one of the file's, which another writer's clean-up leaves alone; a write past what
// was written is refused and ends it.
TEST_F(AtomicFileWriterTest, AFileWrittenInPartsKeepsItsTemporaryUntilTheCommit)
{
    const fs::path file = folder / "out.wav";
    HostileEntries::writeFile(file, "old");
    ::chmod(file.c_str(), 0640);
    AtomicFileWriter::Replacement replacement(file, TemporaryNaming::hiddenStem);
    ASSERT_TRUE(replacement.append("size ?, ", 8));
    ASSERT_TRUE(replacement.append("parts", 5));

    std::set<std::string> names = namesIn(folder);
    names.erase("out.wav");
    ASSERT_EQ(names.size(), 1u);
    const std::string temporary = *names.begin();
    EXPECT_TRUE(AtomicFileWriter::isTemporaryOf("out.wav", temporary, TemporaryNaming::hiddenStem)) << temporary;

    ASSERT_TRUE(AtomicFileWriter::replaceContents(file, "another's", noLimit, TemporaryNaming::hiddenStem));
    EXPECT_TRUE(fs::exists(folder / temporary));

    ASSERT_TRUE(replacement.overwrite(5, "5", 1));
    EXPECT_FALSE(replacement.overwrite(12, "ss", 2)); // past what was written: refused, and the end
    EXPECT_EQ(replacement.error(), EINVAL);
    EXPECT_EQ(HostileEntries::at(file).content, "another's");
    EXPECT_EQ(namesIn(folder), std::set<std::string> { "out.wav" });

    AtomicFileWriter::Replacement again(file, TemporaryNaming::hiddenStem);
    ASSERT_TRUE(again.append("size ?, ", 8) && again.append("parts", 5) && again.overwrite(5, "5", 1) && again.commit());
    EXPECT_EQ(HostileEntries::at(file).content, "size 5, parts");
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(namesIn(folder), std::set<std::string> { "out.wav" });
}

// A commit called off once the temporary is synced (a tool's stop signal) leaves the file as it was
// and no temporary; one asked to go on renames as ever.
TEST_F(AtomicFileWriterTest, ACommitCalledOffBeforeTheRenameLeavesTheFileAsItWas)
{
    struct RecordedSteps : FileSystemCalls
    {
        int fsync(int descriptor) override
        {
            steps.push_back("sync");
            return FileSystemCalls::fsync(descriptor);
        }
        int renameat(int fromFolder, const char* from, int toFolder, const char* to) override
        {
            steps.push_back("rename");
            return FileSystemCalls::renameat(fromFolder, from, toFolder, to);
        }
        std::vector<std::string> steps;
    } calls;
    const ScopedFileSystemCalls installed(calls);
    const fs::path file = folder / "out.wav";
    HostileEntries::writeFile(file, "old");

    AtomicFileWriter::Replacement calledOff(file, TemporaryNaming::hiddenStem);
    ASSERT_TRUE(calledOff.append("new", 3));
    EXPECT_FALSE(calledOff.commit([&] {
        calls.steps.push_back("asked");
        return false;
    }));
    EXPECT_EQ(calledOff.error(), ECANCELED);
    EXPECT_EQ(calls.steps, (std::vector<std::string> { "sync", "asked" }));
    EXPECT_EQ(HostileEntries::at(file).content, "old");
    EXPECT_EQ(namesIn(folder), std::set<std::string> { "out.wav" });

    calls.steps.clear();
    AtomicFileWriter::Replacement goneOn(file, TemporaryNaming::hiddenStem);
    ASSERT_TRUE(goneOn.append("new", 3));
    EXPECT_TRUE(goneOn.commit([&] {
        calls.steps.push_back("asked");
        return true;
    }));
    EXPECT_EQ(calls.steps, (std::vector<std::string> { "sync", "asked", "rename", "sync" }));
    EXPECT_EQ(HostileEntries::at(file).content, "new");
}

// Where flock is refused nothing tells a temporary a live writer holds from one a killed write left:
// the write goes on unlocked and removes none of them.
TEST_F(AtomicFileWriterTest, WhereFlockIsRefusedNoTemporaryIsRemoved)
{
    for (const int error : { ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL })
    {
        SCOPED_TRACE(std::strerror(error));
        const fs::path file = folder / "com.quorvane.json";
        HostileEntries::writeFile(file, "old");
        HostileEntries::writeFile(folder / "com.quorvane.json.aB3dEf", "half a write");
        FaultyFileSystemCalls calls;
        calls.failing = Step::everyLock;
        calls.error = error;
        {
            const ScopedFileSystemCalls installed(calls);
            EXPECT_TRUE(AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::dottedSuffix));
        }
        EXPECT_EQ(HostileEntries::at(file).content, "new");
        EXPECT_EQ(namesIn(folder), (std::set<std::string> { "com.quorvane.json", "com.quorvane.json.aB3dEf" }));
        EXPECT_EQ(HostileEntries::at(folder / "com.quorvane.json.aB3dEf").content, "half a write");
        fs::remove(folder / "com.quorvane.json.aB3dEf");
    }
}

// A real full disk: a tmpfs with one page free, a file of two and a half pages. The write fails and
// the file is whole; with room again it succeeds.
TEST(AtomicFileWriterOnAFullDisk, TheFileStaysWholeAndTheNextWriteSucceeds)
{
    const SmallTmpfs disk(64);
    if (!disk.isAvailable())
        GTEST_SKIP() << disk.whyUnavailable();
    const fs::path file = disk.folder() / "QvnUserPresets.json";
    ASSERT_TRUE(AtomicFileWriter::replaceContents(file, largeText('o'), noLimit, TemporaryNaming::hiddenStem));
    ASSERT_TRUE(disk.fillLeaving(4096));

    EXPECT_FALSE(AtomicFileWriter::replaceContents(file, largeText('n'), noLimit, TemporaryNaming::hiddenStem));
    EXPECT_EQ(HostileEntries::at(file).content, largeText('o'));
    EXPECT_EQ(namesIn(disk.folder()), (std::set<std::string> { "QvnUserPresets.json", "filler" }));

    fs::remove(disk.folder() / "filler");
    EXPECT_TRUE(AtomicFileWriter::replaceContents(file, largeText('n'), noLimit, TemporaryNaming::hiddenStem));
    EXPECT_EQ(HostileEntries::at(file).content, largeText('n'));
}
} // namespace
