#include "base/AtomicFileWriter.h"

#include "base/FaultyFileSystemCalls.h"
#include "base/HostileEntries.h"
#include "base/ScratchFolder.h"
#include "base/SmallTmpfs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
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
            written = AtomicFileWriter::replaceContents(file, largeText('n'), noLimit, TemporaryNaming::hiddenStem);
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
// gets the text, written through a temporary beside the target.
TEST_F(AtomicFileWriterTest, ALinkStaysAndItsTargetIsReplaced)
{
    const struct Row
    {
        const char* what;
        std::string link;   // what the file links to, relative to the file's folder or absolute
        fs::path target;    // the file finally written, relative to the test folder
    } rows[] = {
        { "a relative link into another folder", "../dotfiles/prefs.json", "dotfiles/prefs.json" },
        { "an absolute link", (folder / "dotfiles" / "prefs.json").string(), "dotfiles/prefs.json" },
        { "a link to a link", "../dotfiles/current.json", "dotfiles/prefs.json" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        fs::remove_all(folder / "config");
        fs::remove_all(folder / "dotfiles");
        HostileEntries::writeFile(folder / "dotfiles" / "prefs.json", "old");
        fs::permissions(folder / "dotfiles" / "prefs.json", fs::perms::owner_read | fs::perms::owner_write);
        fs::create_symlink("prefs.json", folder / "dotfiles" / "current.json");
        fs::create_directories(folder / "config");
        const fs::path file = folder / "config" / "com.quorvane.json";
        fs::create_symlink(row.link, file);

        ASSERT_TRUE(AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::dottedSuffix));
        EXPECT_EQ(HostileEntries::at(file), (Entry { Entry::Kind::link, row.link }));
        EXPECT_EQ(HostileEntries::at(folder / row.target).content, "new");
        EXPECT_EQ(modeOf(folder / row.target), 0600u);
        EXPECT_EQ(namesIn(folder / "config"), std::set<std::string> { "com.quorvane.json" });
        EXPECT_EQ(namesIn(folder / "dotfiles"), (std::set<std::string> { "current.json", "prefs.json" }));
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
    ::umask(previous);
    EXPECT_EQ(modeOf(folder / "new.json"), 0640u);
}

TEST(AtomicFileWriterNames, TemporariesAreToldFromTheUsersFiles)
{
    const struct Row
    {
        const char* file;
        const char* entry;
        TemporaryNaming naming;
        bool temporary;
    } rows[] = {
        { "QvnUserPresets.json", ".QvnUserPresets_temp1234-a1B2c3.json", TemporaryNaming::hiddenStem, true },
        { "QvnUserPresets.json", ".QvnUserPresets_temp1a2b3c4d.json", TemporaryNaming::hiddenStem, true },
        { "QvnUserPresets.json", ".QvnUserPresets_temp.json", TemporaryNaming::hiddenStem, true },
        { "QvnUserPresets.json", "QvnUserPresets_temp1.json", TemporaryNaming::hiddenStem, false },
        { "QvnUserPresets.json", ".QvnUserPresets_temp1.txt", TemporaryNaming::hiddenStem, false },
        { "QvnUserPresets.json", ".Other_temp1.json", TemporaryNaming::hiddenStem, false },
        { "QvnUserPresets.json", "QvnUserPresets.json.lock", TemporaryNaming::hiddenStem, false },
        { "com.quorvane.json", "com.quorvane.json.4321-Zz09aB", TemporaryNaming::dottedSuffix, true },
        { "com.quorvane.json", "com.quorvane.json.aB3dEf", TemporaryNaming::dottedSuffix, true },
        { "com.quorvane.json", "com.quorvane.json.X7Y8Z9", TemporaryNaming::dottedSuffix, true },
        { "com.quorvane.json", "com.quorvane.json.backup", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.lock", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.damaged", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.damaged.4321-Zz09aB", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.aB3dE", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.aB3dE-1", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.json.-Zz09aB", TemporaryNaming::dottedSuffix, false },
        { "com.quorvane.json", "com.quorvane.0093.json.aB3dEf", TemporaryNaming::dottedSuffix, false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(AtomicFileWriter::isTemporaryOf(row.file, row.entry, row.naming), row.temporary) << row.file << " " << row.entry;
}

// Temporaries of killed writes go after the next successful write; one another writer still holds
// (its lock on it) stays, as do entries of the same name that are no regular file.
TEST_F(AtomicFileWriterTest, OnlyAbandonedTemporariesAreRemovedAfterASuccess)
{
    const fs::path file = folder / "com.quorvane.json";
    HostileEntries::writeFile(file, "old");
    const std::vector<std::string> abandoned = { "com.quorvane.json.aB3dEf", "com.quorvane.json.99999-abcdef" };
    for (const auto& name : abandoned)
        HostileEntries::writeFile(folder / name, "half a write");
    HostileEntries::writeFile(folder / "com.quorvane.json.123-held00", "being written");
    const int held = ::open((folder / "com.quorvane.json.123-held00").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    HostileEntries::makeFolder(folder / "com.quorvane.json.F0lder");
    fs::create_symlink("com.quorvane.json", folder / "com.quorvane.json.L1nk00");

    // A failed write removes nothing.
    FaultyFileSystemCalls calls;
    calls.failing = Step::rename;
    {
        const ScopedFileSystemCalls installed(calls);
        EXPECT_FALSE(AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::dottedSuffix));
    }
    for (const auto& name : abandoned)
        EXPECT_TRUE(fs::exists(folder / name)) << name;

    ASSERT_TRUE(AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::dottedSuffix));
    EXPECT_EQ(namesIn(folder), (std::set<std::string> { "com.quorvane.json", "com.quorvane.json.123-held00",
                                                        "com.quorvane.json.F0lder", "com.quorvane.json.L1nk00" }));
    EXPECT_EQ(HostileEntries::at(folder / "com.quorvane.json.123-held00").content, "being written");
    ::close(held);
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
