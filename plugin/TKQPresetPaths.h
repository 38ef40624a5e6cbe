#pragma once

#include <juce_core/juce_core.h>

// Where the preset files live. The product names macOS places; this is the one place that maps
// them to the platform's own.
namespace TKQPresetPaths
{
// The user preset file; "~" is the user's home folder.
inline const juce::String userPresetPath = "~/Music/Quorvane/QvnUserPresets.json";
// The factory preset file, relative to the plug-in's bundle folder.
inline const juce::String factoryPresetPath = "Contents/Resources/TKPresets.json";

// A user path with a leading "~" expanded to the home folder (userHomeFolder; on Linux the Music
// folder of the product's path is ~/Music as well). No file when there is no home folder.
juce::File resolveUserPath(const juce::String& path);

// The bundle folder of the loaded binary: the folder above "Contents" for a binary inside a
// bundle's Contents (VST3, macOS bundles), otherwise the binary's own folder (the LV2 bundle, the
// Standalone's folder), beside which the build places Contents/Resources too.
juce::File bundleFolderOf(const juce::File& binary);
juce::File pluginBundleFolder();
} // namespace TKQPresetPaths
