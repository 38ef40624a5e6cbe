#pragma once

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// What a user's disk may hold where a store expects its file, and what is at a path, so that a
// test compares it byte for byte before and after. The entries are ones that root cannot read
// either (tests run as root here): a folder, a link loop (an open that fails, as for a file of
// mode 000 and another owner), a dangling link, a FIFO.
namespace HostileEntries
{
namespace fs = std::filesystem;

struct Entry
{
    enum class Kind
    {
        missing,
        file,
        folder,
        link,
        fifo,
        other,
    };
    Kind kind = Kind::missing;
    std::string content; // a file's bytes or a link's target

    bool operator==(const Entry&) const = default;

    friend std::ostream& operator<<(std::ostream& out, const Entry& entry)
    {
        static const char* const names[] = { "missing", "file", "folder", "link", "fifo", "other" };
        out << names[static_cast<int>(entry.kind)] << " (" << entry.content.size() << " bytes";
        if (entry.content.size() <= 64)
            out << ": " << entry.content;
        return out << ")";
    }
};

inline Entry at(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return {};
    if (S_ISLNK(info.st_mode))
        return { Entry::Kind::link, fs::read_symlink(path).string() };
    if (S_ISDIR(info.st_mode))
        return { Entry::Kind::folder, {} };
    if (S_ISFIFO(info.st_mode))
        return { Entry::Kind::fifo, {} };
    if (!S_ISREG(info.st_mode))
        return { Entry::Kind::other, {} };
    std::ifstream in(path, std::ios::binary);
    return { Entry::Kind::file, { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() } };
}

// The names of the entries in a folder.
inline std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

inline void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline void makeFolder(const fs::path& path)
{
    fs::create_directories(path / "inside");
}

// A link to itself: every open fails (ELOOP), for root as for anyone.
inline void makeLinkLoop(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    fs::create_symlink(path.filename(), path);
}

inline void makeDanglingLink(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    fs::create_symlink("elsewhere/gone.json", path);
}

inline void makeFifo(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    ::mkfifo(path.c_str(), 0600);
}

// The text as UTF-16 (ASCII only), as an editor may save it.
inline std::string utf16(const std::string& ascii, bool bigEndian)
{
    std::string wide;
    for (const char c : ascii)
        wide += bigEndian ? std::string { '\0', c } : std::string { c, '\0' };
    return wide;
}

// depth arrays, each inside the one before.
inline std::string nestedArrays(size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}
} // namespace HostileEntries
