#include "base/WriteDestination.h"

#include "base/Accounts.h"
#include "base/FileDescriptor.h"
#include "base/FolderAccess.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <iterator>
#include <linux/magic.h>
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
        std::error_code error;
        const fs::path absolute = file.is_absolute() ? file : fs::absolute(file, error);
        if (error)
            return none(error.value());
        if (!restartAtRoot())
            return none(errno);
        for (auto part = std::next(absolute.begin()); part != absolute.end(); ++part)
            pending.push_back(part->string());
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
                // The user's or root's link of one name in a sticky folder of theirs stays where they put it.
                const bool userOrRoots = Accounts::isUserOrRoot(status.st_uid);
                std::vector<OtherWriter> writers;
                if (!placersOfEntries(userOrRoots && status.st_nlink == 1, writers))
                    return none(errno);
                if (!userOrRoots || !writers.empty())
                    return foreignEntry(component, status, std::move(writers));
                // A link of /proc (another process's root or working folder) names an object rather than a
                // path: the system follows it there, into a folder of the kernel's making.
                if (!last && isInProcFileSystem(folder.value))
                {
                    FileDescriptor jumped(::openat(folder.value, component.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                    if (jumped.value < 0)
                        return none(errno);
                    folder.reset(jumped.release());
                    folderPath /= component;
                    folderPathIsReal = false;
                    // Who may reach it is not known: as anyone.
                    othersReach.assign(1, true);
                    continue;
                }
                std::string text;
                if (!readLinkText(entry.value, status, text))
                    return none(errno);
                const fs::path target(text);
                if (target.is_absolute() && !restartAtRoot())
                    return none(errno);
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
                if (!descend(entry))
                    return none(errno);
                folderPath /= component;
            }
            else if (!last)
                return none(ENOTDIR);
            else if (S_ISREG(status.st_mode))
            {
                std::vector<OtherWriter> writers;
                if (!placersOfEntries(false, writers))
                    return none(errno);
                if (status.st_nlink > 1 && !writers.empty())
                    return foreignEntry(component, status, std::move(writers));
                WriteDestination destination = reached(WriteDestination::Kind::file, folder, folderPath, component, status.st_mode & 07777, status.st_uid);
                destination.folderWriters = std::move(writers);
                return found(std::move(destination));
            }
            else
                return otherKind(component);
        }
        // The path names a folder.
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

    WriteDestination foreignEntry(const std::string& name, const struct stat& status, std::vector<OtherWriter> writers)
    {
        WriteDestination refused = failure(WriteDestination::Kind::foreignLink, folderPath / name, EACCES);
        refused.foreign = { folderPath / name, folderPath, status.st_uid, status.st_nlink > 1, std::move(writers), folderOwner };
        return refused;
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
        if (!own && (::fstat(folder.value, &status) != 0 || status.st_uid != ::geteuid()))
            return none(ENOENT);
        std::vector<OtherWriter> writers;
        if (!placersOfEntries(false, writers))
            return none(errno);
        WriteDestination destination = reached(WriteDestination::Kind::newFile, folder, folderPath, name, 0, 0);
        destination.folderWriters = std::move(writers);
        return found(std::move(destination));
    }

    // Who besides the user and root could put an entry into the folder the walk is in, or move one there:
    // nobody where nobody else reaches it, else whoever may write it; where stickyKeeps, nobody who may not
    // rename the entry in a sticky folder of the user's or root's. False where the folder cannot be looked at.
    // Notes the folder's owner.
    bool placersOfEntries(bool stickyKeeps, std::vector<OtherWriter>& writers)
    {
        writers.clear();
        if (!othersReach.back())
            return true;
        struct stat status {};
        if (::fstat(folder.value, &status) != 0)
            return false;
        folderOwner = status.st_uid;
        if (stickyKeeps && (status.st_mode & S_ISVTX) != 0 && Accounts::isUserOrRoot(status.st_uid))
            return true;
        writers = folderAccessOf(folder.value, status, FolderQuestion::searchAndWrite).writers;
        return true;
    }

    // Into a folder below the one the walk is in, which others reach where they reach and search this one.
    bool descend(FileDescriptor& child)
    {
        bool reached = othersReach.back();
        if (reached)
        {
            struct stat status {};
            if (::fstat(folder.value, &status) != 0)
                return false;
            reached = folderAccessOf(folder.value, status, FolderQuestion::search).othersMaySearch;
        }
        othersReach.push_back(reached);
        folder.reset(child.release());
        return true;
    }

    bool restartAtRoot()
    {
        folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        folderPath = "/";
        folderPathIsReal = true;
        othersReach.assign(1, true);
        return folder.value >= 0;
    }

    // Into the folder's real parent, as the system climbs; the name follows through the links before.
    bool climb()
    {
        const int parent = ::openat(folder.value, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0)
            return false;
        folder.reset(parent);
        if (othersReach.size() > 1)
            othersReach.pop_back();
        if (!folderPathIsReal)
        {
            std::error_code error;
            const fs::path real = fs::canonical(folderPath, error);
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
    // Whether anyone but the user and root may reach each folder from the root to the one the walk is in.
    std::vector<bool> othersReach;
    std::deque<std::string> pending;
    size_t ownLeft = 0; // how many of the last pending components are the path's own
    uid_t folderOwner = 0; // of the folder placersOfEntries looked at last
    bool pathIsLink = false;
};
} // namespace

WriteDestination writeDestinationOf(const fs::path& file, MissingFolders missing)
{
    return Walk(file, missing).run();
}
