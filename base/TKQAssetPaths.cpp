/*
 * Turns a product path written for macOS into an ordered list of Linux places and picks the first
 * that holds a regular file. The list is built from the environment at each call and nothing is
 * cached. When the caller gives no bundle folder, the dynamic linker is asked for it; a failure
 * there gives an empty folder, which only drops the bundle candidate.
 */
#include "base/TKQAssetPaths.h"

#include "base/UserHomeFolder.h"

#include <dlfcn.h>

#include <cstdlib>
#include <system_error>

namespace TKQAssetPaths
{
namespace
{
constexpr std::string_view makerFolder = "Quorvane";

// The view points into the environment's own storage, so use it before anything changes that
// variable.
std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// Absolute entries of a colon-separated XDG list; an empty list gives the fallback.
std::vector<std::filesystem::path> absoluteEntries(std::string_view list, std::string_view fallback)
{
    // The fallback replaces only an unset or empty list: "data:share", all relative, gives no
    // folders at all.
    if (list.empty())
        list = fallback;
    std::vector<std::filesystem::path> entries;
    while (!list.empty())
    {
        const std::size_t colon = list.find(':');
        const std::filesystem::path entry(list.substr(0, colon));
        if (entry.is_absolute())
            entries.push_back(entry);
        // Without a colon, npos + 1 would wrap to 0 and substr would return the same list for
        // ever.
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return entries;
}

std::vector<std::filesystem::path> dataHome()
{
    std::vector<std::filesystem::path> home = absoluteEntries(environment("XDG_DATA_HOME"), "");
    if (!home.empty())
        return { home.front() };
    if (const std::filesystem::path user = userHomeFolder(); !user.empty())
        return { user / ".local" / "share" };
    return {};
}
} // namespace

std::vector<std::filesystem::path> platformAssetCandidates(std::string_view productPath,
                                                           const std::filesystem::path& bundleFolder)
{
    if (!productPath.starts_with(productAssetFolder))
        return { std::filesystem::path(productPath) };
    // The prefix ends in a slash, so what remains does not start with that one; an absolute
    // right-hand side would make operator/ discard the folder.
    const std::filesystem::path relative(productPath.substr(productAssetFolder.size()));

    std::vector<std::filesystem::path> candidates;
    for (const auto& folder : dataHome())
        candidates.push_back(folder / makerFolder / relative);
    for (const auto& folder : absoluteEntries(environment("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
        candidates.push_back(folder / makerFolder / relative);
    if (!bundleFolder.empty())
        candidates.push_back(bundleFolder / "Contents" / "Resources" / relative);
    return candidates;
}

std::filesystem::path platformAssetFile(std::string_view productPath, const std::filesystem::path& bundleFolder)
{
    for (const auto& candidate : platformAssetCandidates(productPath, bundleFolder))
    {
        // With an error code, a candidate that cannot be examined is passed over instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return {};
}

std::filesystem::path platformAssetFile(std::string_view productPath)
{
    return platformAssetFile(productPath, loadedBinaryBundleFolder());
}

std::filesystem::path bundleFolderOf(const std::filesystem::path& binary)
{
    const std::filesystem::path folder = binary.parent_path();
    if (folder.parent_path().filename() == "Contents")
        return folder.parent_path().parent_path();
    return folder;
}

std::filesystem::path loadedBinaryBundleFolder()
{
    // Any object of this library names the binary it was linked into.
    static const char anchor = 0;
    Dl_info info {};
    if (dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code error;
    // The linker's name may be relative or lead through a link; the bundle is worked out from the
    // resolved path.
    const std::filesystem::path binary = std::filesystem::canonical(info.dli_fname, error);
    return error ? std::filesystem::path() : bundleFolderOf(binary);
}
} // namespace TKQAssetPaths
