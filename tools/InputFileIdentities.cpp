/*
 * Keeps one process-wide list of device and inode pairs, filled by noteInputFile and searched by
 * isInputFile.
 */
#include "InputFileIdentities.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<dev_t, ino_t>>& inputs()
{
    static std::vector<std::pair<dev_t, ino_t>> noted;
    return noted;
}
} // namespace

void noteInputFile(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) == 0)
        inputs().emplace_back(status.st_dev, status.st_ino);
}

bool isInputFile(const struct stat& status)
{
    const auto& noted = inputs();
    // Both halves must match, as inode numbers repeat across devices.
    return std::find(noted.begin(), noted.end(), std::pair(status.st_dev, status.st_ino)) != noted.end();
}
