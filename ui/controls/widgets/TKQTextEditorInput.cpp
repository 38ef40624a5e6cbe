/*
 * Turns key presses, mouse events and context-menu choices into caret moves and edits of the text
 * field. A key is tried in a fixed order: the Pro Tools paste check, the read-only filter,
 * navigation, then commands and typed characters. Mouse points become text positions through
 * hitPosition, and presses and drags pass them to moveCaretTo, whose second argument says whether
 * the selection is extended. The context menu is shown asynchronously, and its result runs the
 * same editing methods as the keys.
 */
#include "ui/controls/widgets/TKQTextEditor.h"

#include "ui/controls/widgets/TKQClipboard.h"
#include "ui/controls/input/keys.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace
{
using TKQKeys::Key;

// Shift is left out of the count, so a caller can allow at most one modifier and still see Shift
// combined with it.
int modifierCount(juce::ModifierKeys mods)
{
    // Command and Ctrl are one key here, so Command and Option are the two that count.
    return (mods.isCommandDown() ? 1 : 0) + (mods.isAltDown() ? 1 : 0);
}

bool isExactlyCommandWith(const juce::KeyPress& key, juce::juce_wchar letter)
{
    // The key code is folded to lower case, so an upper-case code matches too; letter must
    // therefore be passed in lower case.
    return TKQKeys::isCommandAlone(key.getModifiers()) && juce::CharacterFunctions::toLowerCase(juce::juce_wchar(key.getKeyCode())) == letter;
}
} // namespace

// Returning false lets JUCE offer the key to the parent components.
bool TKQTextEditor::keyPressed(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    const Key code = TKQKeys::keyFor(key);
    const bool shift = mods.isShiftDown();

    // Pro Tools delivers a paste itself before passing the key on.
    if (isExactlyCommandWith(key, 'v') && juce::PluginHostType().isProTools())
    {
        // If the clipboard holds "mix" and the text already reads "my mix", the key is passed on
        // and the words are not inserted twice. Otherwise the paste runs in the command chain
        // below.
        const juce::String clip = TKQClipboard::readText();
        if (text.endsWith(clip))
            return false;
    }

    // Arrows, Escape and Return are refused here too, so a read-only field emits neither
    // escapePressed nor returnPressed from the keyboard.
    if (readOnly && !isExactlyCommandWith(key, 'c') && !isExactlyCommandWith(key, 'a'))
        return false;

    // Command-arrow to the start or end is the Mac convention; here Ctrl-arrows move by words
    // (below) and Home and End go to the ends.
    if (modifierCount(mods) <= 1)
    {
        const bool withWordModifier = mods.isCommandDown() || mods.isAltDown();
        const int length = getTotalNumChars();
        bool navigates = true;
        int target = 0;
        switch (code)
        {
        // A plain Left with a selection collapses it to its start: with 3 to 7 selected the target
        // is 3, not one stop before the caret. By words, the lookup uses the code point before the
        // caret, so a caret already at a word's start still moves on.
        case Key::left:
            if (withWordModifier)
                target = caretPosition > 0 && layout && layout->laidOut() ? wordAt(caretPosition - 1).first : 0;
            else if (shift || selection.first == selection.second)
                target = caretStopBeside(caretPosition, false);
            else
                target = selection.first;
            break;
        case Key::right:
            // The maximum keeps a word move from going backwards should the boundary found end
            // before the caret.
            if (withWordModifier)
                target = layout && layout->laidOut() ? std::max(wordAt(caretPosition).second, caretPosition) : length;
            else
                target = shift || selection.first == selection.second ? caretStopBeside(caretPosition, true) : selection.second;
            break;
        case Key::home: target = 0; break;
        case Key::end: target = length; break;
        case Key::up:
        case Key::pageUp:
            // With Command, Ctrl or Alt held these keys do not navigate and fall through to the
            // chain below.
            navigates = !withWordModifier;
            target = 0;
            break;
        case Key::down:
        case Key::pageDown:
            navigates = !withWordModifier;
            target = length;
            break;
        default: navigates = false; break;
        }
        if (navigates)
        {
            moveCaretTo(target, shift);
            return true;
        }
    }

    // Shift with forward delete has to be tested before plain forward delete: modifierCount
    // ignores Shift, so the later branch would accept the combination and delete without copying.
    if (isExactlyCommandWith(key, 'c'))
        copyToClipboard();
    else if (isExactlyCommandWith(key, 'x') || (code == Key::forwardDelete && TKQKeys::isShiftAlone(mods)))
        cutToClipboard();
    else if (isExactlyCommandWith(key, 'v'))
        pasteFromClipboard();
    else if (code == Key::forwardDelete && modifierCount(mods) <= 1)
        deleteForward();
    else if (code == Key::backspace && modifierCount(mods) <= 1)
        deleteBackward();
    else if (isExactlyCommandWith(key, 'a'))
        selectAll();
    else if (code == Key::escape)
    {
        // The signal is emitted whatever consumesReturnAndEscape says; the flag decides just
        // whether the key also travels on.
        escapePressed.emit();
        updateCaretAndSelection();
        return consumesReturnAndEscape;
    }
    else if (code == Key::returnKey && TKQKeys::keyFlags(mods) == 0)
    {
        // A Return whose keyFlags are not 0 ends at the final return false, because text is
        // inserted just for Key::other.
        returnPressed.emit();
        updateCaretAndSelection();
        return consumesReturnAndEscape;
    }
    // Ctrl combinations are shortcuts on Linux, never text.
    else if (key.getTextCharacter() >= 32 && !mods.isCommandDown() && code == Key::other)
        insertTextAtCaret(juce::String::charToString(key.getTextCharacter()));
    else
        return false;
    // A command counts as handled even when it had nothing to change, so Backspace in an empty
    // field does not reach the parents.
    return true;
}

void TKQTextEditor::mouseDown(const juce::MouseEvent& event)
{
    if (selectAllOnFocus)
        return;
    // The menu click is caught before the caret moves, so the selection is still there for Cut and
    // Copy.
    if (TKQKeys::isPopupMenuClick(event.mods))
    {
        showContextMenu();
        return;
    }
    moveCaretTo(hitPosition(event.position), event.mods.isShiftDown());
}

void TKQTextEditor::mouseDrag(const juce::MouseEvent& event)
{
    if (selectAllOnFocus || TKQKeys::isPopupMenuClick(event.mods))
        return;
    // Extending from where mouseDown put the caret is what makes the drag a selection.
    moveCaretTo(hitPosition(event.position), true);
}

void TKQTextEditor::mouseUp(const juce::MouseEvent& event)
{
    if (selectAllOnFocus || TKQKeys::isPopupMenuClick(event.mods) || event.mouseWasDraggedSinceMouseDown())
        return;
    // The caret is assigned directly rather than through moveCaretTo, so this step leaves the
    // selection and its anchor alone. A release after a drag returned above and keeps the caret
    // where the drag left it.
    caretPosition = std::clamp(hitPosition(event.position), 0, getTotalNumChars());
    restartBlink();
    updateTextLayout();
}

void TKQTextEditor::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (selectAllOnFocus)
        return;
    if (event.getNumberOfClicks() == 2 && layout && layout->laidOut())
    {
        const auto [start, end] = wordAt(hitPosition(event.position));
        // For a word from 4 to 9 the caret first goes to 9 without a selection, then extends back
        // to 4. The word ends up selected with the caret at its start.
        moveCaretTo(end, false);
        moveCaretTo(start, true);
        return;
    }
    selectAll();
}

juce::PopupMenu TKQTextEditor::makeContextMenu()
{
    juce::PopupMenu menu;
    // A masked field offers neither Cut nor Copy, so its menu cannot put the text on the
    // clipboard.
    if (!masked)
    {
        menu.addItem(cutItem, "Cut", !readOnly);
        menu.addItem(copyItem, "Copy", selection.first != selection.second);
    }
    menu.addItem(pasteItem, "Paste", !readOnly);
    menu.addItem(deleteItem, "Delete", !readOnly);
    menu.addSeparator();
    menu.addItem(selectAllItem, "Select All", true);
    return menu;
}

void TKQTextEditor::showContextMenu()
{
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu outlives this call, and the editor may be deleted while it is open; the safe
    // pointer then turns null and the result is dropped.
    juce::Component::SafePointer<TKQTextEditor> self(this);
    makeContextMenu().showMenuAsync(juce::PopupMenu::Options()
                                        .withTargetComponent(this)
                                        .withMousePosition()
                                        .withMinimumNumColumns(1)
                                        .withMaximumNumColumns(1)
                                        .withStandardItemHeight(22),
                                    [self](int result) {
                                        if (self != nullptr)
                                            self->handleMenuResult(result);
                                    });
}

void TKQTextEditor::handleMenuResult(int itemId)
{
    switch (itemId)
    {
    case deleteItem: deleteSelection(); break;
    case cutItem: cutToClipboard(); break;
    case copyItem: copyToClipboard(); break;
    case pasteItem: pasteFromClipboard(); break;
    case selectAllItem: selectAll(); break;
    // A menu dismissed without a choice reports 0, which ends here and changes nothing.
    default: break;
    }
}
