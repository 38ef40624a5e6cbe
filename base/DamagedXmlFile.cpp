#include "base/DamagedXmlFile.h"

#include "base/FileContents.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
// Renames the file to the first kept name that is free; the rename itself refuses to replace a name
// taken meanwhile by another process.
DamagedXmlFileCheck moveAside(const std::filesystem::path& file, std::string problem)
{
    DamagedXmlFileCheck check { DamagedXmlFileCheck::State::stuck, std::move(problem), {} };
    for (int number = 0; number < keptDamagedCopies; ++number)
    {
        const auto target = damagedCopyOf(file, number);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        {
            check.state = DamagedXmlFileCheck::State::keptAside;
            check.keptAs = target;
            return check;
        }
        if (errno != EEXIST)
        {
            check.problem += std::string("; it cannot be renamed: ") + std::strerror(errno);
            return check;
        }
    }
    check.problem += "; " + std::to_string(keptDamagedCopies) + " damaged copies are kept already";
    return check;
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
    // lstat and stat look at an entry without opening it: opening a FIFO waits for a writer.
    struct stat entry {};
    if (::lstat(file.c_str(), &entry) != 0)
        return errno == ENOENT || errno == ENOTDIR ? DamagedXmlFileCheck {}
                                                   : DamagedXmlFileCheck { DamagedXmlFileCheck::State::unreadable, {}, {} };
    const bool link = S_ISLNK(entry.st_mode);
    if (link && ::stat(file.c_str(), &entry) != 0)
        return { DamagedXmlFileCheck::State::unreadable, {}, {} };
    if (S_ISDIR(entry.st_mode))
        return { DamagedXmlFileCheck::State::unreadable, {}, {} };
    if (!S_ISREG(entry.st_mode))
        return moveAside(file, (link ? "a link to " : "") + kindOfSpecialEntry(entry.st_mode) + ", not a file");

    // A file too large is damaged without reading it (the read would only call it unreadable).
    if (static_cast<unsigned long long>(entry.st_size) > limits.maximumBytes)
        return moveAside(file, "larger than " + std::to_string(limits.maximumBytes) + " bytes");

    FileContents contents = readWholeFile(file, limits.maximumBytes);
    if (contents.status == FileContents::Status::absent)
        return {};
    if (contents.status == FileContents::Status::unreadable || contents.status == FileContents::Status::foreignLink)
        return { DamagedXmlFileCheck::State::unreadable, {}, {} };
    std::string problem = xmlShapeProblem(contents.bytes, limits);
    if (problem.empty())
        return { DamagedXmlFileCheck::State::intact, {}, {} };
    return moveAside(file, std::move(problem));
}
