#include "base/UserHomeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{
std::filesystem::path passwordDatabaseHome()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 4096);
    passwd entry {};
    passwd* found = nullptr;
    // A larger buffer for an entry that does not fit, up to a bound no real entry reaches.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

// The folder as the system reaches it, written without "." and "..": JUCE's File drops "<name>/.." by
// text, which past a link names another folder than the system's. Only the part up to the last ".." is
// resolved through the file system, so the links after it stay as the user named them; a part that
// cannot be resolved (a dangling link, a folder that cannot be searched) is taken by text, as JUCE takes it.
std::filesystem::path withoutDotComponents(const std::filesystem::path& home)
{
    auto lastParent = home.end();
    for (auto part = home.begin(); part != home.end(); ++part)
        if (*part == "..")
            lastParent = part;

    std::filesystem::path folder;
    auto rest = home.begin();
    if (lastParent != home.end())
    {
        for (; rest != std::next(lastParent); ++rest)
            folder /= *rest;
        std::error_code error;
        std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, error);
        folder = error ? folder : resolved;
    }
    for (; rest != home.end(); ++rest)
        folder /= *rest;
    folder = folder.lexically_normal();
    // "/a/b/" -> "/a/b", so that the home reads as JUCE writes it.
    if (!folder.has_filename() && folder.has_relative_path())
        folder = folder.parent_path();
    return folder;
}
} // namespace

std::filesystem::path userHomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return withoutDotComponents(home);
    std::filesystem::path fromDatabase = passwordDatabaseHome();
    return fromDatabase.is_absolute() ? withoutDotComponents(fromDatabase) : std::filesystem::path();
}
