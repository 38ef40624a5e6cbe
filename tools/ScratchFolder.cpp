/*
 * Makes uniquely named folders under the temporary directory and lists the living ones, so that
 * either the destructor or removeAllScratchFolders() can delete them. A folder joins the list only
 * once it exists.
 */
#include "ScratchFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::vector<fs::path>& liveFolders()
{
    static std::vector<fs::path> folders;
    return folders;
}

void removeFolder(const fs::path& folder)
{
    // Passing an error code keeps a failed removal from throwing, which would end the process when
    // called from the destructor.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
} // namespace

ScratchFolder::ScratchFolder()
{
    std::error_code error;
    auto pattern = (fs::temp_directory_path(error) / "qvn_plugin_host-XXXXXX").string();
    // mkdtemp() writes the chosen name over the X's, so afterwards pattern holds the real path.
    if (error || mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a folder in the temporary directory");
    folder = pattern;
    liveFolders().push_back(folder);
}

ScratchFolder::~ScratchFolder()
{
    removeFolder(folder);
    std::erase(liveFolders(), folder);
}

ScratchFolder::AsTemporaryDirectory::AsTemporaryDirectory(const ScratchFolder& scratch)
{
    const char* value = std::getenv("TMPDIR");
    hadValue = value != nullptr;
    // Copied, because the setenv() below may invalidate the pointer getenv() returned.
    previous = hadValue ? value : "";
    setenv("TMPDIR", scratch.path().c_str(), 1);
}

ScratchFolder::AsTemporaryDirectory::~AsTemporaryDirectory()
{
    if (hadValue)
        setenv("TMPDIR", previous.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

void removeAllScratchFolders()
{
    for (const auto& folder : liveFolders())
        removeFolder(folder);
    liveFolders().clear();
}
