#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <ostream>
#include <string>
#include <vector>

// One menu entry as a test compares it: text, result id, tick, enabling and kind.
struct MenuEntry
{
    std::string text;
    int id = 0;
    bool ticked = false;
    bool enabled = true;
    bool separator = false;
    bool submenu = false;

    bool operator==(const MenuEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const MenuEntry& e)
{
    return out << (e.separator ? "----" : "\"" + e.text + "\"") << " id " << e.id << (e.ticked ? " ticked" : "")
               << (e.enabled ? "" : " disabled") << (e.submenu ? " submenu" : "");
}

inline MenuEntry item(const std::string& text, int id, bool ticked = false, bool enabled = true)
{
    return { text, id, ticked, enabled, false, false };
}

inline MenuEntry submenuTitled(const std::string& text)
{
    return { text, 0, false, true, false, true };
}

inline MenuEntry separator()
{
    return { "", 0, false, true, true, false };
}

// The top level of a menu, entry by entry.
inline std::vector<MenuEntry> entriesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& i = it.getItem();
        entries.push_back({ i.text.toStdString(), i.itemID, i.isTicked, i.isEnabled, i.isSeparator, i.subMenu != nullptr });
    }
    return entries;
}

// The submenu of the top-level entry with this title; empty when there is none.
inline std::vector<MenuEntry> submenuEntries(const juce::PopupMenu& menu, const std::string& title)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text.toStdString() == title)
            return entriesOf(*it.getItem().subMenu);
    return {};
}
