#pragma once

#include "base/HostileEntries.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// A user who linked one of their files into a folder that others may write (a studio's group folder),
// and another user of that folder who swaps what the link leads to for a link of their own, to the first
// user's key file, shell start-up file or a folder of theirs. A link of another user is made by root
// (lchown to nobody), so the rows run as root only; links root makes count as the user's own.
namespace ForeignLinks
{
namespace fs = std::filesystem;

inline constexpr uid_t anotherUser = 65534;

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
        : home(root / "home"), studio(root / "studio"), keys(home / ".ssh" / "authorized_keys"), shellStart(home / ".bashrc")
    {
        HostileEntries::writeFile(keys, "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5 the user's own key\n");
        HostileEntries::writeFile(shellStart, "export PATH=\"$HOME/bin:$PATH\"\n");
        fs::create_directories(studio);
        ::chmod(studio.c_str(), 02775);
    }

    fs::path home;
    fs::path studio;
    fs::path keys;
    fs::path shellStart;
};

struct Row
{
    const char* what;
    // Places the links at the store's file.
    std::function<void(const fs::path& file, const Setup&)> place;
};

// Each link of another user: the first hop or a later one, leading to a file, to a folder or to nothing.
inline std::vector<Row> rows()
{
    return {
        { "first hop: the file is another user's link to the key file",
          [](const fs::path& file, const Setup& setup) { makeLink(setup.keys, file); } },
        { "first hop, to a folder: another user's link to the user's .ssh folder",
          [](const fs::path& file, const Setup& setup) { makeLink(setup.keys.parent_path(), file); } },
        { "later hop: the shared file the user linked is swapped for another user's link to the key file",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.studio / "shared.settings", file, ::geteuid());
              makeLink(setup.keys, setup.studio / "shared.settings");
          } },
        { "later hop after a chain of the user's own links, to the shell start-up file",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.studio / "current.settings", file, ::geteuid());
              makeLink("shared.settings", setup.studio / "current.settings", ::geteuid());
              makeLink(setup.shellStart, setup.studio / "shared.settings");
          } },
        { "later hop, a folder: the shared folder the user linked into is swapped for another user's link to .ssh",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.studio / "tessaline" / file.filename(), file, ::geteuid());
              makeLink(setup.keys.parent_path(), setup.studio / "tessaline");
              HostileEntries::writeFile(setup.keys.parent_path() / file.filename(), "the user's own file of that name\n");
          } },
        { "later hop to nothing: the shared file swapped for another user's link to a missing file in .ssh",
          [](const fs::path& file, const Setup& setup) {
              makeLink(setup.studio / "shared.settings", file, ::geteuid());
              makeLink(setup.keys.parent_path() / "authorized_keys2", setup.studio / "shared.settings");
          } },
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
} // namespace ForeignLinks
