#include "base/FolderAccess.h"

#include "base/Accounts.h"
#include "base/FileSystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace
{
// The xattr's layout (the kernel's posix_acl_xattr): a little-endian version, then entries of a tag, the
// permission bits and an id.
constexpr std::uint32_t aclVersion = 2;
constexpr size_t aclHeaderBytes = 4;
constexpr size_t aclEntryBytes = 8;
constexpr std::uint16_t namedUserTag = 0x02;
constexpr std::uint16_t owningGroupTag = 0x04;
constexpr std::uint16_t namedGroupTag = 0x08;
constexpr unsigned writeBit = 2;
constexpr unsigned searchBit = 1;

struct AclEntry
{
    std::uint16_t tag;
    unsigned permissions;
    std::uint32_t id;
};

struct Acl
{
    int error = 0; // why it could not be read; 0 where it was read or there is none
    std::vector<AclEntry> entries;
};

std::uint32_t littleEndian(const unsigned char* bytes, size_t count)
{
    std::uint32_t value = 0;
    for (size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

Acl accessAclOf(int folder)
{
    Acl acl;
    std::vector<unsigned char> bytes(256);
    for (;;)
    {
        const ssize_t got = FileSystemCalls::current().getAccessAcl(folder, bytes.data(), bytes.size());
        if (got >= 0)
        {
            bytes.resize(static_cast<size_t>(got));
            break;
        }
        // ENOTSUP (EOPNOTSUPP): a file system without ACLs.
        if (errno == ENODATA || errno == ENOTSUP)
            return acl;
        if (errno != ERANGE || bytes.size() >= (1u << 20))
        {
            acl.error = errno;
            return acl;
        }
        bytes.resize(bytes.size() * 4);
    }
    if (bytes.size() < aclHeaderBytes || (bytes.size() - aclHeaderBytes) % aclEntryBytes != 0
        || littleEndian(bytes.data(), aclHeaderBytes) != aclVersion)
    {
        acl.error = EINVAL;
        return acl;
    }
    for (size_t at = aclHeaderBytes; at < bytes.size(); at += aclEntryBytes)
        acl.entries.push_back({ static_cast<std::uint16_t>(littleEndian(&bytes[at], 2)), littleEndian(&bytes[at + 2], 2) & 7u,
                                littleEndian(&bytes[at + 4], 4) });
    return acl;
}

void grant(FolderAccess& access, unsigned permissions, OtherWriter writer)
{
    if ((permissions & searchBit) == 0)
        return;
    access.othersMaySearch = true;
    if ((permissions & writeBit) != 0)
        access.writers.push_back(writer);
}
} // namespace

FolderAccess folderAccessOf(int folder, const struct stat& status, FolderQuestion question)
{
    FolderAccess access;
    if (!Accounts::isUserOrRoot(status.st_uid))
    {
        access.othersMaySearch = true;
        access.writers.push_back({ OtherWriter::Kind::owner, status.st_uid });
    }
    grant(access, status.st_mode & 7u, { OtherWriter::Kind::everyone, 0 });

    // The group bits are the ACL's mask where there is one: no entry of the group class gets more.
    const unsigned groupClass = (status.st_mode >> 3) & 7u;
    const bool groupClassWrites = (groupClass & searchBit) != 0 && (groupClass & writeBit) != 0;
    const bool answered = access.othersMaySearch && (question == FolderQuestion::search || !groupClassWrites);
    if ((groupClass & searchBit) == 0 || answered)
        return access;

    const Acl acl = accessAclOf(folder);
    // An ACL that cannot be read may name anyone; the owning group then has what the mode shows.
    if (acl.error != 0)
    {
        access.othersMaySearch = true;
        if (groupClassWrites)
            access.writers.push_back({ OtherWriter::Kind::unknownAcl, static_cast<unsigned>(acl.error) });
    }
    unsigned owningGroup = groupClass;
    for (const AclEntry& entry : acl.entries)
    {
        const unsigned permissions = entry.permissions & groupClass;
        if (entry.tag == owningGroupTag)
            owningGroup = permissions;
        else if (entry.tag == namedUserTag && !Accounts::isUserOrRoot(entry.id))
            grant(access, permissions, { OtherWriter::Kind::aclUser, entry.id });
        else if (entry.tag == namedGroupTag && (permissions & searchBit) != 0 && !Accounts::isPrivateGroupOfUser(entry.id))
            grant(access, permissions, { OtherWriter::Kind::aclGroup, entry.id });
    }
    if ((owningGroup & searchBit) != 0 && !Accounts::isPrivateGroupOfUser(status.st_gid))
        grant(access, owningGroup, { OtherWriter::Kind::group, status.st_gid });
    // Named in the order a message names them: the owner, the group, everyone, the ACL's entries.
    std::stable_sort(access.writers.begin(), access.writers.end(),
                     [](const OtherWriter& a, const OtherWriter& b) { return a.kind < b.kind; });
    return access;
}
