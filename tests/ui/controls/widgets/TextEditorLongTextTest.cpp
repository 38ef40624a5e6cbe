#include "ui/controls/widgets/TKQTextEditor.h"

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

juce::KeyPress keyOf(int code, int mods = 0) { return juce::KeyPress(code, juce::ModifierKeys(mods), 0); }
juce::KeyPress charOf(juce::juce_wchar c) { return juce::KeyPress(int(c), juce::ModifierKeys(), c); }

// Words of five letters with accented and CJK letters among them, so code points and bytes differ.
juce::String longText(int words)
{
    const std::string units[] = { "l\xc3\xa9vre ", "ipsum ", "\xe6\xbc\xa2\xe5\xad\x97\xe5\xad\x97\xe6\xbc\xa2 ", "dolor ", "amets " };
    std::string text;
    for (int i = 0; i < words; ++i)
        text += units[i % 5];
    return juce::String::fromUTF8(text.data(), int(text.size()));
}

// A note field of the forms' size holding a long text.
class LongTextEditor : public ::testing::Test
{
protected:
    LongTextEditor()
    {
        editor.setSize(192, 26);
        editor.text = longText(20000);
        editor.updateTextLayout();
    }

    float caretLeft() const { return editor.getPainter()->data.data.caretRect.fLeft; }
    float rightLimit() const { return float(editor.getWidth()) - 2 * 2 - 7; }
    // The position a click just right of the caret's line lands on: where the text stands on screen.
    int positionUnder(float x) const { return editor.getCharIndexForPoint({ int(x) + 3, 13 }); }

    // What is laid out is a stretch of the text around the caret, and the caret is where the field shows it.
    void expectLaidOutAroundTheCaret() const
    {
        const TKQTextWindow window = editor.getLayoutWindow();
        EXPECT_LE(window.size(), TKQTextWindow::length);
        EXPECT_TRUE(window.contains(editor.caretPosition)) << editor.caretPosition;
        EXPECT_EQ(editor.getLayout()->text(), editor.text.substring(window.start, window.end).toStdString());
        EXPECT_GE(caretLeft(), 7.0f - 1e-3f);
        EXPECT_LE(caretLeft(), rightLimit() + 1e-3f);
        EXPECT_EQ(positionUnder(caretLeft()), editor.caretPosition);
        // A frame draws what the field shows: no more glyphs than fit 192 points at 3 points each.
        EXPECT_LE(juce::String::fromUTF8(editor.getPainter()->text.load()->text().c_str()).length(), 64);
    }

    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQTextEditor editor;
    std::vector<juce::String> copied;
    TKQClipboard::ScopedReplacement replacement { [this](const juce::String& s) { copied.push_back(s); },
                                                  [] { return juce::String("pasted"); } };
};

// Jumps, steps and edits anywhere in a text of 100,000 code points lay out only the caret's window.
TEST_F(LongTextEditor, LaysOutOnlyAWindowAroundTheCaret)
{
    const int length = editor.getTotalNumChars();
    struct Case
    {
        const char* name;
        std::vector<juce::KeyPress> keys;
        int caret;
    };
    const std::vector<Case> cases = {
        { "end", { keyOf(juce::KeyPress::endKey) }, length },
        { "back one", { keyOf(juce::KeyPress::leftKey) }, length - 1 },
        { "typed before the end", { charOf('x'), charOf('y') }, length + 1 },
        { "home", { keyOf(juce::KeyPress::homeKey) }, 0 },
        { "selected to the end", { keyOf(juce::KeyPress::endKey, shift) }, length + 2 },
        { "everything selected", { juce::KeyPress('a', juce::ModifierKeys(command), 'a') }, 0 },
        { "pasted over everything", { juce::KeyPress('v', juce::ModifierKeys(command), 'v') }, 6 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const juce::KeyPress& key : c.keys)
            EXPECT_TRUE(editor.keyPressed(key));
        EXPECT_EQ(editor.caretPosition, c.caret);
        expectLaidOutAroundTheCaret();
    }
    EXPECT_EQ(editor.text, "pasted");

    // In the middle: a click, typing, and deletion keep the text whole around them.
    editor.text = longText(20000);
    editor.moveCaretTo(50000, false);
    expectLaidOutAroundTheCaret();
    const juce::String before = editor.text;
    const int clickX = int(caretLeft()) - 60;
    const int clicked = editor.getCharIndexForPoint({ clickX, 13 });
    PointerEvents pointer(editor);
    editor.mouseDown(pointer.down(float(clickX), 13.0f));
    editor.mouseUp(pointer.up(float(clickX), 13.0f));
    EXPECT_LT(clicked, 50000);
    EXPECT_EQ(editor.caretPosition, clicked);
    editor.keyPressed(charOf('Q'));
    editor.keyPressed(keyOf(juce::KeyPress::backspaceKey));
    editor.keyPressed(keyOf(juce::KeyPress::backspaceKey));
    EXPECT_EQ(editor.text, before.substring(0, clicked - 1) + before.substring(clicked));
    EXPECT_EQ(editor.caretPosition, clicked - 1);
    expectLaidOutAroundTheCaret();
}

// Stepping through a field wide enough to show more than a window: the text never moves under a caret
// that has room to move, also where the window moves on, and the caret stays where the field shows it.
TEST_F(LongTextEditor, TextStaysStillWhileTheWindowMovesOn)
{
    editor.setSize(3000, 26);
    editor.moveCaretTo(0, false);
    const juce::KeyPress steps[] = { keyOf(juce::KeyPress::rightKey), keyOf(juce::KeyPress::leftKey) };
    int movedWindows = 0;
    for (const juce::KeyPress& step : steps)
        for (int i = 0; i < 1500; ++i)
        {
            const int position = editor.caretPosition;
            const float x = caretLeft();
            const int windowStart = editor.getLayoutWindow().start;
            ASSERT_TRUE(editor.keyPressed(step));
            movedWindows += editor.getLayoutWindow().start != windowStart ? 1 : 0;
            ASSERT_EQ(positionUnder(caretLeft()), editor.caretPosition) << i;
            const bool scrolled = caretLeft() >= rightLimit() - 1e-3f || caretLeft() <= 7.0f + 1e-3f;
            if (!scrolled)
            {
                ASSERT_EQ(positionUnder(x), position) << "the text moved at step " << i;
            }
        }
    EXPECT_GE(movedWindows, 10);
    EXPECT_EQ(editor.caretPosition, 0);
    EXPECT_FLOAT_EQ(caretLeft(), 7.0f);
}

// Selections and words reach past the laid-out window: they are those of the whole text.
TEST_F(LongTextEditor, SelectionsAndWordsAreThoseOfTheWholeText)
{
    const juce::String whole = editor.text;
    const int length = editor.getTotalNumChars();
    editor.keyPressed(juce::KeyPress('a', juce::ModifierKeys(command), 'a'));
    EXPECT_EQ(editor.selection, std::make_pair(0, length));
    const SkRect shown = editor.getPainter()->data.data.selectionPath.getBounds();
    EXPECT_LE(shown.fLeft, 7.0f);
    EXPECT_GE(shown.fRight, float(editor.getWidth()));
    editor.keyPressed(juce::KeyPress('c', juce::ModifierKeys(command), 'c'));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied.back(), whole);

    // Word moves and a double click in the middle: the 10,000th word is "amets" (every fifth word).
    const int wordStart = whole.substring(0, 60000).lastIndexOf("amets");
    editor.moveCaretTo(wordStart + 2, false);
    editor.keyPressed(keyOf(juce::KeyPress::rightKey, command));
    EXPECT_EQ(editor.caretPosition, wordStart + 5);
    editor.keyPressed(keyOf(juce::KeyPress::leftKey, command));
    EXPECT_EQ(editor.caretPosition, wordStart);
    editor.moveCaretTo(wordStart + 12, false);
    PointerEvents pointer(editor);
    editor.mouseDoubleClick(pointer.down(float(editor.getTextBounds({ wordStart + 2, wordStart + 3 }).getBounds().getX()) + 1.0f,
                                         13.0f, 0, 2));
    EXPECT_EQ(editor.selection, std::make_pair(wordStart, wordStart + 5));

    // The system's text input sees the whole text; ranges beyond the window have no box.
    EXPECT_EQ(editor.getTextInRange({ length - 6, length }), "amets ");
    EXPECT_EQ(editor.getTextBounds({ length - 6, length }).getRectangle(0), juce::Rectangle<int>());
}

// The field drawn from the part it shows looks as the whole laid-out window drawn at its place.
TEST_F(LongTextEditor, DrawsTheShownPartAsTheWholeWindowWouldBe)
{
    editor.scaffold->setColour(juce::TextEditor::backgroundColourId, 0xff1f2327);
    editor.scaffold->bounds = { 0, 0, 192, 26 };
    TKQTextEditor::Painter& painter = *editor.getPainter();
    for (const int caret : { 0, 37, 50000, editor.getTotalNumChars() - 3, editor.getTotalNumChars() })
    {
        SCOPED_TRACE(caret);
        editor.moveCaretTo(caret, false);
        editor.setHighlightedRegion({ caret - 20, caret });
        TestRaster shownPart(192, 26), wholeWindow(192, 26);
        painter.paint(shownPart.canvas());
        const std::string shown = painter.text.load()->text();

        painter.text.store(editor.getLayout());
        painter.data.data.textOffset = editor.textOffset;
        painter.data.publish();
        painter.paint(wholeWindow.canvas());
        EXPECT_NE(shown, editor.getLayout()->text());
        int worst = 0;
        for (size_t i = 0; i < shownPart.words().size(); ++i)
            worst = std::max(worst, channelDifference(shownPart.words()[i], wholeWindow.words()[i]));
        // The pen of the whole window sums more advances: its float positions may round one level apart.
        EXPECT_LE(worst, 1);
    }
}

TEST_F(LongTextEditor, MaskedTextLaysOutBulletsOfTheWindowOnly)
{
    editor.masked = true;
    editor.moveCaretTo(70000, false);
    const TKQTextWindow window = editor.getLayoutWindow();
    EXPECT_EQ(juce::String::fromUTF8(editor.getLayout()->text().c_str()),
              juce::String::repeatedString(juce::String::charToString(0x2022), window.size()));
    EXPECT_EQ(window.size(), TKQTextWindow::length);
    EXPECT_EQ(positionUnder(caretLeft()), 70000);
}
// Runs of characters no user types: a thousand flags in a row keep their pairs wherever the caret stands,
// and one letter under twenty thousand accents, one character to ICU, is stepped over and deleted in
// parts, each press reading only a bounded stretch of it.
TEST_F(LongTextEditor, HugeRunsOfJoinedCharactersStepInBoundedParts)
{
    using K = juce::KeyPress;
    const juce::String flag = juce::String::fromUTF8("\U0001F1EB\U0001F1F7");
    const juce::String flags = "x" + juce::String::repeatedString(flag, 1000);
    const juce::String accented = "a" + juce::String::repeatedString(juce::String::charToString(0x0301), 20000);
    struct Case
    {
        const char* name;
        juce::String text;
        int caret;
        int key;
        int presses;
        juce::String after;
        int caretAfter;
    };
    const Case cases[] = {
        { "left through a thousand flags", flags, 2001, K::leftKey, 1000, flags, 1 },
        { "right from the middle of the flags", flags, 1001, K::rightKey, 10, flags, 1021 },
        { "backspace in the middle of the flags", flags, 1001, K::backspaceKey, 3,
          "x" + juce::String::repeatedString(flag, 497) + juce::String::repeatedString(flag, 500), 995 },
        { "delete in the middle of the flags", flags, 1001, K::deleteKey, 3,
          "x" + juce::String::repeatedString(flag, 500) + juce::String::repeatedString(flag, 497), 1001 },
        { "backspace through a letter under 20,000 accents", accented, 20001, K::backspaceKey, 20000, "", 0 },
        { "right over a letter under 20,000 accents", accented, 0, K::rightKey, 20000, accented, 20001 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        editor.text = c.text;
        editor.updateTextLayout();
        editor.moveCaretTo(c.caret, false);
        int pressed = 0;
        for (; pressed < c.presses && !(editor.caretPosition == c.caretAfter && editor.text == c.after); ++pressed)
            ASSERT_TRUE(editor.keyPressed(keyOf(c.key)));
        EXPECT_EQ(editor.text, c.after);
        EXPECT_EQ(editor.caretPosition, c.caretAfter);
        // A huge cluster takes many presses, each a bounded part of it.
        if (c.text == accented)
        {
            EXPECT_GE(pressed, 20);
        }
    }
}
// A CR LF that the laid-out window cuts between its two halves still shows as one mark: none where the
// window starts at its LF.
TEST_F(LongTextEditor, ABreakCutByTheWindowShowsOnce)
{
    editor.setSize(3000, 26);
    editor.text = juce::String::repeatedString("a", 300) + "\r\n" + juce::String::repeatedString("b", 1000);
    editor.updateTextLayout();
    editor.moveCaretTo(557, false);
    ASSERT_EQ(editor.getLayoutWindow().start, 301);
    EXPECT_EQ(editor.getLayout()->text(), "\u200b" + std::string(511, 'b'));
    editor.moveCaretTo(0, false);
    ASSERT_EQ(editor.getLayoutWindow().start, 0);
    EXPECT_EQ(editor.getLayout()->text(), std::string(300, 'a') + "\u21b5\u200b" + std::string(210, 'b'));
}
} // namespace
