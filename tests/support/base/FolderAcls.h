#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

// Access ACLs written as setfacl writes them (the xattr system.posix_acl_access), so that the tests need
// no ACL tools. The folder's mode follows the ACL: its group bits become the mask.
namespace FolderAcls
{
enum Tag : std::uint16_t
{
    ownerTag = 0x01,
    userTag = 0x02,
    owningGroupTag = 0x04,
    groupTag = 0x08,
    maskTag = 0x10,
    otherTag = 0x20,
};

struct Entry
{
    Tag tag;
    unsigned permissions; // rwx as 4, 2, 1
    std::uint32_t id = UINT32_MAX;
};

// The folder's mode for its owner, owning group and others, with the named entries and the mask given.
// False where the file system keeps no ACLs.
inline bool setAccessAcl(const std::filesystem::path& folder, const std::vector<Entry>& named, unsigned mask)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return false;
    std::vector<Entry> entries { { ownerTag, (status.st_mode >> 6) & 7u }, { owningGroupTag, (status.st_mode >> 3) & 7u } };
    entries.insert(entries.end(), named.begin(), named.end());
    entries.push_back({ maskTag, mask });
    entries.push_back({ otherTag, status.st_mode & 7u });
    // In the order the kernel takes them: by tag, then by id.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(2, 4);
    for (const Entry& entry : entries)
    {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return ::setxattr(folder.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0;
}
} // namespace FolderAcls
