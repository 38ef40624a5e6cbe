#pragma once

#include "ui/render/TKQPopupMenuItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// A menu as lines of text, one per item, for comparing menu structures:
// "[Title]" a header, "---" a separator, "Text >" a submenu, "id Text" an item, with " (off)" when it is
// disabled and " (ticked)" when ticked.
inline std::vector<std::string> menuListing(const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    juce::PopupMenu::MenuItemIterator it(menu);
    while (it.next())
    {
        const juce::PopupMenu::Item& item = it.getItem();
        std::string line;
        if (item.isSeparator)
            line = "---";
        else if (dynamic_cast<TKQPopupMenu::Header*>(item.customComponent.get()) != nullptr)
            line = ("[" + item.text + "]").toStdString();
        else if (item.subMenu != nullptr)
            line = item.text.toStdString() + " >";
        else
            line = std::to_string(item.itemID) + " " + item.text.toStdString();
        if (!item.isEnabled)
            line += " (off)";
        if (item.isTicked)
            line += " (ticked)";
        lines.push_back(line);
    }
    return lines;
}

// The submenu of the item with this text; null when there is none.
inline const juce::PopupMenu* subMenuNamed(const juce::PopupMenu& menu, const juce::String& text)
{
    juce::PopupMenu::MenuItemIterator it(menu);
    while (it.next())
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();
    return nullptr;
}

// The listing of the submenu of the item with this text; empty when there is none.
inline std::vector<std::string> subMenuListing(const juce::PopupMenu& menu, const juce::String& text)
{
    const juce::PopupMenu* sub = subMenuNamed(menu, text);
    return sub != nullptr ? menuListing(*sub) : std::vector<std::string> {};
}
