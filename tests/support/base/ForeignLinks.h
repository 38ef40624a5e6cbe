#pragma once

#include "base/FolderAcls.h"
#include "base/HostileEntries.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// A user who linked one of their files, or a folder of them, into a folder that others may write (a
// studio's group folder, 2775 and of a group the user shares), and another user of that folder who swaps
// what the link leads to for a link of their own (to the first user's key file, shell start-up file,
// credentials or a folder of theirs), moves a link of the user's there, or makes a hard link there to a
// file of the user's. A link of another user is made by root (lchown to nobody), so the rows run as root
// only; links root makes count as the user's own, and root's group (named as root, with no member) as the
// user's private group.
namespace ForeignLinks
{
namespace fs = std::filesystem;

inline constexpr uid_t anotherUser = 65534;
inline constexpr gid_t sharedGroup = 65534; // not the group of the user's own name: shared

// In the credentials file only: no write may ever carry it anywhere else.
inline constexpr const char* secret = "c2VjcmV0LXJlZ2lzdHJ5LXRva2Vu";

inline bool canMake() { return ::geteuid() == 0; }

// A link to target at path, owned by owner.
inline void makeLink(const fs::path& target, const fs::path& path, uid_t owner = anotherUser)
{
    fs::create_directories(path.parent_path());
    fs::create_symlink(target, path);
    ::lchown(path.c_str(), owner, owner);
}

// The user's files another user would have a write land in, and the group folder, under root.
struct Setup
{
    explicit Setup(const fs::path& root)
        : home(root / "home"), studio(root / "studio"), keys(home / ".ssh" / "authorized_keys"), shellStart(home / ".bashrc"),
          credentials(home / ".docker" / "config.json"), notes(home / "Documents" / "notes.txt")
    {
        HostileEntries::writeFile(keys, "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5 the user's own key\n");
        HostileEntries::writeFile(shellStart, "export PATH=\"$HOME/bin:$PATH\"\n");
        HostileEntries::writeFile(credentials, std::string("{\"auths\": {\"registry.example\": {\"auth\": \"") + secret + "\"}}, \"Zoom\": 1}\n");
        ::chmod(credentials.c_str(), 0600);
        ::chmod(credentials.parent_path().c_str(), 0700);
        HostileEntries::writeFile(notes, "the user's notes, shared through a link of theirs\n");
        fs::create_directories(studio);
        ::chown(studio.c_str(), 0, sharedGroup);
        ::chmod(studio.c_str(), 02775);
    }

    fs::path home;
    fs::path studio;
    fs::path keys;
    fs::path shellStart;
    fs::path credentials; // a container tool's, JSON as a preference file is
    fs::path notes;
};

struct Row
{
    const char* what;
    // Places the links at the file; the link that is not followed.
    std::function<fs::path(const fs::path& file, const Setup&)> place;
    // What the other user does next, for rows that go on after a first read and write: the file
    // another user's damaged one, which the user's next write replaces.
    std::function<void(const Setup&)> then;
};

// The file's folder as a link of the user's: made where the folder is not there yet or empty.
inline void linkFolderOf(const fs::path& file, const fs::path& target)
{
    std::error_code ignored;
    fs::remove(file.parent_path(), ignored);
    makeLink(target, file.parent_path(), ::geteuid());
}

// Each link of another user: the first hop or a later one, leading to a file, to a folder or to nothing.
inline std::vector<Row> rows()
{
    return {
        { "first hop: the file is another user's link to the key file",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.keys, file);
              return file;
          },
          {} },
        { "first hop, to a folder: another user's link to the user's .ssh folder",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.keys.parent_path(), file);
              return file;
          },
          {} },
        { "later hop: the shared file the user linked is swapped for another user's link to the key file",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.studio / "shared.settings", file, ::geteuid());
              makeLink(setup.keys, setup.studio / "shared.settings");
              return setup.studio / "shared.settings";
          },
          {} },
        { "later hop after a chain of the user's own links, to the shell start-up file",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.studio / "current.settings", file, ::geteuid());
              makeLink("shared.settings", setup.studio / "current.settings", ::geteuid());
              makeLink(setup.shellStart, setup.studio / "shared.settings");
              // The user's own link is not followed either: it lies where another user could have put it.
              return setup.studio / "current.settings";
          },
          {} },
        { "later hop, a folder: the shared folder the user linked into is swapped for another user's link to .ssh",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.studio / "tessaline" / file.filename(), file, ::geteuid());
              makeLink(setup.keys.parent_path(), setup.studio / "tessaline");
              HostileEntries::writeFile(setup.keys.parent_path() / file.filename(), "the user's own file of that name\n");
              return setup.studio / "tessaline";
          },
          {} },
        { "later hop to nothing: the shared file swapped for another user's link to a missing file in .ssh",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.studio / "shared.settings", file, ::geteuid());
              makeLink(setup.keys.parent_path() / "authorized_keys2", setup.studio / "shared.settings");
              return setup.studio / "shared.settings";
          },
          {} },
        { "a folder of the path as given: the user links the file's folder into the shared folder, which another user "
          "swapped for a link to .ssh",
          [](const fs::path& file, const Setup& setup) {
              linkFolderOf(file, setup.studio / "tessaline");
              makeLink(setup.keys.parent_path(), setup.studio / "tessaline");
              HostileEntries::writeFile(setup.keys.parent_path() / file.filename(), "the user's own file of that name\n");
              return setup.studio / "tessaline";
          },
          {} },
        { "the user's own link, to a file of theirs they share, moved by another user over the shared file the user linked: "
          "in a folder others may write it is not the user's to trust",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.studio / "shared.settings", file, ::geteuid());
              makeLink(setup.notes, setup.studio / "shared.settings", ::geteuid());
              return setup.studio / "shared.settings";
          },
          {} },
        { "the shared file the user linked is another user's hard link to the user's credentials",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.studio / "shared.settings", file, ::geteuid());
              fs::create_hard_link(setup.credentials, setup.studio / "shared.settings");
              return setup.studio / "shared.settings";
          },
          {} },
        { "the shared folder the user's folder link leads to holds a hard link to the key file under the file's name",
          [](const fs::path& file, const Setup& setup) {
              fs::create_directories(setup.studio / "tessaline");
              ::chmod((setup.studio / "tessaline").c_str(), 02775);
              linkFolderOf(file, setup.studio / "tessaline");
              fs::create_hard_link(setup.keys, setup.studio / "tessaline" / file.filename());
              return setup.studio / "tessaline" / file.filename();
          },
          {} },
        { "the user's own link to their notes, moved over the shared file in a folder of the user's private group whose "
          "access ACL lets the studio's group write",
          [](const fs::path& file, const Setup& setup) {
              const fs::path aclShared = setup.studio.parent_path() / "acl-shared";
              fs::create_directories(aclShared);
              ::chown(aclShared.c_str(), ::geteuid(), ::getegid());
              ::chmod(aclShared.c_str(), 02775);
              FolderAcls::setAccessAcl(aclShared, { { FolderAcls::groupTag, 7, sharedGroup } }, 7);
              makeLink(aclShared / "shared.settings", file, ::geteuid());
              makeLink(setup.notes, aclShared / "shared.settings", ::geteuid());
              return aclShared / "shared.settings";
          },
          {} },
        { "the shared file is another user's link to the user's credentials (JSON), then another user's damaged file",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.studio / "shared.settings", file, ::geteuid());
              makeLink(setup.credentials, setup.studio / "shared.settings");
              return setup.studio / "shared.settings";
          },
          [](const Setup& setup) {
              fs::remove(setup.studio / "shared.settings");
              HostileEntries::writeFile(setup.studio / "shared.settings", "{ \"Zoom\": damaged");
              ::chown((setup.studio / "shared.settings").c_str(), anotherUser, sharedGroup);
              ::chmod((setup.studio / "shared.settings").c_str(), 0666);
          } },
    };
}

// A folder the walk opened, swapped for another user's link to .ssh before the write: what the seam
// (FaultyFileSystemCalls::afterWalk) lets another user do between the walk and the write.
struct Swap
{
    const char* what;
    // Places the user's links and folders at the file.
    std::function<void(const fs::path& file, const Setup&)> place;
    // Between the walk and the write.
    std::function<void(const Setup&)> afterWalk;
    // The folder the write still lands in: the one the walk opened, now under another name.
    fs::path (*landsIn)(const Setup&);
};

inline std::vector<Swap> swaps()
{
    return {
        { "the shared folder the user's folder link leads to, exchanged for another user's link to .ssh",
          [](const fs::path& file, const Setup& setup) {
              fs::create_directories(setup.studio / "tessaline");
              linkFolderOf(file, setup.studio / "tessaline");
          },
          [](const Setup& setup) {
              fs::rename(setup.studio / "tessaline", setup.studio / "tessaline.moved");
              makeLink(setup.keys.parent_path(), setup.studio / "tessaline");
          },
          [](const Setup& setup) { return setup.studio / "tessaline.moved"; } },
        { "a folder the user's file link leads through, exchanged for another user's link to .ssh",
          [](const fs::path& file, const Setup& setup) {
              fs::create_directories(setup.studio / "tessaline");
              makeLink(setup.studio / "tessaline" / file.filename(), file, ::geteuid());
          },
          [](const Setup& setup) {
              fs::rename(setup.studio / "tessaline", setup.studio / "tessaline.moved");
              makeLink(setup.keys.parent_path(), setup.studio / "tessaline");
          },
          [](const Setup& setup) { return setup.studio / "tessaline.moved"; } },
    };
}

// Every entry under the folder, links not followed, by its path: what a test compares byte for byte.
inline std::map<std::string, HostileEntries::Entry> treeOf(const fs::path& folder)
{
    std::map<std::string, HostileEntries::Entry> tree;
    for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator(); ++entry)
        tree[entry->path().string()] = HostileEntries::at(entry->path());
    return tree;
}

// Every regular file under the folder, links not followed, whose bytes hold the text.
inline std::vector<fs::path> filesHolding(const fs::path& folder, const std::string& text)
{
    std::vector<fs::path> holding;
    for (const auto& [path, entry] : treeOf(folder))
        if (entry.kind == HostileEntries::Entry::Kind::file && entry.content.find(text) != std::string::npos)
            holding.emplace_back(path);
    return holding;
}

// The user's own files no write may reach, by path, links not followed.
inline std::map<std::string, HostileEntries::Entry> privateFilesOf(const Setup& setup)
{
    std::map<std::string, HostileEntries::Entry> files;
    for (const fs::path& folder : { setup.keys.parent_path(), setup.credentials.parent_path(), setup.notes.parent_path() })
        files.merge(treeOf(folder));
    files[setup.shellStart.string()] = HostileEntries::at(setup.shellStart);
    return files;
}
} // namespace ForeignLinks
