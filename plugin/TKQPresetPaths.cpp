#include "plugin/TKQPresetPaths.h"

#include "base/UserHomeFolder.h"

namespace TKQPresetPaths
{
juce::File resolveUserPath(const juce::String& path)
{
    if (!path.startsWith("~"))
        return juce::File(path);
    const std::filesystem::path home = userHomeFolder();
    // No home at all: no user file, rather than one under the root folder.
    if (home.empty())
        return {};
    return juce::File(juce::String::fromUTF8(home.c_str())).getChildFile(path.substring(1).trimCharactersAtStart("/"));
}

juce::File bundleFolderOf(const juce::File& binary)
{
    // <bundle>/Contents/<platform folder>/<binary>
    const juce::File folder = binary.getParentDirectory();
    const juce::File above = folder.getParentDirectory();
    if (above.getFileName() == "Contents")
        return above.getParentDirectory();
    return folder;
}

juce::File pluginBundleFolder()
{
    return bundleFolderOf(juce::File::getSpecialLocation(juce::File::currentExecutableFile));
}
} // namespace TKQPresetPaths
