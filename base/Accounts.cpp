/*
 * Answers who owns a file and whether a group belongs to one user alone, from the system's user
 * and group databases. Both look-ups run as callbacks of one retry loop that owns the buffer, and
 * copy what they need into strings before it is freed. The private-group check builds on both and
 * denies whenever either yields nothing.
 */
#include "base/Accounts.h"

#include "base/FileSystemCalls.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace
{
// A buffer for the reentrant look-ups, grown while an entry does not fit, up to a bound no real entry
// reaches. The look-up's error, ENOENT where there is no entry.
template <typename Lookup>
int lookUp(Lookup lookup)
{
    const long suggested = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    // sysconf gives -1 where it has no limit to suggest; 4096 then doubles up to eight times, to 1
    // MiB.
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 4096);
    for (;;)
    {
        const int error = lookup(buffer);
        // Only ERANGE means the buffer was too small; any other result, success included, ends the
        // loop.
        if (error != ERANGE || buffer.size() >= (1u << 20))
            return error;
        buffer.resize(buffer.size() * 2);
    }
}
} // namespace

namespace Accounts
{
std::optional<std::string> userNameOf(uid_t user)
{
    std::optional<std::string> name;
    lookUp([&](std::vector<char>& buffer) {
        passwd entry {};
        passwd* found = nullptr;
        const int error = FileSystemCalls::current().getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found);
        if (error == 0 && found != nullptr && found->pw_name != nullptr)
            name = found->pw_name;
        return error;
    });
    return name;
}

std::optional<Group> groupOf(gid_t groupId)
{
    std::optional<Group> group;
    lookUp([&](std::vector<char>& buffer) {
        // The local variable hides the type's name, so "struct" is required here.
        struct group entry {};
        struct group* found = nullptr;
        const int error = FileSystemCalls::current().getgrgid_r(groupId, &entry, buffer.data(), buffer.size(), &found);
        if (error != 0 || found == nullptr || found->gr_name == nullptr)
            return error;
        group = Group { found->gr_name, {} };
        for (char** member = found->gr_mem; member != nullptr && *member != nullptr; ++member)
            group->members.emplace_back(*member);
        return 0;
    });
    return group;
}

bool isUserOrRoot(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

bool isPrivateGroupOfUser(gid_t groupId)
{
    const std::optional<std::string> user = userNameOf(::geteuid());
    if (!user || user->empty())
        return false;
    const std::optional<Group> group = groupOf(groupId);
    if (!group || group->name != *user)
        return false;
    // An empty member list passes, since the name already matched.
    for (const std::string& member : group->members)
        if (member != *user)
            return false;
    return true;
}
} // namespace Accounts
