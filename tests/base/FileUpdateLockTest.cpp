#include "base/FileUpdateLock.h"

#include "base/AtomicFileWriter.h"
#include "base/FileContents.h"

#include "base/FaultyFileSystemCalls.h"
#include "base/ForeignLinks.h"
#include "base/HostileEntries.h"
#include "base/LockEntries.h"
#include "base/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using Entry = HostileEntries::Entry;
using Outcome = FileUpdateLock::Outcome;
using Step = FaultyFileSystemCalls::Step;
using LockEntries::OtherHolder;
using namespace std::chrono_literals;

class FileUpdateLockTest : public ::testing::Test
{
protected:
    // Whether another open of the lock file could take the lock now, as another process would.
    static bool isFree(const fs::path& lockFile)
    {
        const int other = ::open(lockFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const bool free = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) == 0;
        if (other >= 0)
            ::close(other);
        return free;
    }

    static double secondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    const ScratchFolder scratch { "qvn-lock" };
    const fs::path& folder = scratch.path;
};

TEST_F(FileUpdateLockTest, HoldsTheSiblingLockFileUntilItEnds)
{
    const fs::path file = folder / "QvnUserPresets.json";
    {
        const FileUpdateLock lock(file, 0ms);
        ASSERT_EQ(lock.outcome(), Outcome::held);
        EXPECT_TRUE(lock.allowsWriting());
        EXPECT_EQ(FileUpdateLock::lockFileOf(file), folder / "QvnUserPresets.json.lock");
        EXPECT_FALSE(isFree(FileUpdateLock::lockFileOf(file)));
        // The file itself is not touched.
        EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_TRUE(isFree(FileUpdateLock::lockFileOf(file)));
}

// The lock file lies beside the file a write replaces: a link in the last component is followed, as
// the writer follows it, also to the file it creates where the link leads to nothing yet in an
// existing folder; a link into a missing folder is not written, and its lock stays beside it.
TEST_F(FileUpdateLockTest, TheLockFileLiesBesideTheFileAWriteReplaces)
{
    HostileEntries::writeFile(folder / "shared" / "presets.json", "{}");
    fs::create_symlink("presets.json", folder / "shared" / "current.json");
    fs::create_directories(folder / "home");
    const struct Row
    {
        const char* what;
        std::string link; // what folder/home/QvnUserPresets.json links to; empty: a file of its own
        fs::path lockFile;
    } rows[] = {
        { "a file of its own", "", folder / "home" / "QvnUserPresets.json.lock" },
        { "a relative link", "../shared/presets.json", folder / "shared" / "presets.json.lock" },
        { "an absolute link", (folder / "shared" / "presets.json").string(), folder / "shared" / "presets.json.lock" },
        { "a link to a link", "../shared/current.json", folder / "shared" / "presets.json.lock" },
        { "a link to nothing yet", "../shared/gone.json", folder / "shared" / "gone.json.lock" },
        { "a link into a missing folder", "../missing/gone.json", folder / "home" / "QvnUserPresets.json.lock" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path file = folder / "home" / "QvnUserPresets.json";
        fs::remove(file);
        if (row.link.empty())
            HostileEntries::writeFile(file, "{}");
        else
            fs::create_symlink(row.link, file);
        EXPECT_EQ(fs::weakly_canonical(FileUpdateLock::lockFileOf(file)), fs::weakly_canonical(row.lockFile));
    }
}

// A link of another user on the way to the file: nothing is locked, the caller is told to write
// nothing, and no lock file is made anywhere (beside the link, the shared file or the user's files);
// every entry stays byte for byte.
TEST_F(FileUpdateLockTest, AFileBehindAnotherUsersLinkIsNotLocked)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    for (const ForeignLinks::Row& row : ForeignLinks::rows())
    {
        SCOPED_TRACE(row.what);
        const ScratchFolder root { "qvn-lock-foreign" };
        const ForeignLinks::Setup setup(root.path);
        const fs::path file = setup.home / "Music" / "Quorvane" / "QvnUserPresets.json";
        const fs::path refused = row.place(file, setup);
        const auto before = ForeignLinks::treeOf(root.path);
        {
            const FileUpdateLock lock(file, 1000ms);
            EXPECT_EQ(lock.outcome(), Outcome::foreignLink);
            EXPECT_FALSE(lock.allowsWriting());
            EXPECT_EQ(lock.refusal().kind, WriteOutcome::Kind::foreignLink);
            EXPECT_EQ(lock.refusal().link, refused);
            EXPECT_EQ(readWholeFile(lock.destination(), 1 << 20).status, FileContents::Status::foreignLink);
            EXPECT_EQ(readWholeFile(file, 1 << 20).status, FileContents::Status::foreignLink);
            EXPECT_FALSE(AtomicFileWriter::replaceContents(lock.destination(), "{}", 1 << 20, AtomicFileWriter::TemporaryNaming::hiddenStem));
        }
        EXPECT_EQ(ForeignLinks::treeOf(root.path), before);
    }
}

// A folder on the way exchanged for another user's link to .ssh after the lock's walk (through the
// seam): the lock file, the read and the write of the locked update all go through the folder that walk
// opened, and nothing reaches the user's private files.
TEST_F(FileUpdateLockTest, ALockedUpdateStaysInTheFolderItsWalkOpened)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    for (const ForeignLinks::Swap& swap : ForeignLinks::swaps())
    {
        SCOPED_TRACE(swap.what);
        const ScratchFolder root { "qvn-lock-swap" };
        const ForeignLinks::Setup setup(root.path);
        const fs::path file = setup.home / "Music" / "Quorvane" / "QvnUserPresets.json";
        swap.place(file, setup);
        HostileEntries::writeFile(file, "old");
        const auto privateBefore = ForeignLinks::privateFilesOf(setup);

        FaultyFileSystemCalls calls;
        calls.afterWalk = [&] { swap.afterWalk(setup); };
        {
            const ScopedFileSystemCalls installed(calls);
            const FileUpdateLock lock(file, 0ms);
            EXPECT_EQ(lock.outcome(), Outcome::held);
            EXPECT_EQ(readWholeFile(lock.destination(), 1 << 20).bytes, "old");
            EXPECT_TRUE(AtomicFileWriter::replaceContents(lock.destination(), "new", 1 << 20, AtomicFileWriter::TemporaryNaming::hiddenStem));
        }
        EXPECT_EQ(ForeignLinks::privateFilesOf(setup), privateBefore);
        EXPECT_EQ(HostileEntries::namesIn(swap.landsIn(setup)), (std::set<std::string> { "QvnUserPresets.json", "QvnUserPresets.json.lock" }));
        EXPECT_EQ(HostileEntries::at(swap.landsIn(setup) / "QvnUserPresets.json").content, "new");
    }
}

// Two names of one file (two homes whose preset file links to one shared file) take turns: the lock
// taken through one name is the lock of the other.
TEST_F(FileUpdateLockTest, TwoNamesOfOneFileTakeTurns)
{
    HostileEntries::writeFile(folder / "shared" / "QvnUserPresets.json", "{}");
    for (const char* home : { "alice", "bob" })
    {
        fs::create_directories(folder / home);
        fs::create_symlink("../shared/QvnUserPresets.json", folder / home / "QvnUserPresets.json");
    }
    const FileUpdateLock alice(folder / "alice" / "QvnUserPresets.json", 0ms);
    ASSERT_EQ(alice.outcome(), Outcome::held);
    EXPECT_EQ(FileUpdateLock(folder / "bob" / "QvnUserPresets.json", 0ms).outcome(), Outcome::busy);
    EXPECT_EQ(FileUpdateLock(folder / "shared" / "QvnUserPresets.json", 0ms).outcome(), Outcome::busy);
}

// Every kind of entry at the lock path: one that cannot be opened for writing is locked read-only, one
// that cannot be opened at all lets the write go on unlocked. The entry, and what a link there leads
// to, stay byte for byte; nothing is created through a link.
TEST_F(FileUpdateLockTest, EachLockEntryIsLockedReadOnlyOrLeftUnlockedAndStaysAsItWas)
{
    int index = 0;
    for (const LockEntries::Row& row : LockEntries::rows())
    {
        SCOPED_TRACE(row.what);
        const fs::path file = folder / std::to_string(index++) / "prefs.json";
        const fs::path lockFile = FileUpdateLock::lockFileOf(file);
        fs::create_directories(file.parent_path());
        row.place(lockFile);
        const Entry before = HostileEntries::at(lockFile);
        const Entry linkedBefore = HostileEntries::at(LockEntries::linkedFileBeside(lockFile));

        FaultyFileSystemCalls calls(row.fault);
        {
            const ScopedFileSystemCalls installed(calls);
            const FileUpdateLock lock(file, 1000ms);
            EXPECT_EQ(lock.outcome(), row.outcome);
            EXPECT_TRUE(lock.allowsWriting());
            if (row.outcome == Outcome::held)
            {
                EXPECT_FALSE(isFree(lockFile)) << "another instance takes turns with this one";
                EXPECT_EQ(FileUpdateLock(file, 0ms).outcome(), Outcome::busy);
            }
        }
        EXPECT_EQ(HostileEntries::at(lockFile), before);
        EXPECT_EQ(HostileEntries::at(LockEntries::linkedFileBeside(lockFile)), linkedBefore);
        EXPECT_FALSE(fs::exists(file.parent_path() / "elsewhere")) << "created through a dangling link";
        EXPECT_FALSE(fs::exists(file));
    }
}

// Where flock is refused (a network home without a lock daemon, some FUSE folders) no lock is to be
// had and the write goes on unlocked; only another holder known to be there (EWOULDBLOCK) refuses it.
// Without a folder there is no lock file either, and the write then fails on its own.
TEST_F(FileUpdateLockTest, WhereFlockIsRefusedTheWriteGoesOnUnlocked)
{
    const struct Row
    {
        Step step;
        int error;
        Outcome outcome;
    } rows[] = {
        { Step::lock, ENOLCK, Outcome::unavailable },
        { Step::lock, EOPNOTSUPP, Outcome::unavailable },
        { Step::lock, ENOSYS, Outcome::unavailable },
        { Step::lock, EINVAL, Outcome::unavailable },
        { Step::everyLock, ENOLCK, Outcome::unavailable },
        { Step::lock, EIO, Outcome::unavailable },
        { Step::lockFileOpen, ENOSPC, Outcome::unavailable },
        { Step::lockFileOpen, EMFILE, Outcome::unavailable },
        // Read-only where writing is refused; the temporaries' locks are not this lock's.
        { Step::lockFileWriteOpen, EROFS, Outcome::held },
        { Step::temporaryLock, ENOLCK, Outcome::held },
        { Step::lock, EWOULDBLOCK, Outcome::busy },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(row.step)) + " failing with " + std::strerror(row.error));
        FaultyFileSystemCalls calls;
        calls.failing = row.step;
        calls.error = row.error;
        const ScopedFileSystemCalls installed(calls);
        const FileUpdateLock lock(folder / "other.json", 0ms);
        EXPECT_EQ(lock.outcome(), row.outcome);
        EXPECT_EQ(lock.allowsWriting(), row.outcome != Outcome::busy);
    }
    EXPECT_EQ(FileUpdateLock(folder / "missing" / "prefs.json", 0ms).outcome(), Outcome::unavailable);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// A holder that never lets go (another instance hung or stopped, a slow network folder) costs at
// most the wait: none for the message thread's preference writes, about a second for a preset save.
// The bounds are generous: the old wait was 5 s.
TEST_F(FileUpdateLockTest, AHolderThatNeverLetsGoMakesTheLockBusyWithinTheWait)
{
    const fs::path file = folder / "QvnUserPresets.json";
    const OtherHolder holder(FileUpdateLock::lockFileOf(file));
    ASSERT_TRUE(holder.locked);
    for (const auto wait : { 0ms, 1000ms })
    {
        SCOPED_TRACE(wait.count());
        const auto start = std::chrono::steady_clock::now();
        const FileUpdateLock lock(file, wait);
        const double seconds = secondsSince(start);
        EXPECT_EQ(lock.outcome(), Outcome::busy);
        EXPECT_FALSE(lock.allowsWriting());
        EXPECT_GE(seconds, std::chrono::duration<double>(wait).count());
        EXPECT_LT(seconds, std::chrono::duration<double>(wait).count() + 2.0);
    }
}

// A holder that lets go within the wait is waited for: the second update reads what the first wrote.
TEST_F(FileUpdateLockTest, AHolderThatLetsGoWithinTheWaitIsWaitedFor)
{
    const fs::path file = folder / "QvnUserPresets.json";
    OtherHolder holder(FileUpdateLock::lockFileOf(file));
    ASSERT_TRUE(holder.locked);
    std::thread letGo([&holder] {
        std::this_thread::sleep_for(50ms);
        holder.letGo();
    });
    const FileUpdateLock lock(file, 1000ms);
    letGo.join();
    EXPECT_EQ(lock.outcome(), Outcome::held);
}
} // namespace
