/*
 * Places a different kind of file, link or other entry at one path for each row, reads it with
 * readPlainFile and checks the status and the bytes. The links that resolve lead to a target in a
 * separate folder, which outlives the rows and is checked at the end for changes. The folder the
 * entries lie in is rebuilt before each row, so no row sees what an earlier one placed.
 */
#include "base/PlainFileRead.h"

#include "base/HostileEntries.h"
#include "base/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// What the system offers every program (fonts, the product's translations) read as any program reads
// it: links followed wherever they lie, the size bounded, nothing but a regular file read, no wait on a FIFO.
namespace
{
namespace fs = std::filesystem;

TEST(PlainFileRead, ReadsWhatAnyProgramReadsAndNothingElse)
{
    const ScratchFolder scratch("qvn-plain-read");
    const fs::path target = scratch.path / "installed" / "face.ttf";
    const std::string bytes(40000, 'f'); // more than one read's chunk
    HostileEntries::writeFile(target, bytes);
    const fs::path shared = scratch.path / "shared";
    const fs::path file = shared / "face.ttf";

    const struct Row
    {
        const char* what;
        std::function<void()> place;
        // The limit is inclusive: 40000 bytes are read with a limit of 40000 and refused with
        // 39999.
        size_t limit;
        // Absent means the path leads to no entry, as with a dangling link or a path below a plain
        // file. An entry that exists but is too large, of the wrong kind or a link loop is
        // unreadable.
        FileContents::Status status;
        fs::path readAt = {}; // the file's path when empty
    } rows[] = {
        { "a regular file", [&] { HostileEntries::writeFile(file, bytes); }, bytes.size() + 1, FileContents::Status::read },
        { "exactly at the limit", [&] { HostileEntries::writeFile(file, bytes); }, bytes.size(), FileContents::Status::read },
        { "a link in a folder anyone may write", [&] {
              fs::create_symlink(target, file);
              fs::permissions(shared, fs::perms::all);
          },
          bytes.size(), FileContents::Status::read },
        { "a chain of links, relative and absolute", [&] {
              fs::create_symlink(target, shared / "current.ttf");
              // The relative link resolves from its own folder, so the read goes from face.ttf to
              // current.ttf beside it and then to the installed target.
              fs::create_symlink("current.ttf", file);
          },
          bytes.size(), FileContents::Status::read },
        { "a link owned by another user in a group folder 2775", [&] {
              fs::create_symlink(target, file);
              ::lchown(file.c_str(), 65534, 65534);
              ::chown(shared.c_str(), uid_t(-1), 65534);
              ::chmod(shared.c_str(), 02775);
          },
          bytes.size(), FileContents::Status::read },
        { "one byte over the limit", [&] { HostileEntries::writeFile(file, bytes); }, bytes.size() - 1, FileContents::Status::unreadable },
        { "a sparse file far over the limit", [&] {
              // Growing the empty file to 2^40 bytes leaves a hole instead of written data, so the
              // test needs hardly any disk space where sparse files are supported.
              HostileEntries::writeFile(file, "");
              fs::resize_file(file, 1ull << 40);
          },
          bytes.size(), FileContents::Status::unreadable },
        { "missing", [] {}, bytes.size(), FileContents::Status::absent },
        { "a dangling link", [&] { HostileEntries::makeDanglingLink(file); }, bytes.size(), FileContents::Status::absent },
        { "below a file", [&] { HostileEntries::writeFile(shared / "plain", "x"); }, bytes.size(), FileContents::Status::absent,
          shared / "plain" / "face.ttf" },
        { "a folder", [&] { HostileEntries::makeFolder(file); }, bytes.size(), FileContents::Status::unreadable },
        { "a link loop", [&] { HostileEntries::makeLinkLoop(file); }, bytes.size(), FileContents::Status::unreadable },
        { "a FIFO nobody writes", [&] { HostileEntries::makeFifo(file); }, bytes.size(), FileContents::Status::unreadable },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The row is found by the words in its label, so rewording "another user" there would end
        // the skip.
        if (std::string(row.what).find("another user") != std::string::npos && ::geteuid() != 0)
            continue; // another user's link is made by root only
        // Removes links without following them, so the target survives, and drops the permissions
        // and ownership an earlier row gave the folder.
        fs::remove_all(shared);
        fs::create_directories(shared);
        row.place();
        const FileContents read = readPlainFile(row.readAt.empty() ? file : row.readAt, row.limit);
        EXPECT_EQ(read.status, row.status);
        // A read that fails must hand back no bytes, not even a part that fitted the limit.
        EXPECT_EQ(read.bytes, row.status == FileContents::Status::read ? bytes : "");
    }
    EXPECT_EQ(HostileEntries::at(target).content, bytes); // never written
}
} // namespace
