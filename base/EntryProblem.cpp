#include "base/EntryProblem.h"

#include "base/UserHomeFolder.h"

#include <cstring>
#include <system_error>

std::string entryProblem(const std::filesystem::path& file, int error)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Followed as the walk follows the user's own link: the kind of what the name leads to.
    switch (fs::status(file, ignored).type())
    {
        case fs::file_type::fifo:
            return "a FIFO is there, not a file";
        case fs::file_type::socket:
            return "a socket is there, not a file";
        case fs::file_type::block:
        case fs::file_type::character:
            return "a device is there, not a file";
        case fs::file_type::directory:
            return "a folder is there, not a file";
        default:
            break;
    }
    return error != 0 ? std::strerror(error) : std::string();
}

std::string pathAsShown(const std::filesystem::path& file)
{
    const std::string home = userHomeFolder().string();
    const std::string path = file.string();
    if (home.empty() || home == "/" || path.size() <= home.size() + 1 || path.compare(0, home.size(), home) != 0 || path[home.size()] != '/')
        return path;
    // Appended in steps: GCC 12 warns falsely about "~" + a temporary string.
    std::string shown = "~";
    shown.append(path, home.size());
    return shown;
}
