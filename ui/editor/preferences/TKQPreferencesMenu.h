#pragma once

#include "ui/editor/preferences/TKQUserPrefs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// Whether the system has a dark mode of its own that JUCE reads, so that "Auto" can follow it: macOS 10.14
// and later (and versions JUCE does not name), Windows 10 and later (and the bare Windows value), and
// Linux, where JUCE reads the desktop theme's name.
bool systemHasDarkMode(juce::SystemStats::OperatingSystemType system);

// The Preferences menu: granularity, keyboard focus, dark mode, the four toggles, GPU acceleration and the
// window size, each titled and named by its preference (empty for a preference missing from prefsById),
// sorted by title. gpuModeInForce is the GPU mode the open window was built with: a choice that differs
// from it says it needs a new window. Message thread.
juce::PopupMenu buildPreferencesMenu(const TKQUserPrefs& prefs, bool darkModeSubmenu, int32_t gpuModeInForce,
                                     bool gpuAccelerationAllowed);
