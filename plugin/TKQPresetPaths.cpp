#include "plugin/TKQPresetPaths.h"

namespace TKQPresetPaths
{
juce::File resolveUserPath(const juce::String& path)
{
    if (path.startsWith("~"))
        return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(path.substring(1).trimCharactersAtStart("/"));
    return juce::File(path);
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
