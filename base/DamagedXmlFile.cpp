#include "base/DamagedXmlFile.h"

#include "base/AtomicFileWriter.h"
#include "base/FileContents.h"
#include "base/FileSystemCalls.h"
#include "base/WriteDestination.h"
#include "base/WriteOutcome.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace
{
DamagedXmlFileCheck stuck(std::string problem, int error)
{
    return { DamagedXmlFileCheck::State::stuck, std::move(problem), {}, {}, error };
}

DamagedXmlFileCheck keptAs(std::string problem, std::filesystem::path copy)
{
    return { DamagedXmlFileCheck::State::keptAside, std::move(problem), std::move(copy), {}, 0 };
}

DamagedXmlFileCheck unreadable(int error)
{
    return { DamagedXmlFileCheck::State::unreadable, {}, {}, {}, error };
}

std::string noFreeName()
{
    return "; " + std::to_string(keptDamagedCopies) + " damaged copies are kept already";
}

// Renames the file to the first kept name that is free, within the folder the walk opened, so that a
// folder on the path exchanged since moves nothing elsewhere; the rename itself refuses to replace a name
// taken meanwhile by another process. Reported under the path as given, which names that folder.
DamagedXmlFileCheck moveAside(const WriteDestination& destination, const std::filesystem::path& file, std::string problem)
{
    for (int number = 0; number < keptDamagedCopies; ++number)
    {
        const auto target = damagedCopyOf(destination.name, number);
        if (::renameat2(destination.folder.value, destination.name.c_str(), destination.folder.value, target.c_str(), RENAME_NOREPLACE) == 0)
            return keptAs(std::move(problem), damagedCopyOf(file, number));
        if (const int error = errno; error != EEXIST)
            return stuck(problem + std::string("; it cannot be renamed: ") + std::strerror(error), error);
    }
    return stuck(problem + noFreeName(), EEXIST);
}

// Why a write ended without writing, for the user.
std::string whyNotWritten(const WriteOutcome& outcome)
{
    switch (outcome.kind)
    {
        case WriteOutcome::Kind::foreignLink:
            return "it leads through the link \"" + outcome.link.string() + "\", which another user owns or could have put there";
        case WriteOutcome::Kind::busy:
            return "another process holds it";
        case WriteOutcome::Kind::written:
        case WriteOutcome::Kind::failed:
            break;
    }
    return outcome.error != 0 ? std::strerror(outcome.error) : "the write failed";
}

// Copies the bytes read through the user's link to the first kept name beside the link that is free, as
// the preference store keeps its damaged files: the link stays a link and its target stays for the next
// write to replace. Bytes kept already under one of the names are kept once: a target nothing rewrote
// since (the settings were never changed) is found again at every start.
DamagedXmlFileCheck copyAside(const std::filesystem::path& link, const FileContents& contents, size_t maximumBytes, std::string problem)
{
    std::optional<std::filesystem::path> freeName;
    for (int number = 0; number < keptDamagedCopies; ++number)
    {
        const auto copy = damagedCopyOf(link, number);
        const FileContents kept = readWholeFile(copy, maximumBytes);
        if (kept.status == FileContents::Status::read && kept.bytes == contents.bytes)
            return keptAs(std::move(problem), copy);
        if (kept.status == FileContents::Status::absent && !freeName)
            freeName = copy;
    }
    if (!freeName)
        return stuck(problem + noFreeName(), EEXIST);
    const WriteOutcome copied = AtomicFileWriter::replaceContents(*freeName, contents.bytes, maximumBytes,
                                                                  AtomicFileWriter::TemporaryNaming::dottedSuffix, contents.mode);
    if (!copied)
        return stuck(problem + "; it cannot be copied to \"" + freeName->string() + "\": " + whyNotWritten(copied), copied.error);
    return keptAs(std::move(problem), *freeName);
}

// What an entry that is neither a regular file nor a folder is, for the user.
std::string kindOfSpecialEntry(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "an entry of an unknown kind";
}
} // namespace

DamagedXmlFileCheck keepDamagedXmlFileAside(const std::filesystem::path& file, const XmlShapeLimits& limits)
{
    // Behind a link the walk refuses nothing is read, renamed or copied: what lies there may be any file of
    // the user's that another user chose.
    const WriteDestination destination = writeDestinationOf(file);
    if (destination.kind == WriteDestination::Kind::foreignLink)
        return unreadable(0);
    // A missing folder is no file; a folder, a link loop, a link to nothing or to another's folder are
    // left alone.
    if (destination.folder.value < 0)
        return (destination.error == ENOENT || destination.error == ENOTDIR) && !destination.danglingLink ? DamagedXmlFileCheck {}
                                                                                                         : unreadable(destination.error);
    // Every step from here on names the entry in the folder the walk opened, never by the path, where a
    // folder may have been exchanged since. Looked at without opening it: opening a device may act on it,
    // and reading one may never end.
    const bool link = destination.pathIsLink;
    struct stat entry {};
    if (FileSystemCalls::current().fstatat(destination.folder.value, destination.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && !link ? DamagedXmlFileCheck {} : unreadable(errno);
    // An entry replaced by a link or a folder since the walk is left alone, as the walk would have.
    if (S_ISLNK(entry.st_mode) || S_ISDIR(entry.st_mode))
        return unreadable(S_ISDIR(entry.st_mode) ? EISDIR : ELOOP);
    // The user's link to what holds no bytes to copy stays theirs, and so does what it leads to.
    const bool tooLarge = S_ISREG(entry.st_mode) && static_cast<unsigned long long>(entry.st_size) > limits.maximumBytes;
    if (link && (!S_ISREG(entry.st_mode) || tooLarge))
        return unreadable(tooLarge ? EFBIG : 0);
    if (!S_ISREG(entry.st_mode))
        return moveAside(destination, file, kindOfSpecialEntry(entry.st_mode) + ", not a file");
    // A file too large is damaged without reading it (the read would only call it unreadable).
    if (tooLarge)
        return moveAside(destination, file, "larger than " + std::to_string(limits.maximumBytes) + " bytes");

    // The one read: whatever is at the path from here on, the reader is given these bytes.
    FileContents contents = readWholeFile(destination, limits.maximumBytes);
    if (contents.status == FileContents::Status::absent)
        return {};
    if (contents.status != FileContents::Status::read)
        return unreadable(contents.error);
    std::string problem = xmlShapeProblem(contents.bytes, limits);
    if (problem.empty())
        return { DamagedXmlFileCheck::State::intact, {}, {}, std::move(contents.bytes), 0 };
    return link ? copyAside(file, contents, limits.maximumBytes, std::move(problem)) : moveAside(destination, file, std::move(problem));
}
