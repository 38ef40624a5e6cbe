#include "PlainWriteDestination.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// As many links as the kernel follows in one path (MAXSYMLINKS) before ELOOP.
constexpr int mostLinks = 40;

WriteDestination nothingWritable(const fs::path& file, int error)
{
    WriteDestination destination;
    destination.kind = WriteDestination::Kind::none;
    destination.path = file;
    destination.error = error;
    return destination;
}

// Whether the kernel follows links in sticky folders anyone may write only for their owners; where the
// setting cannot be read, as if it did (the default of most distributions).
bool symlinksAreProtected()
{
    const FileDescriptor setting(::open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC));
    char value = '1';
    return setting.value < 0 || ::read(setting.value, &value, 1) != 1 || value != '0';
}

// The link's target; empty where it cannot be read.
std::string linkTarget(int folder, const std::string& name)
{
    std::vector<char> target(256);
    for (;;)
    {
        const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < target.size())
            return std::string(target.data(), static_cast<std::size_t>(length));
        target.resize(target.size() * 2);
    }
}
} // namespace

WriteDestination plainWriteDestinationOf(const fs::path& file)
{
    fs::path current = file;
    bool followedLink = false;
    for (int links = 0; links <= mostLinks; ++links)
    {
        const std::string name = current.filename().string();
        // "out/", "." and "..": a folder whatever is there.
        if (name.empty() || name == "." || name == "..")
            return nothingWritable(file, EISDIR);
        const fs::path parent = current.has_parent_path() ? current.parent_path() : fs::path(".");
        // The folders on the way are resolved by the system, links and all.
        FileDescriptor folder(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folder.value < 0)
            return nothingWritable(file, errno);
        struct stat status {};
        const bool exists = ::fstatat(folder.value, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT)
            return nothingWritable(file, errno);
        if (exists && S_ISLNK(status.st_mode))
        {
            // As the kernel follows links (fs.protected_symlinks): in a sticky folder anyone may write
            // (/tmp), only a link of the user's or of the folder's owner, so that no other account's
            // planted link chooses what is replaced.
            struct stat folderStatus {};
            if (::fstat(folder.value, &folderStatus) != 0)
                return nothingWritable(file, errno);
            if ((folderStatus.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) && status.st_uid != ::geteuid()
                && status.st_uid != folderStatus.st_uid && symlinksAreProtected())
                return nothingWritable(file, EACCES);
            const std::string target = linkTarget(folder.value, name);
            if (target.empty())
                return nothingWritable(file, errno != 0 ? errno : ENOENT);
            current = fs::path(target).is_absolute() ? fs::path(target) : parent / target;
            followedLink = true;
            continue;
        }
        if (exists && S_ISDIR(status.st_mode))
            return nothingWritable(file, EISDIR);
        if (exists && !S_ISREG(status.st_mode))
            return nothingWritable(file, EINVAL);
        WriteDestination destination;
        destination.kind = exists ? WriteDestination::Kind::file : WriteDestination::Kind::newFile;
        destination.path = current;
        destination.mode = exists ? status.st_mode & 07777 : 0;
        destination.pathIsLink = followedLink;
        destination.folder = std::move(folder);
        destination.name = name;
        return destination;
    }
    return nothingWritable(file, ELOOP);
}
