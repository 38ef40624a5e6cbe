/*
 * Builds the Preferences menu from the current preference values and decides whether the system
 * has a dark mode to follow. Small helpers make one entry for each preference, taking its title
 * and value names from prefsById and its tick from the stored value. Each choice's item id carries
 * a command, in most cases with the value to set. buildPreferencesMenu gathers the entries, sorts
 * them by title and moves them into the menu; nothing here changes a preference.
 */
#include "ui/editor/preferences/TKQPreferencesMenu.h"

#include "ui/editor/menus/TKQMenuIds.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace
{
using Prefs = TKQUserPrefs::Prefs;

// Gives null for an id that is not in the map, which label and valueName turn into empty text
// instead of an exception.
const TKQUserPrefs::PrefBase* find(const TKQUserPrefs& prefs, Prefs id)
{
    const auto found = prefs.prefsById.find(id);
    return found != prefs.prefsById.end() ? found->second : nullptr;
}

juce::String label(const TKQUserPrefs& prefs, Prefs id)
{
    const auto* pref = find(prefs, id);
    return pref != nullptr ? juce::String(pref->getLabel()) : juce::String();
}

juce::String valueName(const TKQUserPrefs& prefs, Prefs id, int value)
{
    const auto* pref = find(prefs, id);
    return pref != nullptr ? juce::String(pref->getValueName(value)) : juce::String();
}

juce::PopupMenu::Item item(const juce::String& text, int id, bool ticked, bool enabled = true)
{
    juce::PopupMenu::Item entry(text);
    entry.itemID = id;
    entry.isTicked = ticked;
    entry.isEnabled = enabled;
    return entry;
}

juce::PopupMenu::Item submenu(const juce::String& text, juce::PopupMenu menu)
{
    juce::PopupMenu::Item entry(text);
    // As addSubMenu makes it: choosing the title itself returns nothing.
    entry.itemID = 0;
    // The entry owns its submenu through this pointer, so it has to be moved, not copied, into
    // lists that should keep the same menu.
    entry.subMenu = std::make_unique<juce::PopupMenu>(std::move(menu));
    return entry;
}

// The two choices of a preference stored as 0 or 1, both carrying the command with the value.
juce::PopupMenu::Item twoChoices(const TKQUserPrefs& prefs, Prefs id, TKQMenuCommand command, int current)
{
    juce::PopupMenu choices;
    // The loop value is both the number stored and the number in the id, so exactly one choice is
    // ticked while current is 0 or 1.
    for (int value = 0; value < 2; ++value)
        choices.addItem(item(valueName(prefs, id, value), menuItemId(command, value), current == value));
    return submenu(label(prefs, id), std::move(choices));
}

juce::PopupMenu::Item darkModeEntry(const TKQUserPrefs& prefs, bool asSubmenu)
{
    const int current = static_cast<int>(prefs.darkMode.getValue());
    if (!asSubmenu)
    {
        // One switch: off when it is on, on otherwise (Auto included).
        const bool on = current == static_cast<int>(TKQUserPrefs::DarkMode::on);
        // With Auto (2) stored, the item is unticked and carries 1; with On stored, it is ticked
        // and carries 0.
        return item("Enable " + label(prefs, Prefs::DarkMode), menuItemId(TKQMenuCommand::darkMode, on ? 0 : 1), on);
    }
    juce::PopupMenu modes;
    // Runs over the values of TKQUserPrefs::DarkMode, 0 to 2, and must follow that enumeration if
    // it changes.
    for (int mode = 0; mode < 3; ++mode)
        modes.addItem(item(valueName(prefs, Prefs::DarkMode, mode), menuItemId(TKQMenuCommand::darkMode, mode), current == mode));
    return submenu(label(prefs, Prefs::DarkMode), std::move(modes));
}

// Unlike the dark mode switch, this passes no value with the command, so the handler has to work
// out the new state itself.
juce::PopupMenu::Item toggle(const TKQUserPrefs& prefs, Prefs id, TKQMenuCommand command, bool on)
{
    return item(label(prefs, id), menuItemId(command), on);
}

juce::PopupMenu::Item gpuEntry(const TKQUserPrefs& prefs, int32_t modeInForce, bool allowed)
{
    const int stored = static_cast<int>(prefs.gpuAcceleration.getValue());
    const auto choiceText = [&](int mode) {
        const juce::String name = valueName(prefs, Prefs::GPUAcceleration, mode);
        // Only the stored choice can get the suffix. With 0 stored in a window built with 1, the
        // menu shows "Reduced (Reopen to Update)" and a plain "Enabled".
        return stored == mode && modeInForce != mode ? name + " (Reopen to Update)" : name;
    };
    juce::PopupMenu modes;
    // Enabled comes first although its value is 1. When GPU use is not allowed it is greyed out
    // but keeps its tick if stored, while Reduced can still be chosen.
    modes.addItem(item(choiceText(1), menuItemId(TKQMenuCommand::gpuAcceleration, 1), stored == 1, allowed));
    modes.addItem(item(choiceText(0), menuItemId(TKQMenuCommand::gpuAcceleration, 0), stored == 0));
    return submenu(label(prefs, Prefs::GPUAcceleration), std::move(modes));
}

juce::PopupMenu::Item windowSizeEntry(const TKQUserPrefs& prefs)
{
    static constexpr std::array<int, 5> offeredPercents { 80, 100, 120, 140, 200 };
    const int current = prefs.uiScale.getValue();
    juce::PopupMenu sizes;
    bool anyTicked = false;
    for (size_t i = 0; i < offeredPercents.size(); ++i)
    {
        const bool ticked = current == offeredPercents[i];
        anyTicked = anyTicked || ticked;
        // Relies on the window size commands being consecutive from windowSize80, in the order of
        // offeredPercents: index 2 must be the command for 120 percent. A size inserted in one
        // list needs the same place in the other.
        const auto command = static_cast<TKQMenuCommand>(static_cast<int>(TKQMenuCommand::windowSize80) + static_cast<int>(i));
        sizes.addItem(item(valueName(prefs, Prefs::UIScale, offeredPercents[i]), menuItemId(command), ticked));
    }
    if (!anyTicked)
    {
        // A size set some other way: shown, but not a choice.
        sizes.addSeparator();
        // A stored 110, for example, appears as a ticked, disabled "Custom (1.1x)".
        sizes.addItem(item(valueName(prefs, Prefs::UIScale, current), -1, true, false));
    }
    return submenu(label(prefs, Prefs::UIScale), std::move(sizes));
}

// The cast is needed because scoped enumerations do not convert to int by themselves; the auto
// parameter lets one function serve them all.
bool isOn(auto value)
{
    return static_cast<int>(value) != 0;
}
} // namespace

bool systemHasDarkMode(juce::SystemStats::OperatingSystemType system)
{
    // JUCE keeps the version in the low byte, below the platform flags: MacOSX_10_14 gives 14, and
    // a bare platform value gives 0.
    const int version = system & 0xff;
    // The second test admits the bare MacOSX value, whose version is 0.
    if ((system & juce::SystemStats::MacOSX) != 0)
        return version > 13 || version < 7;
    // JUCE numbers Windows 8.1 as 6 and Windows 10 as 7. The bare Windows value has version 0, so
    // it needs the separate comparison.
    if ((system & juce::SystemStats::Windows) != 0)
        return version > 6 || system == juce::SystemStats::Windows;
    return (system & juce::SystemStats::Linux) != 0;
}

juce::PopupMenu buildPreferencesMenu(const TKQUserPrefs& prefs, bool darkModeSubmenu, int32_t gpuModeInForce,
                                     bool gpuAccelerationAllowed)
{
    // Collected in a vector first, because the titles have to be sorted before the menu is filled.
    std::vector<juce::PopupMenu::Item> entries;
    entries.push_back(twoChoices(prefs, Prefs::Granularity, TKQMenuCommand::granularity,
                                 static_cast<int>(prefs.granularity.getValue())));
    entries.push_back(twoChoices(prefs, Prefs::DoubleClickKeyEntry, TKQMenuCommand::keyEntry,
                                 static_cast<int>(prefs.doubleClickKeyEntry.getValue())));
    // The form also decides the place in the menu: the switch is titled "Enable Dark Mode" and
    // sorts among the other "Enable" entries, the submenu "Dark Mode" sorts under D.
    entries.push_back(darkModeEntry(prefs, darkModeSubmenu));
    entries.push_back(toggle(prefs, Prefs::Metering, TKQMenuCommand::metering, isOn(prefs.metering.getValue())));
    entries.push_back(toggle(prefs, Prefs::Scrolling, TKQMenuCommand::scrollInput, isOn(prefs.scrolling.getValue())));
    entries.push_back(toggle(prefs, Prefs::Tooltips, TKQMenuCommand::tooltips, isOn(prefs.tooltips.getValue())));
    entries.push_back(toggle(prefs, Prefs::HoverMarkers, TKQMenuCommand::hoverMarkers, isOn(prefs.hoverMarkers.getValue())));
    entries.push_back(gpuEntry(prefs, gpuModeInForce, gpuAccelerationAllowed));
    entries.push_back(windowSizeEntry(prefs));

    // Ignores case and orders numbers by value. The stable sort keeps entries with equal titles,
    // such as several empty ones, in the order they were added above.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.text.compareNatural(b.text, false) < 0; });
    juce::PopupMenu menu;
    for (auto& entry : entries)
        menu.addItem(std::move(entry));
    return menu;
}
