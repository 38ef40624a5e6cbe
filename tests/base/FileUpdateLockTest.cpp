#include "base/FileUpdateLock.h"

#include "base/FaultyFileSystemCalls.h"
#include "base/HostileEntries.h"
#include "base/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

class FileUpdateLockTest : public ::testing::Test
{
protected:
    // Whether another open of the lock file could take the lock now, as another process would.
    bool isFree(const fs::path& file) const
    {
        const int other = ::open(FileUpdateLock::lockFileOf(file).c_str(), O_RDONLY | O_CREAT, 0644);
        const bool free = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) == 0;
        if (other >= 0)
            ::close(other);
        return free;
    }

    const ScratchFolder scratch { "qvn-lock" };
    const fs::path& folder = scratch.path;
};

TEST_F(FileUpdateLockTest, HoldsTheSiblingLockFileUntilItEnds)
{
    const fs::path file = folder / "QvnUserPresets.json";
    {
        const FileUpdateLock lock(file);
        ASSERT_TRUE(lock.isHeld());
        EXPECT_EQ(FileUpdateLock::lockFileOf(file), folder / "QvnUserPresets.json.lock");
        EXPECT_FALSE(isFree(file));
        // The file itself is not touched.
        EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_TRUE(isFree(file));
}

// Without a lock file there is no lock: a missing folder, a folder in its place, a failing open or
// flock. The caller then writes nothing.
TEST_F(FileUpdateLockTest, IsNotHeldWhereTheLockFileCannotBeLocked)
{
    EXPECT_FALSE(FileUpdateLock(folder / "missing" / "prefs.json").isHeld());
    HostileEntries::makeFolder(folder / "prefs.json.lock");
    EXPECT_FALSE(FileUpdateLock(folder / "prefs.json").isHeld());

    for (const auto step : { FaultyFileSystemCalls::Step::lockFileOpen, FaultyFileSystemCalls::Step::lock })
    {
        FaultyFileSystemCalls calls;
        calls.failing = step;
        calls.error = step == FaultyFileSystemCalls::Step::lock ? ENOLCK : ENOSPC;
        const ScopedFileSystemCalls installed(calls);
        EXPECT_FALSE(FileUpdateLock(folder / "other.json").isHeld());
    }
}
} // namespace
