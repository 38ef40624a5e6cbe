/*
 * Maps language numbers to native names and builds the menu of offered languages from them,
 * packing the command and the language number into each item's id.
 */
#include "ui/editor/preferences/TKQLanguageMenu.h"

#include "ui/editor/menus/TKQMenuIds.h"

#include <array>

namespace TKQLanguage
{
// The number is the index into the table, so the names must stay in the order of the Language
// enumeration.
juce::String getNativeName(int language)
{
    // Arabic and Hebrew keep their vowel marks.
    static constexpr std::array<const char*, 13> names {
        "English", "한국어", "日本語", "Português", "Français", "Italiano", "Español",
        "العَرَبِيَّة", "简体中文", "繁體中文", "Asemic", "עִבְרִית", "None"
    };
    if (language < 0 || language >= static_cast<int>(names.size()))
        return {};
    // The names are not ASCII, which is what juce::String expects of a plain char pointer.
    return juce::String::fromUTF8(names[static_cast<size_t>(language)]);
}
} // namespace TKQLanguage

juce::PopupMenu buildLanguageMenu(const std::vector<int>& offeredLanguages, TKQLanguage::Language shown)
{
    juce::PopupMenu menu;
    for (const int language : offeredLanguages)
        menu.addItem(menuItemId(TKQMenuCommand::language, language),
                     TKQLanguage::getNativeName(language), true, language == shown);
    return menu;
}
