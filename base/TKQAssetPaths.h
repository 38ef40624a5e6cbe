#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

// Where the product's shared assets (the translations file, the text fonts) live on this platform.
// The product names them under the macOS folder below; here they are looked up in the XDG data
// folders, then in the loaded plug-in's own bundle. Any thread; reads the environment only.
namespace TKQAssetPaths
{
inline constexpr std::string_view productAssetFolder = "/Library/Application Support/Quorvane/";

// The places tried for a product path, in order: $XDG_DATA_HOME/Quorvane/<rel> (default
// ~/.local/share), each $XDG_DATA_DIRS entry + /Quorvane/<rel> (default /usr/local/share:/usr/share),
// then <bundleFolder>/Contents/Resources/<rel>, where <rel> is the path below productAssetFolder.
// Relative XDG entries are ignored, as the XDG rules ask. A path outside productAssetFolder is its
// own only candidate.
std::vector<std::filesystem::path> platformAssetCandidates(std::string_view productPath,
                                                           const std::filesystem::path& bundleFolder);

// The first candidate that is an existing file, or an empty path when there is none.
std::filesystem::path platformAssetFile(std::string_view productPath, const std::filesystem::path& bundleFolder);
std::filesystem::path platformAssetFile(std::string_view productPath);

// The bundle of a binary: the folder above "Contents" for <bundle>/Contents/<platform>/<binary>
// (VST3), otherwise the binary's own folder (the LV2 bundle, the Standalone's folder).
std::filesystem::path bundleFolderOf(const std::filesystem::path& binary);

// The bundle of the binary this code is linked into (the plug-in's shared object, not the host).
std::filesystem::path loadedBinaryBundleFolder();
} // namespace TKQAssetPaths
