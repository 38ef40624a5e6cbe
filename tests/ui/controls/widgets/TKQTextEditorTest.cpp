#include "ui/controls/widgets/TKQTextEditor.h"
#include "ui/text/TKQTextCharacters.h"

#include "ui/controls/PointerEvents.h"
#include "ui/controls/widgets/TKQClipboard.h"

#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int command = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int option = juce::ModifierKeys::altModifier;

struct SignalCounter : TKQSignals::Trackable
{
    void onText() { ++text; }
    void onReturn() { ++returns; }
    void onEscape() { ++escapes; }
    int text = 0;
    int returns = 0;
    int escapes = 0;
};

juce::KeyPress keyOf(int code, int mods = 0) { return juce::KeyPress(code, juce::ModifierKeys(mods), 0); }
juce::KeyPress charOf(juce::juce_wchar c, int mods = 0) { return juce::KeyPress(int(c), juce::ModifierKeys(mods), c); }
juce::KeyPress commandKey(char letter, int mods = command)
{
    return juce::KeyPress(juce::CharacterFunctions::toUpperCase(juce::juce_wchar(letter)), juce::ModifierKeys(mods), letter);
}

class TextEditor : public ::testing::Test
{
protected:
    TextEditor()
    {
        editor.setSize(200, 30);
        editor.text = "hello world";
        editor.updateTextLayout();
        editor.textChanged.connect(&SignalCounter::onText, &signals);
        editor.returnPressed.connect(&SignalCounter::onReturn, &signals);
        editor.escapePressed.connect(&SignalCounter::onEscape, &signals);
    }

    std::pair<int, int> selected() const { return editor.selection; }
    float caretLeft() const { return editor.getPainter()->data.data.caretRect.fLeft; }
    // x of the caret standing at position, in component coordinates, as a click there would give it.
    float xAt(int position)
    {
        editor.moveCaretTo(position, false);
        return caretLeft();
    }

    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQTextEditor editor;
    SignalCounter signals;
    std::vector<juce::String> copied;
    juce::String clipboard;
    TKQClipboard::ScopedReplacement replacement { [this](const juce::String& s) { copied.push_back(s); },
                                                  [this] { return clipboard; } };
};

// Keys from a caret or a selection: the anchor rules, the word moves and the ends.
TEST_F(TextEditor, NavigationKeysMoveTheCaretAndTheSelection)
{
    struct Case
    {
        const char* name;
        std::pair<int, int> start; // selection before; the caret stands at its second value
        std::vector<juce::KeyPress> keys;
        std::pair<int, int> selection;
        int caret;
    };
    using K = juce::KeyPress;
    const std::vector<Case> cases = {
        { "shift-left selects one", { 5, 5 }, { keyOf(K::leftKey, shift) }, { 4, 5 }, 4 },
        { "again from the same end", { 5, 5 }, { keyOf(K::leftKey, shift), keyOf(K::leftKey, shift) }, { 3, 5 }, 3 },
        { "shift-right past the fixed end flips",
          { 5, 5 },
          { keyOf(K::leftKey, shift), keyOf(K::leftKey, shift), keyOf(K::rightKey, shift), keyOf(K::rightKey, shift),
            keyOf(K::rightKey, shift) },
          { 5, 6 },
          6 },
        { "left collapses to the start", { 2, 6 }, { keyOf(K::leftKey) }, { 2, 2 }, 2 },
        { "right collapses to the end", { 2, 6 }, { keyOf(K::rightKey) }, { 6, 6 }, 6 },
        { "shift-left moves the moving end by one", { 2, 6 }, { keyOf(K::leftKey, shift) }, { 2, 5 }, 5 },
        { "left at 0 stays", { 0, 0 }, { keyOf(K::leftKey) }, { 0, 0 }, 0 },
        { "right at the end stays", { 11, 11 }, { keyOf(K::rightKey) }, { 11, 11 }, 11 },
        { "shift-home", { 5, 5 }, { keyOf(K::homeKey, shift) }, { 0, 5 }, 0 },
        { "shift-end", { 5, 5 }, { keyOf(K::endKey, shift) }, { 5, 11 }, 11 },
        { "shift-page-up", { 5, 5 }, { keyOf(K::pageUpKey, shift) }, { 0, 5 }, 0 },
        { "shift-page-down", { 5, 5 }, { keyOf(K::pageDownKey, shift) }, { 5, 11 }, 11 },
        { "up", { 5, 5 }, { keyOf(K::upKey) }, { 0, 0 }, 0 },
        { "down", { 5, 5 }, { keyOf(K::downKey) }, { 11, 11 }, 11 },
        { "ctrl-left to the word start", { 8, 8 }, { keyOf(K::leftKey, command) }, { 6, 6 }, 6 },
        { "ctrl-left from a word start to the previous segment", { 6, 6 }, { keyOf(K::leftKey, command) }, { 5, 5 }, 5 },
        { "ctrl-left at 0", { 0, 0 }, { keyOf(K::leftKey, command) }, { 0, 0 }, 0 },
        { "ctrl-right to the word end", { 2, 2 }, { keyOf(K::rightKey, command) }, { 5, 5 }, 5 },
        { "alt-right to the word end", { 0, 0 }, { keyOf(K::rightKey, option) }, { 5, 5 }, 5 },
        { "ctrl-shift-right selects the word", { 0, 0 }, { keyOf(K::rightKey, command | shift) }, { 0, 5 }, 5 },
    };
    for (const Case& c : cases)
    {
        editor.moveCaretTo(c.start.first, false);
        editor.moveCaretTo(c.start.second, true);
        for (const juce::KeyPress& key : c.keys)
            EXPECT_TRUE(editor.keyPressed(key)) << c.name;
        EXPECT_EQ(selected(), c.selection) << c.name;
        EXPECT_EQ(editor.caretPosition, c.caret) << c.name;
    }
}

// Keys the editor leaves to its parent, with nothing changed.
TEST_F(TextEditor, KeysLeftToTheParent)
{
    using K = juce::KeyPress;
    const juce::KeyPress keys[] = {
        keyOf(K::upKey, command),
        keyOf(K::pageDownKey, option),
        keyOf(K::leftKey, command | option),
        keyOf(K::tabKey),
        keyOf(K::returnKey, shift),
        keyOf(K::returnKey, command),
        commandKey('z'),
        commandKey('b'),
    };
    for (const juce::KeyPress& key : keys)
    {
        editor.moveCaretTo(4, false);
        EXPECT_FALSE(editor.keyPressed(key)) << key.getTextDescription();
        EXPECT_EQ(editor.text, "hello world") << key.getTextDescription();
        EXPECT_EQ(editor.caretPosition, 4) << key.getTextDescription();
    }
    EXPECT_EQ(signals.returns, 0);
}

TEST_F(TextEditor, EditingKeysAndTyping)
{
    using K = juce::KeyPress;
    struct Case
    {
        const char* name;
        std::pair<int, int> start;
        juce::KeyPress key;
        const char* text;
        int caret;
    };
    const Case cases[] = {
        { "backspace", { 5, 5 }, keyOf(K::backspaceKey), "hell world", 4 },
        { "backspace deletes the selection", { 0, 6 }, keyOf(K::backspaceKey), "world", 0 },
        { "alt-backspace", { 5, 5 }, keyOf(K::backspaceKey, option), "hell world", 4 },
        { "forward delete", { 0, 0 }, keyOf(K::deleteKey), "ello world", 0 },
        { "forward delete at the end", { 11, 11 }, keyOf(K::deleteKey), "hello world", 11 },
        { "typing replaces the selection", { 0, 5 }, charOf('J'), "J world", 1 },
        { "typing a code point beyond ASCII", { 5, 5 }, charOf(0x00e9), "hello\xc3\xa9 world", 6 },
    };
    for (const Case& c : cases)
    {
        editor.text = "hello world";
        editor.updateTextLayout();
        editor.moveCaretTo(c.start.first, false);
        editor.moveCaretTo(c.start.second, true);
        const int before = signals.text;
        EXPECT_TRUE(editor.keyPressed(c.key)) << c.name;
        EXPECT_EQ(editor.text, juce::String::fromUTF8(c.text)) << c.name;
        EXPECT_EQ(editor.caretPosition, c.caret) << c.name;
        EXPECT_EQ(selected(), std::make_pair(c.caret, c.caret)) << c.name;
        EXPECT_EQ(signals.text, before + 1) << c.name;
    }

    // Nothing to delete still reports a change.
    editor.text = "hello world";
    editor.updateTextLayout();
    editor.moveCaretTo(0, false);
    const int before = signals.text;
    EXPECT_TRUE(editor.keyPressed(keyOf(K::backspaceKey)));
    EXPECT_EQ(editor.text, "hello world");
    EXPECT_EQ(signals.text, before + 1);
}

TEST_F(TextEditor, ReturnAndEscapeEmitAndAnswerTheConsumingFlag)
{
    using K = juce::KeyPress;
    EXPECT_TRUE(editor.keyPressed(keyOf(K::returnKey)));
    EXPECT_TRUE(editor.keyPressed(keyOf(K::escapeKey)));
    editor.consumesReturnAndEscape = false;
    EXPECT_FALSE(editor.keyPressed(keyOf(K::returnKey)));
    EXPECT_FALSE(editor.keyPressed(keyOf(K::escapeKey)));
    EXPECT_EQ(signals.returns, 2);
    EXPECT_EQ(signals.escapes, 2);
    EXPECT_FALSE(editor.keyPressed(keyOf(K::returnKey, shift)));
    EXPECT_EQ(signals.returns, 2);
}

TEST_F(TextEditor, ClipboardCopyCutPasteAndSelectAll)
{
    using K = juce::KeyPress;
    editor.moveCaretTo(0, false);
    EXPECT_TRUE(editor.keyPressed(commandKey('c'))); // nothing selected: nothing copied
    EXPECT_TRUE(copied.empty());

    EXPECT_TRUE(editor.keyPressed(commandKey('a')));
    EXPECT_EQ(selected(), std::make_pair(0, 11));
    EXPECT_EQ(editor.caretPosition, 0);
    EXPECT_TRUE(editor.keyPressed(commandKey('c')));
    EXPECT_EQ(copied, std::vector<juce::String> { "hello world" });

    editor.setHighlightedRegion({ 5, 11 });
    EXPECT_TRUE(editor.keyPressed(keyOf(K::deleteKey, shift)));
    EXPECT_EQ(copied.back(), " world");
    EXPECT_EQ(editor.text, "hello");

    struct Paste
    {
        const char* clipboard;
        const char* text;
    };
    const Paste pastes[] = {
        { "  \t new preset \n", "hellonew preset" },
        { " \n\t ", "hello" },
        { "", "hello" },
        // A pasted text arrives on the one line: each break as a space, a CR LF as one.
        { "Two line\nname", "helloTwo line name" },
        { "a\r\nb\rc", "helloa b c" },
        { "a\n\nb", "helloa  b" },
        { "a\u2028b\u2029c\u0085d\x0b" "e\x0c" "f", "helloa b c d e f" },
        { "\u05e9\u05dc\u05d5\u05dd\nabc", "hello\u05e9\u05dc\u05d5\u05dd abc" },
        // Two spreadsheet cells arrive as two words, a tab as a space as a break is.
        { "Cell A\tCell B", "helloCell A Cell B" },
        { "\u05e9\u05dc\u05d5\u05dd\t\u05e2\u05d5\u05dc\u05dd\r\n", "hello\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd" },
    };
    for (const Paste& p : pastes)
    {
        editor.text = "hello";
        editor.updateTextLayout();
        editor.moveCaretTo(5, false);
        clipboard = juce::String::fromUTF8(p.clipboard);
        EXPECT_TRUE(editor.keyPressed(commandKey('v')));
        EXPECT_EQ(editor.text, juce::String::fromUTF8(p.text)) << p.clipboard;
    }
}

// A stored text with line breaks shows whole on the field's one line, each break as a mark, a tab as a space and
// another control as nothing, and keeps them while the user edits elsewhere in it.
TEST_F(TextEditor, StoredLineBreaksShowOnTheOneLine)
{
    struct Case
    {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        { "Two line\nname", "Two line\u21b5name" },
        { "a\r\nb", "a\u21b5\u200b" "b" },
        { "\nlead", "\u21b5lead" },
        { "trail\r", "trail\u21b5" },
        { "a\u2028b\u2029c\x0b" "d", "a\u21b5" "b\u21b5" "c\u21b5" "d" },
        { "\u05e9\u05dc\u05d5\u05dd\nabc", "\u05e9\u05dc\u05d5\u05dd\u21b5" "abc" },
        { "form\x0c" "feed\u0085next", "form\u21b5" "feed\u21b5next" },
        // A stored tab shows as a space and another control as a word joiner, which draws nothing.
        { "Cell A\tCell B", "Cell A Cell B" },
        { "\u05e9\u05dc\u05d5\u05dd\t\x1b" "abc", "\u05e9\u05dc\u05d5\u05dd \u2060" "abc" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const juce::String stored = juce::String::fromUTF8(c.text);
        editor.text = stored;
        editor.updateTextLayout();
        editor.moveCaretTo(stored.length(), false);
        EXPECT_EQ(editor.getLayout()->text(), c.shown);
        EXPECT_EQ(editor.getLayout()->laidOut()->lineNumber(), 1u);
        // The caret after the last line's text stands on the one line, right of everything before it where the text
        // reads left to right; where it starts in Hebrew, the line reads right to left and the caret stands after
        // "abc", at its right end.
        const SkRect caret = editor.getPainter()->data.data.caretRect;
        EXPECT_FLOAT_EQ(caret.fTop, 5.0f);
        const auto* laidOut = editor.getLayout()->laidOut();
        const int length = juce::String::fromUTF8(c.shown).length();
        const float lastRight = laidOut->getRectsForRange(unsigned(length - 1), unsigned(length), skia::textlayout::RectHeightStyle::kTight,
                                                          skia::textlayout::RectWidthStyle::kTight).front().rect.fRight;
        const bool rightToLeft = TKQTextCharacters::startsRightToLeft(stored);
        EXPECT_NEAR(caret.fLeft, editor.textOffset.fX + (rightToLeft ? lastRight : laidOut->getMaxIntrinsicWidth()), 0.5f);
        EXPECT_TRUE(editor.keyPressed(charOf('x')));
        EXPECT_EQ(editor.text, stored + "x");
    }
}

// The caret steps, selections grow and the keys delete by what a user sees as one character: a flag, a
// family, a skin tone, a keycap, a letter with its accent, CR LF; the arrows pass a ligature whole. Backspace
// takes the marks of Arabic, Hebrew and Indic letters one by one, as desktop fields do.
TEST_F(TextEditor, KeysStepAndDeleteWholeCharacters)
{
    using K = juce::KeyPress;
    const char* flagFR = "\U0001F1EB\U0001F1F7";
    const char* flagDE = "\U0001F1E9\U0001F1EA";
    const char* family = "\U0001F468\u200d\U0001F469\u200d\U0001F467";
    const std::string withFlag = std::string("ab") + flagFR + "cd";
    const std::string salaam = "\u0633\u0644\u0627\u0645"; // its lam and alef are drawn as one glyph
    struct Case
    {
        const char* name;
        std::string text;
        std::pair<int, int> start; // selection before; the caret stands at its second value
        juce::KeyPress key;
        std::string after;
        std::pair<int, int> selection;
        int caret;
    };
    const Case cases[] = {
        { "backspace after a flag", std::string("ab") + flagFR, { 4, 4 }, keyOf(K::backspaceKey), "ab", { 2, 2 }, 2 },
        { "backspace after the second of two flags", std::string(flagFR) + flagDE, { 4, 4 }, keyOf(K::backspaceKey), flagFR, { 2, 2 }, 2 },
        { "backspace after a family", std::string("x") + family, { 6, 6 }, keyOf(K::backspaceKey), "x", { 1, 1 }, 1 },
        { "backspace after a skin tone", "ok \U0001F44D\U0001F3FD", { 5, 5 }, keyOf(K::backspaceKey), "ok ", { 3, 3 }, 3 },
        { "backspace after a keycap", "1\ufe0f\u20e3", { 3, 3 }, keyOf(K::backspaceKey), "", { 0, 0 }, 0 },
        { "backspace after a Latin letter and its accent", "ce\u0301", { 3, 3 }, keyOf(K::backspaceKey), "c", { 1, 1 }, 1 },
        { "backspace after CR LF", "a\r\nb", { 3, 3 }, keyOf(K::backspaceKey), "ab", { 1, 1 }, 1 },
        { "backspace after a flag in Hebrew", std::string("\u05e9\u05dc\u05d5\u05dd ") + flagDE, { 7, 7 },
          keyOf(K::backspaceKey), "\u05e9\u05dc\u05d5\u05dd ", { 5, 5 }, 5 },
        { "backspace takes an Arabic haraka alone", "\u0645\u0631\u062d\u0628\u064e", { 5, 5 }, keyOf(K::backspaceKey),
          "\u0645\u0631\u062d\u0628", { 4, 4 }, 4 },
        { "backspace takes a Hebrew point alone", "\u05e9\u05c1\u05b8", { 3, 3 }, keyOf(K::backspaceKey), "\u05e9\u05c1", { 2, 2 }, 2 },
        { "backspace takes a Devanagari vowel sign alone", "\u0915\u093f", { 2, 2 }, keyOf(K::backspaceKey), "\u0915", { 1, 1 }, 1 },
        { "delete before a flag", withFlag, { 2, 2 }, keyOf(K::deleteKey), "abcd", { 2, 2 }, 2 },
        { "delete before a family", std::string(family) + "x", { 0, 0 }, keyOf(K::deleteKey), "x", { 0, 0 }, 0 },
        { "delete before an Arabic letter takes its haraka too", "\u0628\u064e\u0627", { 0, 0 }, keyOf(K::deleteKey),
          "\u0627", { 0, 0 }, 0 },
        { "delete before CR LF", "a\r\nb", { 1, 1 }, keyOf(K::deleteKey), "ab", { 1, 1 }, 1 },
        { "right over a flag", withFlag, { 2, 2 }, keyOf(K::rightKey), withFlag, { 4, 4 }, 4 },
        { "left over a flag", withFlag, { 4, 4 }, keyOf(K::leftKey), withFlag, { 2, 2 }, 2 },
        { "left over a family", std::string("x") + family, { 6, 6 }, keyOf(K::leftKey), std::string("x") + family, { 1, 1 }, 1 },
        { "right over an Arabic letter and its haraka", "\u0628\u064e\u0627", { 0, 0 }, keyOf(K::rightKey),
          "\u0628\u064e\u0627", { 2, 2 }, 2 },
        { "left over a Hebrew letter and its points", "\u05e9\u05c1\u05b8\u05dc", { 3, 3 }, keyOf(K::leftKey),
          "\u05e9\u05c1\u05b8\u05dc", { 0, 0 }, 0 },
        { "right over CR LF", "a\r\nb", { 1, 1 }, keyOf(K::rightKey), "a\r\nb", { 3, 3 }, 3 },
        { "right over the lam-alef ligature", salaam, { 1, 1 }, keyOf(K::rightKey), salaam, { 3, 3 }, 3 },
        { "left over the lam-alef ligature", salaam, { 3, 3 }, keyOf(K::leftKey), salaam, { 1, 1 }, 1 },
        { "backspace takes the alef of lam-alef alone", salaam, { 3, 3 }, keyOf(K::backspaceKey), "\u0633\u0644\u0645", { 2, 2 }, 2 },
        { "shift-left selects a flag", withFlag, { 4, 4 }, keyOf(K::leftKey, shift), withFlag, { 2, 4 }, 2 },
        { "shift-right selects a family", std::string(family) + "x", { 0, 0 }, keyOf(K::rightKey, shift),
          std::string(family) + "x", { 0, 5 }, 5 },
        { "shift-right grows a selection by a flag", withFlag, { 1, 2 }, keyOf(K::rightKey, shift), withFlag, { 1, 4 }, 4 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        editor.text = juce::String::fromUTF8(c.text.c_str());
        editor.updateTextLayout();
        editor.moveCaretTo(c.start.first, false);
        editor.moveCaretTo(c.start.second, true);
        EXPECT_TRUE(editor.keyPressed(c.key));
        EXPECT_EQ(editor.text, juce::String::fromUTF8(c.after.c_str()));
        EXPECT_EQ(selected(), c.selection);
        EXPECT_EQ(editor.caretPosition, c.caret);
    }
}

// Masked: bullets on screen, nothing leaves through the clipboard, and the menu offers no Cut or Copy.
TEST_F(TextEditor, MaskedFieldShowsBulletsAndCopiesNothing)
{
    editor.masked = true;
    editor.text = juce::String::fromUTF8("p\xc3\xa4ss");
    editor.updateTextLayout();
    EXPECT_EQ(editor.getLayout()->text(), "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2");

    editor.selectAll();
    EXPECT_TRUE(editor.keyPressed(commandKey('c')));
    EXPECT_TRUE(editor.keyPressed(commandKey('x')));
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(editor.text, "");

    const juce::PopupMenu menu = editor.makeContextMenu();
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        ids.push_back(it.getItem().itemID);
    EXPECT_EQ(ids, (std::vector<int> { TKQTextEditor::pasteItem, TKQTextEditor::deleteItem, 0,
                                       TKQTextEditor::selectAllItem }));
}

TEST_F(TextEditor, ReadOnlyFieldAnswersOnlyCopyAndSelectAll)
{
    using K = juce::KeyPress;
    editor.readOnly = true;
    clipboard = "pasted";
    const juce::KeyPress refused[] = { charOf('x'), keyOf(K::backspaceKey), keyOf(K::deleteKey), commandKey('v'),
                                       commandKey('x'), keyOf(K::leftKey), keyOf(K::endKey), keyOf(K::returnKey),
                                       keyOf(K::escapeKey) };
    for (const juce::KeyPress& key : refused)
        EXPECT_FALSE(editor.keyPressed(key)) << key.getTextDescription();
    EXPECT_TRUE(editor.keyPressed(commandKey('a')));
    EXPECT_TRUE(editor.keyPressed(commandKey('c')));
    EXPECT_EQ(copied, std::vector<juce::String> { "hello world" });
    editor.pasteFromClipboard();
    editor.deleteSelection();
    EXPECT_EQ(editor.text, "hello world");
    EXPECT_EQ(signals.text, 0);
    EXPECT_FALSE(editor.getPainter()->data.data.caretVisible);
    EXPECT_FALSE(editor.isTextInputActive());
}

TEST_F(TextEditor, ContextMenuItemsAndActions)
{
    struct Case
    {
        bool readOnly;
        bool withSelection;
        std::vector<std::pair<int, bool>> items; // id, enabled
    };
    const Case cases[] = {
        { false, false, { { 4099, true }, { 4100, false }, { 4101, true }, { 4098, true }, { 0, false }, { 4102, true } } },
        { false, true, { { 4099, true }, { 4100, true }, { 4101, true }, { 4098, true }, { 0, false }, { 4102, true } } },
        { true, true, { { 4099, false }, { 4100, true }, { 4101, false }, { 4098, false }, { 0, false }, { 4102, true } } },
    };
    for (const Case& c : cases)
    {
        editor.readOnly = c.readOnly;
        editor.moveCaretTo(c.withSelection ? 2 : 0, false);
        editor.moveCaretTo(0, true);
        std::vector<std::pair<int, bool>> items;
        const juce::PopupMenu menu = editor.makeContextMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            items.emplace_back(it.getItem().itemID, it.getItem().isSeparator ? false : it.getItem().isEnabled);
        EXPECT_EQ(items, c.items) << c.readOnly << c.withSelection;
    }

    editor.readOnly = false;
    clipboard = "X";
    editor.handleMenuResult(TKQTextEditor::selectAllItem);
    EXPECT_EQ(selected(), std::make_pair(0, 11));
    editor.handleMenuResult(TKQTextEditor::copyItem);
    editor.setHighlightedRegion({ 0, 6 });
    editor.handleMenuResult(TKQTextEditor::cutItem);
    EXPECT_EQ(editor.text, "world");
    editor.handleMenuResult(TKQTextEditor::pasteItem);
    EXPECT_EQ(editor.text, "Xworld");
    editor.setHighlightedRegion({ 1, 6 });
    editor.handleMenuResult(TKQTextEditor::deleteItem);
    editor.handleMenuResult(0);
    editor.handleMenuResult(-1);
    EXPECT_EQ(editor.text, "X");
    EXPECT_EQ(copied, (std::vector<juce::String> { "hello world", "hello " }));
}

TEST_F(TextEditor, ClicksDragsAndMultipleClicks)
{
    PointerEvents pointer(editor);
    const float x3 = xAt(3), x8 = xAt(8);
    // A click lands on the nearest caret position; the hit is relative to the text and the frame.
    editor.mouseDown(pointer.down(x3 + 3.0f, 15.0f));
    editor.mouseUp(pointer.up(x3 + 3.0f, 15.0f));
    EXPECT_EQ(editor.caretPosition, 3);
    EXPECT_EQ(selected(), std::make_pair(3, 3));

    editor.mouseDown(pointer.down(x8 + 3.0f, 15.0f, shift));
    EXPECT_EQ(selected(), std::make_pair(3, 8));

    editor.mouseDown(pointer.down(x3 + 3.0f, 15.0f));
    editor.mouseDrag(pointer.drag(x8 + 3.0f, 15.0f));
    editor.mouseUp(pointer.up(x8 + 3.0f, 15.0f, 0, true));
    EXPECT_EQ(selected(), std::make_pair(3, 8));
    EXPECT_EQ(editor.caretPosition, 8);

    editor.mouseDoubleClick(pointer.down(x8 + 3.0f, 15.0f, 0, 2));
    EXPECT_EQ(selected(), std::make_pair(6, 11));
    EXPECT_EQ(editor.caretPosition, 6);
    editor.mouseDoubleClick(pointer.down(x8 + 3.0f, 15.0f, 0, 3));
    EXPECT_EQ(selected(), std::make_pair(0, 11));
    EXPECT_EQ(editor.caretPosition, 0);

    editor.mouseDown(pointer.down(-50.0f, 15.0f));
    EXPECT_EQ(editor.caretPosition, 0);
    editor.mouseDown(pointer.down(500.0f, 15.0f));
    EXPECT_EQ(editor.caretPosition, 11);

    // With select-all-on-focus the mouse changes nothing.
    editor.selectAllOnFocus = true;
    editor.moveCaretTo(4, false);
    editor.mouseDown(pointer.down(x8 + 3.0f, 15.0f));
    editor.mouseDrag(pointer.drag(x3 + 3.0f, 15.0f));
    editor.mouseUp(pointer.up(x3 + 3.0f, 15.0f));
    editor.mouseDoubleClick(pointer.down(x8 + 3.0f, 15.0f, 0, 2));
    EXPECT_EQ(selected(), std::make_pair(4, 4));
}

// A long text scrolls so the caret stays between x 7 and width - 11; shortened, it snaps back to 7.
TEST_F(TextEditor, CaretStaysInsideTheScrollMargins)
{
    editor.setSize(100, 30);
    editor.text = "a text far wider than the hundred point field it is typed into";
    editor.updateTextLayout();
    const int length = editor.getTotalNumChars();
    const float right = 100.0f - 2 * 2 - 7;
    for (int p = 0; p <= length; ++p)
    {
        editor.moveCaretTo(p, false);
        EXPECT_GE(caretLeft(), 7.0f - 1e-3f) << p;
        EXPECT_LE(caretLeft(), right + 1e-3f) << p;
    }
    EXPECT_NEAR(caretLeft(), right, 1e-3f);
    EXPECT_LT(editor.textOffset.fX, 0.0f);
    for (int p = length; p >= 0; --p)
    {
        editor.moveCaretTo(p, false);
        EXPECT_GE(caretLeft(), 7.0f - 1e-3f) << p;
        EXPECT_LE(caretLeft(), right + 1e-3f) << p;
    }
    EXPECT_FLOAT_EQ(caretLeft(), 7.0f);

    editor.moveCaretTo(length, false);
    editor.setHighlightedRegion({ 4, length });
    editor.deleteSelection();
    EXPECT_EQ(editor.text, "a te");
    EXPECT_FLOAT_EQ(editor.textOffset.fX, 7.0f);
    EXPECT_FLOAT_EQ(editor.textOffset.fY, 3.0f);
}

TEST_F(TextEditor, PlaceholderWhileEmptyAndLayoutAlwaysAtTheEditorSize)
{
    editor.placeholder = "New Preset";
    editor.placeholderColour = 0x80ffffff;
    editor.text = "";
    editor.updateTextLayout();
    EXPECT_EQ(editor.getLayout()->text(), "New Preset");
    const float placeholderHeight = editor.getLayout()->laidOut()->getHeight();

    editor.insertTextAtCaret("N");
    EXPECT_EQ(editor.getLayout()->text(), "N");

    editor.textStyle.size = 40.0f;
    editor.updateTextLayout();
    EXPECT_FLOAT_EQ(editor.getLayout()->laidOut()->getHeight(), placeholderHeight);
}

// What the system's text input asks of the field.
TEST_F(TextEditor, TextInputTargetAnswers)
{
    editor.setHighlightedRegion({ 2, 7 });
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(2, 7));
    EXPECT_EQ(editor.getCaretPosition(), 7);
    EXPECT_EQ(editor.getTextInRange({ 6, 11 }), "world");
    EXPECT_EQ(editor.getTotalNumChars(), 11);
    EXPECT_TRUE(editor.isTextInputActive());

    const float x7 = xAt(7);
    const juce::Rectangle<int> caret = editor.getCaretRectangleForCharIndex(0); // always the current caret
    EXPECT_EQ(caret, juce::Rectangle<float>(x7, 5.0f, 2.0f, 20.0f).toNearestInt());
    EXPECT_EQ(editor.getCharIndexForPoint({ int(x7) + 3, 15 }), 7);

    const auto bounds = editor.getTextBounds({ 0, 5 });
    ASSERT_EQ(bounds.getNumRectangles(), 1);
    EXPECT_EQ(bounds.getRectangle(0).getX(), 7);
    EXPECT_EQ(editor.getTextBounds({ 11, 11 }).getRectangle(0), juce::Rectangle<int>());

    editor.setTemporaryUnderlining({ juce::Range<int>(0, 5) });
    const SkRect underline = editor.getPainter()->data.data.underlinePath.getBounds();
    EXPECT_FLOAT_EQ(underline.fLeft, 7.0f);
    EXPECT_FLOAT_EQ(underline.height(), 2.0f);

    juce::Component parent;
    parent.addChildComponent(editor);
    parent.setEnabled(false);
    EXPECT_FALSE(editor.isTextInputActive());
}

// Thai and Tamil drawn by fallback faces taller than the field's own (Garuda, Lohit Tamil) stand on the field's
// one baseline: typed after Latin, stored (a note opened in the Edit form) or followed by Latin, the line, its
// selection and the caret keep the heights they have in Latin, the Latin already there keeps its pixels, and no
// foot of a letter or vowel below one reaches past the field's bottom border.
TEST_F(TextEditor, TallScriptsStandOnTheFieldsOneBaseline)
{
    struct Case
    {
        const char* stored;
        const char* typed;
    };
    const Case cases[] = {
        { "Warm gjpy ", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35" },               // Thai typed after Latin
        { "Warm gjpy ", "\u0e0e\u0e35\u0e01\u0e32 \u0e04\u0e23\u0e39" },       // Thai with feet and vowels below
        { "Warm gjpy ", "\u0bb5\u0ba3\u0b95\u0bcd\u0b95\u0bae\u0bcd" },       // Tamil typed after Latin
        { "Warm gjpy ", "\u0ba4\u0bae\u0bbf\u0bb4\u0bcd \u0b9e\u0bc2" },      // Tamil with letters below the line
        { "\u0e0f\u0e31\u0e01 \u0e1b\u0e39 \u0ba4\u0bae\u0bbf\u0bb4\u0bcd", "" }, // a stored note, both scripts
        { "\u0e0e\u0e35\u0e01\u0e32 ", "Tape gjpy" },                            // Latin typed after Thai
    };
    editor.setSize(192, 26); // as in the preset forms
    const auto baseline = [this] { return editor.textOffset.fY + editor.getLayout()->laidOut()->getAlphabeticBaseline(); };
    const auto wholeSelection = [this] {
        editor.selectAll();
        const SkRect box = editor.getPainter()->data.data.selectionPath.getBounds();
        editor.moveCaretTo(editor.getTotalNumChars(), false);
        return box;
    };
    // The field as drawn without its caret; and the lowest row of the line's ink, drawn without the field's clip.
    const auto field = [this] {
        TestRaster raster(192, 26);
        raster.canvas()->clear(0xff000000);
        editor.scaffold->focusState = 0;
        editor.getPainter()->paint(raster.canvas());
        return raster;
    };
    const auto inkBottom = [this] {
        TestRaster raster(192, 26 + 20);
        raster.canvas()->clear(0);
        editor.getLayout()->laidOut()->paint(raster.canvas(), editor.textOffset.fX, editor.textOffset.fY);
        int bottom = -1;
        for (int y = 0; y < raster.height(); ++y)
            for (int x = 0; x < raster.width(); ++x)
                if ((raster.at(x, y) >> 24) > 0x20)
                    bottom = y;
        return bottom;
    };

    editor.text = "Warm gjpy";
    editor.updateTextLayout();
    const float latinBaseline = baseline();
    const SkRect latinCaret = editor.getPainter()->data.data.caretRect;
    const SkRect latinSelection = wholeSelection();
    // The last row of the field's inside, within its 1-point border.
    const int insideBottom = 22;

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored + std::string(" + ") + c.typed);
        editor.text = juce::String::fromUTF8(c.stored);
        editor.updateTextLayout();
        editor.moveCaretTo(editor.getTotalNumChars(), false);
        const TestRaster before = field();
        const float storedRight = editor.getPainter()->data.data.caretRect.fLeft;
        for (const juce::juce_wchar ch : juce::String::fromUTF8(c.typed))
            EXPECT_TRUE(editor.keyPressed(charOf(ch)));

        EXPECT_FLOAT_EQ(baseline(), latinBaseline);
        const SkRect caret = editor.getPainter()->data.data.caretRect;
        EXPECT_FLOAT_EQ(caret.fTop, latinCaret.fTop);
        EXPECT_FLOAT_EQ(caret.fBottom, latinCaret.fBottom);
        const SkRect selection = wholeSelection();
        EXPECT_FLOAT_EQ(selection.fTop, latinSelection.fTop);
        EXPECT_FLOAT_EQ(selection.fBottom, latinSelection.fBottom);
        EXPECT_LE(inkBottom(), insideBottom);

        // What was there before the typing keeps its pixels, up to where the typing began.
        const TestRaster after = field();
        int moved = 0;
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x + 1 < int(storedRight); ++x)
                moved += before.at(x, y) != after.at(x, y);
        EXPECT_EQ(moved, 0);
    }
}
} // namespace


namespace
{
// Every row of ink a line draws in the field, as a pair of the first and the last, at a scale, drawn without the
// field's clip (what the clip would cut shows).
std::pair<int, int> inkRowsOf(const TKQTextEditor& editor, int scale)
{
    TestRaster raster(editor.getWidth() * scale, editor.getHeight() * scale);
    raster.canvas()->clear(0);
    raster.canvas()->scale(float(scale), float(scale));
    editor.getLayout()->laidOut()->paint(raster.canvas(), editor.textOffset.fX, editor.textOffset.fY);
    int first = raster.height(), last = -1;
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            if ((raster.at(x, y) >> 24) != 0)
            {
                first = std::min(first, y);
                last = y;
            }
    return { first, last };
}
} // namespace

// The marks above and below a line (Thai tone marks over upper vowels and sara am, Khmer subscripts and upper
// vowels, Myanmar marks, Tamil pasted), typed, stored or pasted, keep a row clear of the field's border at
// 100 % and 200 %, the border's focused width included, and the Latin before them stays on its baseline.
TEST_F(TextEditor, EveryMarkOfTheLineStaysInsideTheBorder)
{
    enum class How
    {
        typed,
        stored,
        pasted,
    };
    const struct Row
    {
        const char* what;
        const char* text;
        How how;
    } rows[] = {
        { "Thai typed after Latin", "\u0e44\u0e21\u0e48 \u0e41\u0e21\u0e48 \u0e1e\u0e48\u0e2d \u0e1b\u0e39\u0e48 \u0e17\u0e35\u0e48 \u0e19\u0e49\u0e33 \u0e01\u0e34\u0e4a\u0e01", How::typed },
        { "Thai stored with marks below", "\u0e0e\u0e38 \u0e0f\u0e39 \u0e24\u0e17\u0e18\u0e34\u0e4c", How::stored },
        { "Khmer stored", "\u1781\u17d2\u1798\u17c2\u179a \u179f\u17d2\u178f\u17d2\u179a\u17b8 \u1780\u17bb\u17c6\u1796\u17d2\u1799\u17bc\u1791\u17d0\u179a", How::stored },
        { "Myanmar typed", "\u1019\u103c\u1014\u103a\u1019\u102c \u1000\u103c\u102d\u102f\u1038 \u1000\u1019\u1039\u1018\u102c", How::typed },
        { "Tamil pasted", "\u0bb5\u0ba3\u0b95\u0bcd\u0b95\u0bae\u0bcd \u0ba4\u0bae\u0bbf\u0bb4\u0bcd \u0b9e\u0bc2 \u0bb8\u0bcd\u0bb0\u0bc0 \u0b95\u0bcc", How::pasted },
    };
    editor.setSize(192, 26); // as in the preset forms
    editor.text = "Hg ";
    editor.updateTextLayout();
    const float latinBaseline = editor.textOffset.fY + editor.getLayout()->laidOut()->getAlphabeticBaseline();
    // Inside the focused border (2 wide, on the rounded rectangle 3 inside the bounds), one row clear of it.
    const int firstRow = 5, endRow = 21;
    for (const Row& row : rows)
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(scale * 100) + " %");
            editor.text = row.how == How::stored ? "Hg " + juce::String::fromUTF8(row.text) : "Hg ";
            editor.updateTextLayout();
            editor.moveCaretTo(editor.getTotalNumChars(), false);
            if (row.how == How::typed)
            {
                for (const juce::juce_wchar c : juce::String::fromUTF8(row.text))
                    EXPECT_TRUE(editor.keyPressed(charOf(c)));
            }
            if (row.how == How::pasted)
            {
                clipboard = juce::String::fromUTF8(row.text);
                editor.pasteFromClipboard();
            }
            EXPECT_EQ(editor.text, "Hg " + juce::String::fromUTF8(row.text));
            EXPECT_FLOAT_EQ(editor.textOffset.fY + editor.getLayout()->laidOut()->getAlphabeticBaseline(), latinBaseline);
            const auto [first, last] = inkRowsOf(editor, scale);
            EXPECT_GE(first, firstRow * scale);
            EXPECT_LT(last, endRow * scale);
        }
}
