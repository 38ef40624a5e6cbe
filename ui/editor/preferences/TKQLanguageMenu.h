#pragma once

#include "product/TKQLanguage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace TKQLanguage
{
// The language's name in its own script, as the language menu shows it; "" outside the enumeration.
juce::String getNativeName(int language);
} // namespace TKQLanguage

// One item per offered language, in list order, with its native name; the shown language is ticked.
// Each item carries the language command with the language number. Message thread.
juce::PopupMenu buildLanguageMenu(const std::vector<int>& offeredLanguages, TKQLanguage::Language shown);
