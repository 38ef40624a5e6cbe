#include "base/WriteDestination.h"

#include "base/FileDescriptor.h"
#include "base/UserHomeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// As many as the kernel follows for one path.
constexpr int mostLinks = 40;

bool isUserOrRoot(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

// A buffer size for the reentrant password and group lookups, grown while an entry does not fit.
template <typename Lookup>
bool lookUp(Lookup lookup)
{
    const long suggested = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 4096);
    for (;;)
    {
        const int error = lookup(buffer);
        if (error != ERANGE || buffer.size() >= (1u << 20))
            return error == 0;
        buffer.resize(buffer.size() * 2);
    }
}

// A group named as the user with no member but the user (the private group Debian gives every user):
// a folder only it may write is the user's alone.
bool isPrivateGroupOfUser(gid_t groupId)
{
    std::string userName;
    const bool userFound = lookUp([&](std::vector<char>& buffer) {
        passwd entry {};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == 0 && found != nullptr && found->pw_name != nullptr)
            userName = found->pw_name;
        return error != 0 ? error : found != nullptr ? 0 : ENOENT;
    });
    if (!userFound || userName.empty())
        return false;
    bool isPrivate = false;
    lookUp([&](std::vector<char>& buffer) {
        struct group entry {};
        struct group* found = nullptr;
        const int error = ::getgrgid_r(groupId, &entry, buffer.data(), buffer.size(), &found);
        if (error != 0 || found == nullptr || found->gr_name == nullptr || userName != found->gr_name)
            return error;
        isPrivate = true;
        for (char** member = found->gr_mem; member != nullptr && *member != nullptr; ++member)
            isPrivate = isPrivate && userName == *member;
        return 0;
    });
    return isPrivate;
}

// Whether anyone but the user and root could have put the link (owned by the user or root) into the
// folder, or moved it there: the folder's owner, its group or anyone may write it, and it is not sticky
// (which keeps others from renaming entries they do not own).
bool othersMayPlaceEntriesIn(const struct stat& folder)
{
    if (!isUserOrRoot(folder.st_uid))
        return true;
    const bool groupWrites = (folder.st_mode & S_IWGRP) != 0 && !isPrivateGroupOfUser(folder.st_gid);
    const bool anyoneWrites = (folder.st_mode & S_IWOTH) != 0;
    return (groupWrites || anyoneWrites) && (folder.st_mode & S_ISVTX) == 0;
}

bool isInProcFileSystem(int folder)
{
    struct statfs system {};
    return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// The text of the link the descriptor holds. A link's size is its text's length; one byte more shows a
// text that grew meanwhile.
bool readLinkText(int link, const struct stat& status, std::string& text)
{
    text.assign(static_cast<size_t>(status.st_size) + 1, '\0');
    for (;;)
    {
        const ssize_t length = ::readlinkat(link, "", text.data(), text.size());
        if (length < 0)
            return false;
        if (static_cast<size_t>(length) < text.size())
        {
            text.resize(static_cast<size_t>(length));
            return true;
        }
        text.resize(text.size() * 2);
    }
}

struct Start
{
    fs::path folder; // empty for none
    size_t components = 0;
};

// Where the walk starts: the longest of the home and $XDG_CONFIG_HOME that the path lies under, which the
// user set and which is taken as it is, and how many of the path's components it covers.
Start startOf(const fs::path& file)
{
    std::vector<fs::path> starts { userHomeFolder() };
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        starts.emplace_back(fs::path(xdg).lexically_normal());
    Start chosen;
    for (fs::path start : starts)
    {
        if (!start.has_filename() && start.has_relative_path())
            start = start.parent_path();
        if (start.empty() || !start.has_relative_path())
            continue;
        auto part = file.begin();
        size_t length = 0;
        bool within = true;
        for (const fs::path& startPart : start)
        {
            if (part == file.end() || *part != startPart)
            {
                within = false;
                break;
            }
            ++part;
            ++length;
        }
        if (within && length > chosen.components)
            chosen = { start, length };
    }
    return chosen;
}

WriteDestination failure(WriteDestination::Kind kind, fs::path path, int error)
{
    WriteDestination destination;
    destination.kind = kind;
    destination.path = std::move(path);
    destination.error = error;
    return destination;
}

WriteDestination reached(WriteDestination::Kind kind, FileDescriptor& folder, const fs::path& folderPath, const std::string& name, mode_t mode,
                         uid_t owner)
{
    WriteDestination destination;
    destination.kind = kind;
    destination.path = folderPath / name;
    destination.mode = mode;
    destination.owner = owner;
    destination.folder = std::move(folder);
    destination.name = name;
    return destination;
}

class Walk
{
public:
    Walk(const fs::path& file, MissingFolders missing) : file(file), missing(missing) {}

    WriteDestination run()
    {
        const Start start = startOf(file);
        const fs::path startFolder = !start.folder.empty() ? start.folder : file.is_absolute() ? fs::path("/") : fs::path(".");
        folder.reset(::open(startFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        // The home or configuration folder the user named is made as it is named.
        if (folder.value < 0 && errno == ENOENT && !start.folder.empty() && missing == MissingFolders::make)
        {
            std::error_code ignored;
            fs::create_directories(startFolder, ignored);
            folder.reset(::open(startFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        if (folder.value < 0)
            return none(errno);
        folderPath = !start.folder.empty() ? start.folder : file.is_absolute() ? fs::path("/") : fs::path();
        // The root, and the folders the start covers, are not walked again.
        size_t skipped = !start.folder.empty() ? start.components : file.has_root_path() ? 1 : 0;
        for (const fs::path& part : file)
            if (skipped > 0)
                --skipped;
            else
                pending.push_back(part.string());
        ownLeft = pending.size();

        int links = 0;
        while (!pending.empty())
        {
            const bool own = pending.size() <= ownLeft;
            if (own)
                --ownLeft;
            const std::string component = std::move(pending.front());
            pending.pop_front();
            const bool last = pending.empty();
            if (component.empty() || component == "." || component == "..")
            {
                if (component == ".." && !climb())
                    return none(errno);
                if (last)
                    return none(EISDIR);
                continue;
            }

            FileDescriptor entry(::openat(folder.value, component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (entry.value < 0 && errno == ENOENT && !last && own && missing == MissingFolders::make
                && (::mkdirat(folder.value, component.c_str(), 0777) == 0 || errno == EEXIST))
                entry.reset(::openat(folder.value, component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (entry.value < 0)
                return errno == ENOENT && last ? missingFile(component, own) : none(errno);
            struct stat status {};
            if (::fstat(entry.value, &status) != 0)
                return none(errno);

            if (S_ISLNK(status.st_mode))
            {
                if (own && last)
                    pathIsLink = true;
                if (++links > mostLinks)
                    return none(ELOOP);
                struct stat folderStatus {};
                if (::fstat(folder.value, &folderStatus) != 0)
                    return none(errno);
                if (!isUserOrRoot(status.st_uid) || othersMayPlaceEntriesIn(folderStatus))
                {
                    WriteDestination refused = failure(WriteDestination::Kind::foreignLink, folderPath / component, EACCES);
                    refused.linkOwner = status.st_uid;
                    return refused;
                }
                // A link of /proc (another process's root or working folder) names an object rather than a
                // path: the system follows it there, into a folder of the kernel's making.
                if (!last && isInProcFileSystem(folder.value))
                {
                    FileDescriptor jumped(::openat(folder.value, component.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                    if (jumped.value < 0)
                        return none(errno);
                    folder.reset(jumped.release());
                    folderPath /= component;
                    continue;
                }
                std::string text;
                if (!readLinkText(entry.value, status, text))
                    return none(errno);
                const fs::path target(text);
                if (target.is_absolute())
                {
                    folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                    if (folder.value < 0)
                        return none(errno);
                    folderPath = "/";
                    folderPathIsReal = true;
                }
                const fs::path relative = target.relative_path();
                std::vector<std::string> parts;
                for (const fs::path& part : relative)
                    parts.push_back(part.string());
                pending.insert(pending.begin(), parts.begin(), parts.end());
                // A link whose text is empty or "/" leads to a folder.
                if (pending.empty())
                    return none(EISDIR);
            }
            else if (S_ISDIR(status.st_mode))
            {
                if (last)
                    return none(EISDIR);
                folder.reset(entry.release());
                folderPath /= component;
            }
            else if (!last)
                return none(ENOTDIR);
            else if (S_ISREG(status.st_mode))
                return found(reached(WriteDestination::Kind::file, folder, folderPath, component, status.st_mode & 07777, status.st_uid));
            else
                return otherKind(component);
        }
        // The path names its starting folder.
        return none(EISDIR);
    }

private:
    WriteDestination found(WriteDestination destination)
    {
        destination.pathIsLink = pathIsLink;
        return destination;
    }

    WriteDestination none(int error)
    {
        WriteDestination nothing = found(failure(WriteDestination::Kind::none, file, error));
        nothing.danglingLink = pathIsLink && (error == ENOENT || error == ENOTDIR);
        return nothing;
    }

    // A FIFO, a socket or a device: nothing is written there, but it is named in the folder that holds it.
    WriteDestination otherKind(const std::string& name)
    {
        WriteDestination nothing = none(EINVAL);
        nothing.folder = std::move(folder);
        nothing.name = name;
        return nothing;
    }

    // The path's own last entry is missing: a new file there. A link's missing target is created only in
    // an existing folder the user owns.
    WriteDestination missingFile(const std::string& name, bool own)
    {
        struct stat status {};
        if (own || (::fstat(folder.value, &status) == 0 && status.st_uid == ::geteuid()))
            return found(reached(WriteDestination::Kind::newFile, folder, folderPath, name, 0, 0));
        return none(ENOENT);
    }

    // Into the folder's real parent, as the system climbs; the name follows through the links before.
    bool climb()
    {
        const int parent = ::openat(folder.value, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0)
            return false;
        folder.reset(parent);
        if (!folderPathIsReal)
        {
            std::error_code error;
            const fs::path real = fs::canonical(folderPath.empty() ? fs::path(".") : folderPath, error);
            folderPath = error ? folderPath : real;
            folderPathIsReal = true;
        }
        folderPath = folderPath.has_relative_path() ? folderPath.parent_path() : folderPath;
        return true;
    }

    const fs::path& file;
    const MissingFolders missing;
    FileDescriptor folder;
    fs::path folderPath;
    bool folderPathIsReal = false;
    std::deque<std::string> pending;
    size_t ownLeft = 0; // how many of the last pending components are the path's own
    bool pathIsLink = false;
};
} // namespace

WriteDestination writeDestinationOf(const fs::path& file, MissingFolders missing)
{
    return Walk(file, missing).run();
}
