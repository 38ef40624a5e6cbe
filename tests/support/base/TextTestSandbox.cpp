/*
 * Builds a temporary folder tree, points the XDG data variables into it for the whole process and
 * copies files in on request.
 */
#include "base/TextTestSandbox.h"

#include <cstdlib>
#include <unistd.h>

TextTestSandbox::TextTestSandbox()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qvn-text-XXXXXX").string();
    root = mkdtemp(pattern.data());
    home = root / "data";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(root / "dirs");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "dirs").c_str(), 1);
}

TextTestSandbox::~TextTestSandbox()
{
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void TextTestSandbox::install(const std::filesystem::path& source, const std::string& relative) const
{
    const auto target = home / "Quorvane" / relative;
    // copy_file creates no folders, so the parents of a nested relative path come first.
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
}

const TextTestSandbox processSandbox;
