#include "base/WriteDestination.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// As many as the kernel follows for one path.
constexpr int mostLinks = 40;

// An entry as it is, never followed: its kind, owner and mode, and for a link its text, all read
// through one descriptor, so that the text is that of the link whose owner was looked at even while
// the folder changes.
struct Entry
{
    struct stat status {};
    std::string linkText;
};

// False with errno set where there is no entry or it cannot be reached.
bool look(const fs::path& path, Entry& entry)
{
    const int descriptor = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool read = ::fstat(descriptor, &entry.status) == 0;
    if (read && S_ISLNK(entry.status.st_mode))
    {
        // A link's size is its text's length; one byte more shows a text that grew meanwhile.
        std::string text(static_cast<size_t>(entry.status.st_size) + 1, '\0');
        for (;;)
        {
            const ssize_t length = ::readlinkat(descriptor, "", text.data(), text.size());
            if (length < 0)
            {
                read = false;
                break;
            }
            if (static_cast<size_t>(length) < text.size())
            {
                text.resize(static_cast<size_t>(length));
                entry.linkText = std::move(text);
                break;
            }
            text.resize(text.size() * 2);
        }
    }
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return read;
}

bool isOwnedByUserOrRoot(const struct stat& status)
{
    return status.st_uid == ::geteuid() || status.st_uid == 0;
}

WriteDestination nothingWritable(const fs::path& file, int error)
{
    return { WriteDestination::Kind::none, file, 0, error };
}

// The target of links that lead to nothing yet: created only in an existing folder of the user's own.
WriteDestination missingTarget(const fs::path& file, const fs::path& folder, const fs::path& target)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid())
        return { WriteDestination::Kind::newFile, target, 0, 0 };
    return nothingWritable(file, ENOENT);
}

// Follows the link at the path, whose entry is given, and every link its target leads through.
WriteDestination followLinks(const fs::path& file, Entry entry)
{
    fs::path link = file;
    // The folder the next component is looked up in: the caller's folder as named, until a ".." asks
    // for its real parent or an absolute target starts from the root.
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    bool folderIsReal = false;
    std::deque<fs::path> pending;
    for (int links = 1;; ++links)
    {
        if (!isOwnedByUserOrRoot(entry.status))
            return { WriteDestination::Kind::foreignLink, link, 0, EACCES };
        if (links > mostLinks)
            return nothingWritable(file, ELOOP);
        const fs::path text(entry.linkText);
        if (text.is_absolute())
        {
            folder = "/";
            folderIsReal = true;
        }
        const fs::path relative = text.relative_path();
        pending.insert(pending.begin(), relative.begin(), relative.end());

        bool metLink = false;
        while (!pending.empty() && !metLink)
        {
            const fs::path component = pending.front();
            pending.pop_front();
            if (component.empty() || component == ".")
                continue;
            if (component == "..")
            {
                if (!folderIsReal)
                {
                    std::error_code error;
                    folder = fs::canonical(folder, error);
                    if (error)
                        return nothingWritable(file, error.value());
                    folderIsReal = true;
                }
                folder = folder.parent_path();
                continue;
            }
            const fs::path candidate = folder / component;
            Entry next;
            if (!look(candidate, next))
                return errno == ENOENT && pending.empty() ? missingTarget(file, folder, candidate) : nothingWritable(file, errno);
            if (S_ISLNK(next.status.st_mode))
            {
                link = candidate;
                entry = std::move(next);
                metLink = true;
            }
            else if (pending.empty() && S_ISREG(next.status.st_mode))
                return { WriteDestination::Kind::file, candidate, next.status.st_mode & 07777, 0 };
            else if (pending.empty())
                return nothingWritable(file, S_ISDIR(next.status.st_mode) ? EISDIR : EINVAL);
            else if (!S_ISDIR(next.status.st_mode))
                return nothingWritable(file, ENOTDIR);
            else
                folder = candidate;
        }
        // The target ends in a folder ("..", "." or a trailing slash).
        if (!metLink)
            return nothingWritable(file, EISDIR);
    }
}
} // namespace

WriteDestination writeDestinationOf(const fs::path& file)
{
    Entry entry;
    if (!look(file, entry))
        return errno == ENOENT ? WriteDestination { WriteDestination::Kind::newFile, file, 0, 0 } : nothingWritable(file, errno);
    if (S_ISREG(entry.status.st_mode))
        return { WriteDestination::Kind::file, file, entry.status.st_mode & 07777, 0 };
    if (S_ISLNK(entry.status.st_mode))
        return followLinks(file, std::move(entry));
    return nothingWritable(file, S_ISDIR(entry.status.st_mode) ? EISDIR : EINVAL);
}
