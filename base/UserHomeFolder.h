#pragma once

#include <filesystem>

// The user's home folder, from which every per-user folder is derived (the preset folder, the
// preference folder, the XDG defaults). $HOME when it is an absolute path; when it is unset, empty
// or relative, the home the password database gives the user (as a relative HOME would otherwise
// resolve against whatever folder the host was started in). An empty path when neither names an
// absolute folder. Its ".." are resolved as the system resolves them (through links) and its "."
// dropped, so that a juce::File and a std::filesystem path built on it name the same file. Any
// thread; reads the environment at each call.
std::filesystem::path userHomeFolder();
