#pragma once

#include <filesystem>
#include <string>

// Where the Standalone keeps its settings: "<home>/.config/<application name>.settings", the file JUCE's
// Standalone application has always used, but under the home every per-user file follows
// (userHomeFolder()) instead of JUCE's "~", which takes $HOME as it is: an empty one put the file under
// /.config, a relative one under whatever folder the Standalone was started in. Empty when the home is
// empty (no usable home): the settings then live in memory for the run. Any thread.
std::filesystem::path standaloneSettingsFile(const std::filesystem::path& home, const std::string& applicationName);
