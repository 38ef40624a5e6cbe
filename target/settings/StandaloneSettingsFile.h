#pragma once

#include "base/XmlShape.h"

#include <filesystem>
#include <string>

// Where the Standalone keeps its settings: "<home>/.config/<application name>.settings", the file JUCE's
// Standalone application has always used, but under the home every per-user file follows
// (userHomeFolder()) instead of JUCE's "~", which takes $HOME as it is: an empty one put the file under
// /.config, a relative one under whatever folder the Standalone was started in. Empty when the home is
// empty (no usable home): the settings then live in memory for the run. Any thread.
std::filesystem::path standaloneSettingsFile(const std::filesystem::path& home, const std::string& applicationName);

// What the settings file may hold, read by JUCE at start and written back at exit within about a second; the
// real file is a few kilobytes, four levels deep, with a handful of entries, names and references, and keys
// of a few bytes. A reference costs JUCE a copy of the value it stands in, a distinct name an insertion into
// a sorted pool, an entry a comparison with every key before it.
constexpr XmlShapeLimits standaloneSettingsLimits {
    .maximumBytes = 1u << 20,
    .maximumDepth = 64,
    .maximumReferences = 10000,
    .maximumElements = 4000,
    .maximumReferencedValueBytes = 64u << 10,
    .maximumNames = 10000,
    .maximumKeyBytes = 64u << 10,
};
