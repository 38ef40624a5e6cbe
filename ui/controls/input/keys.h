#pragma once

// The keys and modifiers the controls and widgets react to, in the platform's own values. Key codes
// and modifier flags differ between platforms (on Linux an arrow key is its X keysym's low byte with
// JUCE's extended-key bit), so every comparison goes through JUCE's KeyPress constants and
// ModifierKeys here; nothing compares against a literal code.
//
// Names follow the user-visible meaning: "Command" is ModifierKeys::commandModifier (Ctrl on Linux),
// "Option" is Alt, and a popup-menu click is ModifierKeys::isPopupMenu() (the right button on Linux;
// Ctrl-click is a Command-click there, never a context-menu click).

#include <juce_gui_basics/juce_gui_basics.h>

namespace TKQKeys
{
// The keys with a fixed meaning for a focused control or text field.
enum class Key
{
    tab,
    returnKey,
    escape,
    backspace, // deletes the character before the caret (the "Delete" key of a Mac keyboard)
    forwardDelete,
    up,
    down,
    left,
    right,
    home,
    end,
    pageUp,
    pageDown,
    other // a text character, or a key nobody handles
};

inline Key keyFor(int keyCode)
{
    using juce::KeyPress;
    if (keyCode == KeyPress::tabKey)
        return Key::tab;
    if (keyCode == KeyPress::returnKey)
        return Key::returnKey;
    if (keyCode == KeyPress::escapeKey)
        return Key::escape;
    if (keyCode == KeyPress::backspaceKey)
        return Key::backspace;
    if (keyCode == KeyPress::deleteKey)
        return Key::forwardDelete;
    if (keyCode == KeyPress::upKey)
        return Key::up;
    if (keyCode == KeyPress::downKey)
        return Key::down;
    if (keyCode == KeyPress::leftKey)
        return Key::left;
    if (keyCode == KeyPress::rightKey)
        return Key::right;
    if (keyCode == KeyPress::homeKey)
        return Key::home;
    if (keyCode == KeyPress::endKey)
        return Key::end;
    if (keyCode == KeyPress::pageUpKey)
        return Key::pageUp;
    if (keyCode == KeyPress::pageDownKey)
        return Key::pageDown;
    return Key::other;
}

inline Key keyFor(const juce::KeyPress& key) { return keyFor(key.getKeyCode()); }

inline bool isArrow(Key key) { return key == Key::up || key == Key::down || key == Key::left || key == Key::right; }
// Up and right step a value up; down and left step it down.
inline bool isArrowUpward(Key key) { return key == Key::up || key == Key::right; }

// Text characters with a meaning of their own in typed entry.
constexpr juce::juce_wchar backquote = 0x60; // moves the focus backward when nothing is typed
constexpr juce::juce_wchar tapKeyLower = 't';
constexpr juce::juce_wchar tapKeyUpper = 'T';

// Modifier flags without mouse buttons, as the "exactly these modifiers" tests compare them.
inline int keyFlags(juce::ModifierKeys mods) { return mods.withoutMouseButtons().getRawFlags(); }

constexpr int command = juce::ModifierKeys::commandModifier;
constexpr int option = juce::ModifierKeys::altModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

inline bool isCommandAlone(juce::ModifierKeys mods) { return keyFlags(mods) == command; }
inline bool isShiftAlone(juce::ModifierKeys mods) { return keyFlags(mods) == shift; }
inline bool isOptionAlone(juce::ModifierKeys mods) { return keyFlags(mods) == option; }
inline bool hasOption(juce::ModifierKeys mods) { return mods.isAltDown(); }
inline bool isPopupMenuClick(juce::ModifierKeys mods) { return mods.isPopupMenu(); }
} // namespace TKQKeys
