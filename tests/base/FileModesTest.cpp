#include "base/AtomicFileWriter.h"
#include "base/DamagedXmlFile.h"
#include "base/FileContents.h"
#include "base/FileModes.h"
#include "base/FileUpdateLock.h"

#include "base/ForeignLinks.h"
#include "base/HostileEntries.h"
#include "base/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using AtomicFileWriter::TemporaryNaming;

constexpr size_t noLimit = 1024 * 1024;
constexpr uid_t anotherUser = ForeignLinks::anotherUser;

mode_t modeOf(const fs::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Puts a umask in place for the lifetime of the object.
struct ScopedUmask
{
    explicit ScopedUmask(mode_t mask) : previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous); }
    mode_t previous;
};

// The system's calls, noting what another process could see of each new file: the mode a create asks
// for, the mode the file has at each write and sync, and the order of the mode change and the rename.
class WatchedCalls : public FileSystemCalls
{
public:
    std::vector<mode_t> createModes;
    std::vector<mode_t> modesWhileWritten; // at each write and overwrite of a created file
    std::vector<std::string> steps;        // "write", "fchmod", "rename"

    int openat(int folder, const char* name, int flags, mode_t mode) override
    {
        const int descriptor = FileSystemCalls::openat(folder, name, flags, mode);
        if ((flags & O_CREAT) != 0)
        {
            createModes.push_back(mode);
            created.push_back(descriptor);
        }
        return descriptor;
    }
    ssize_t write(int descriptor, const void* data, size_t size) override
    {
        note(descriptor, "write");
        return FileSystemCalls::write(descriptor, data, size);
    }
    ssize_t pwrite(int descriptor, const void* data, size_t size, off_t offset) override
    {
        note(descriptor, "write");
        return FileSystemCalls::pwrite(descriptor, data, size, offset);
    }
    int fsync(int descriptor) override
    {
        note(descriptor, "fsync");
        return FileSystemCalls::fsync(descriptor);
    }
    int fchmod(int descriptor, mode_t mode) override
    {
        steps.emplace_back("fchmod");
        return FileSystemCalls::fchmod(descriptor, mode);
    }
    int renameat(int fromFolder, const char* from, int toFolder, const char* to) override
    {
        steps.emplace_back("rename");
        return FileSystemCalls::renameat(fromFolder, from, toFolder, to);
    }

private:
    void note(int descriptor, const char* step)
    {
        if (std::find(created.begin(), created.end(), descriptor) == created.end())
            return;
        if (std::string(step) == "write")
        {
            struct stat status {};
            ::fstat(descriptor, &status);
            modesWhileWritten.push_back(status.st_mode & 07777);
        }
        steps.emplace_back(step);
    }

    std::vector<int> created;
};

// Every temporary and kept copy is private from the open call on, whatever the umask and whatever mode
// the file ends with; the final mode comes after the last byte and the sync, before the rename.
TEST(FileModes, EveryFileWrittenIsPrivateUntilItsBytesAreWhole)
{
    const ScratchFolder scratch { "qvn-modes-private" };
    const struct Row
    {
        const char* what;
        std::optional<mode_t> existing; // the user's file before the write
        mode_t umask;
        std::optional<mode_t> given; // a copy's mode, as the damaged-file copies give it
        bool inParts;
        mode_t after;
    } rows[] = {
        { "a new file, umask 022", std::nullopt, 022, std::nullopt, false, 0644 },
        { "a new file, umask 002", std::nullopt, 002, std::nullopt, false, 0664 },
        { "a new file, umask 000", std::nullopt, 000, std::nullopt, false, 0666 },
        { "a new file, umask 077", std::nullopt, 077, std::nullopt, false, 0600 },
        { "the user's 0644 file", 0644, 077, std::nullopt, false, 0644 },
        { "the user's 0600 file", 0600, 000, std::nullopt, false, 0600 },
        { "the user's 0664 file", 0664, 022, std::nullopt, false, 0664 },
        { "the user's 0400 file", 0400, 022, std::nullopt, false, 0400 },
        { "a copy of a 0640 file", std::nullopt, 000, 0640, false, 0640 },
        { "a new file written in parts, umask 002", std::nullopt, 002, std::nullopt, true, 0664 },
        { "the user's 0644 file written in parts", 0644, 000, std::nullopt, true, 0644 },
    };
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path file = scratch.path / ("file" + std::to_string(index++) + ".json");
        if (row.existing)
        {
            HostileEntries::writeFile(file, "old");
            ::chmod(file.c_str(), *row.existing);
        }
        const ScopedUmask umask(row.umask);
        WatchedCalls calls;
        {
            const ScopedFileSystemCalls installed(calls);
            if (row.inParts)
            {
                AtomicFileWriter::Replacement replacement(file, TemporaryNaming::hiddenStem);
                ASSERT_TRUE(replacement.append("HEAD", 4) && replacement.append("new text", 8) && replacement.overwrite(0, "head", 4)
                            && replacement.commit());
            }
            else
                ASSERT_TRUE(AtomicFileWriter::replaceContents(file, "new text", noLimit, TemporaryNaming::dottedSuffix, row.given));
        }
        EXPECT_EQ(calls.createModes, std::vector<mode_t> { privateFileMode });
        EXPECT_FALSE(calls.modesWhileWritten.empty());
        for (const mode_t mode : calls.modesWhileWritten)
            EXPECT_EQ(mode, privateFileMode);
        const std::vector<std::string> expectedOrder = row.inParts ? std::vector<std::string> { "write", "write", "write", "fchmod", "fsync", "rename" }
                                                                   : std::vector<std::string> { "write", "fchmod", "fsync", "rename" };
        EXPECT_EQ(calls.steps, expectedOrder);
        EXPECT_EQ(modeOf(file), row.after);
    }
}

// A lock file is made private, so that no other account can hold the user's lock and keep every write
// waiting; one made wider before (by an earlier version) is still locked through as it is.
TEST(FileModes, ALockFileIsMadePrivate)
{
    const ScratchFolder scratch { "qvn-modes-lock" };
    const ScopedUmask umask(000);
    const fs::path file = scratch.path / "prefs.json";
    {
        const FileUpdateLock lock(file, std::chrono::milliseconds(0));
        EXPECT_EQ(lock.outcome(), FileUpdateLock::Outcome::held);
    }
    EXPECT_EQ(modeOf(scratch.path / "prefs.json.lock"), privateFileMode);

    const fs::path earlier = scratch.path / "earlier.json";
    HostileEntries::writeFile(earlier.string() + ".lock", "");
    ::chmod((earlier.string() + ".lock").c_str(), 0644);
    const FileUpdateLock lock(earlier, std::chrono::milliseconds(0));
    EXPECT_EQ(lock.outcome(), FileUpdateLock::Outcome::held);
    EXPECT_EQ(modeOf(earlier.string() + ".lock"), 0644u);
}

// What the user's file is given in place of another's, or of a file of set-id bits: another owner's mode
// says nothing of what the user wants, and a write to a set-id file clears those bits.
TEST(FileModes, TheUsersFileNeverTakesTheModeOfAFileAnotherUserPlanted)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a file of another user is made by root";
    const ScratchFolder scratch { "qvn-modes-planted" };
    const struct Row
    {
        const char* what;
        uid_t owner;
        mode_t mode;
        mode_t umask;
        mode_t after;
    } rows[] = {
        { "another user's -rwsrwsrwx file", anotherUser, 06777, 022, 0644 },
        { "another user's -rwsrwsrwx file, umask 077", anotherUser, 06777, 077, 0600 },
        { "another user's 0600 file, umask 002", anotherUser, 0600, 002, 0664 },
        { "another user's 0444 file", anotherUser, 0444, 022, 0644 },
        { "the user's own -rwsr-sr-x file", ::geteuid(), 06755, 022, 0755 },
        { "the user's own 0640 file of the set-group-id bit", ::geteuid(), 02640, 077, 0640 },
        { "the user's own 0600 file", ::geteuid(), 0600, 000, 0600 },
    };
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path file = scratch.path / ("file" + std::to_string(index++) + ".json");
        HostileEntries::writeFile(file, "planted");
        ASSERT_EQ(::chown(file.c_str(), row.owner, row.owner), 0);
        ASSERT_EQ(::chmod(file.c_str(), row.mode), 0);
        const ScopedUmask umask(row.umask);
        EXPECT_EQ(readWholeFile(file, noLimit).mode, row.after) << "a copy of its bytes";
        ASSERT_TRUE(AtomicFileWriter::replaceContents(file, "new", noLimit, TemporaryNaming::dottedSuffix));
        EXPECT_EQ(modeOf(file), row.after);
        struct stat status {};
        ::stat(file.c_str(), &status);
        EXPECT_EQ(status.st_uid, ::geteuid());
    }
}

// The damaged bytes behind the user's own link, in a file another user owns (a shared file the link leads
// to), are copied aside with the user's default mode, never with that file's.
TEST(FileModes, ACopyOfAnotherUsersDamagedFileHasTheUsersDefaultMode)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a file of another user is made by root";
    const ScratchFolder scratch { "qvn-modes-copy" };
    const ScopedUmask umask(077);
    const fs::path target = scratch.path / "dotfiles.settings";
    const fs::path file = scratch.path / "Qvn Tessaline 3.settings";
    HostileEntries::writeFile(target, "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"a\"");
    ::chown(target.c_str(), anotherUser, anotherUser);
    ::chmod(target.c_str(), 06777);
    fs::create_symlink("dotfiles.settings", file);
    const XmlShapeLimits limits { .maximumBytes = noLimit, .maximumDepth = 64, .maximumReferences = 100, .maximumElements = 100,
                                  .maximumReferencedValueBytes = 1024, .maximumNames = 100, .maximumKeyBytes = 1024 };
    ASSERT_EQ(keepDamagedXmlFileAside(file, limits).state, DamagedXmlFileCheck::State::keptAside);
    EXPECT_EQ(modeOf(damagedCopyOf(file)), 0600u);
    EXPECT_EQ(modeOf(target), 06777u) << "the shared file itself stays as it is";
}
} // namespace
