#include "ui/controls/widgets/TKQTextEditor.h"

#include "ui/controls/PointerEvents.h"
#include "ui/controls/widgets/TKQClipboard.h"
#include "ui/sk/PixelCheck.h"
#include "ui/text/TKQTextCharacters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Right-to-left and mixed texts in a field: what the field draws is what the text drawn as a plain
// paragraph of its first strong character's direction shows there, and the caret stands where the logical position is seen.
namespace
{
const juce::String hebrew = juce::String::fromUTF8("\u05e9\u05dc\u05d5\u05dd"); // "shalom"
const juce::String arabic = juce::String::fromUTF8("\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645");

// Arabic words of varied widths, exactly `length` code points ending on a letter (a space there would
// be set left to right, at the paragraph's right end).
juce::String arabicNote(int length)
{
    const juce::String words[] = { juce::String::fromUTF8("\u0635\u0648\u062a "),
                                   juce::String::fromUTF8("\u062f\u0627\u0641\u0626 "),
                                   juce::String::fromUTF8("\u0645\u0639 "),
                                   juce::String::fromUTF8("\u0635\u062f\u0649 \u0642\u0635\u064a\u0631 "),
                                   arabic + " " };
    juce::String note;
    for (int i = 0; note.length() < length; ++i)
        note += words[i % 5];
    return note.substring(0, length - 1) + juce::String::fromUTF8("\u0645");
}

skia::textlayout::TextBox boxOf(const TKQParagraph& paragraph, int start, int end)
{
    const auto boxes = paragraph.laidOut()->getRectsForRange(unsigned(start), unsigned(end),
                                                             skia::textlayout::RectHeightStyle::kTight,
                                                             skia::textlayout::RectWidthStyle::kTight);
    return boxes.empty() ? skia::textlayout::TextBox { SkRect::MakeEmpty(), skia::textlayout::TextDirection::kLtr } : boxes.front();
}

class TextEditorBidi : public ::testing::Test
{
protected:
    TextEditorBidi()
    {
        editor.setSize(192, 26);
        editor.scaffold->setColour(juce::TextEditor::backgroundColourId, 0xff1f2327);
        editor.scaffold->setColour(juce::TextEditor::textColourId, 0xffe8e8e8);
        editor.scaffold->bounds = { 0, 0, 192, 26 };
    }

    void show(const juce::String& text, int caret)
    {
        editor.text = text;
        editor.updateTextLayout();
        editor.moveCaretTo(caret, false);
    }

    // The field as drawn, and the field drawn over the whole text laid out as one plain paragraph, placed
    // so that the code point at the caret (before it at the end) stands where the field has it: the
    // largest difference of a channel over the field's pixels.
    int differenceFromPlainParagraph()
    {
        TKQTextEditor::Painter& painter = *editor.getPainter();
        TestRaster field(192, 26), plain(192, 26);
        painter.paint(field.canvas());

        auto paragraph = std::make_shared<TKQParagraph>();
        paragraph->reset(false);
        paragraph->setRightToLeft(TKQTextCharacters::startsRightToLeft(editor.text));
        TKQTextStyle style = editor.textStyle;
        style.size = 14.5f;
        style.colour = editor.scaffold->findColour(juce::TextEditor::textColourId);
        paragraph->addText(editor.text.toStdString(), style);
        paragraph->layout(1.0e7f);
        const int anchor = std::min(editor.caretPosition, editor.getTotalNumChars() - 1);
        const TKQTextWindow window = editor.getLayoutWindow();
        const float inWindow = boxOf(*editor.getLayout(), anchor - window.start, anchor - window.start + 1).rect.fLeft;
        const float inPlain = boxOf(*paragraph, anchor, anchor + 1).rect.fLeft;
        painter.text.store(paragraph);
        painter.data.data.textOffset = { editor.textOffset.fX + inWindow - inPlain, editor.textOffset.fY };
        painter.data.publish();
        painter.paint(plain.canvas());

        int worst = 0;
        for (size_t i = 0; i < field.words().size(); ++i)
            worst = std::max(worst, channelDifference(field.words()[i], plain.words()[i]));
        return worst;
    }

    void type(const juce::String& letters)
    {
        for (const juce::juce_wchar c : letters)
            ASSERT_TRUE(editor.keyPressed(juce::KeyPress(int(c), juce::ModifierKeys(), c)));
    }

    // The glyphs of [start, end) as the field places them, from its left edge.
    std::vector<SkRect> onScreen(int start, int end) const
    {
        std::vector<SkRect> boxes;
        const int from = editor.getLayoutWindow().start;
        for (const auto& box : editor.getLayout()->laidOut()->getRectsForRange(
                 unsigned(start - from), unsigned(end - from), skia::textlayout::RectHeightStyle::kTight,
                 skia::textlayout::RectWidthStyle::kTight))
            boxes.push_back(box.rect.makeOffset(editor.textOffset.fX, editor.textOffset.fY));
        return boxes;
    }

    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQTextEditor editor;
};

// Texts of either direction, mixed both ways, with digits, and a long Arabic note around its start,
// middle and end: the field shows every glyph that falls inside it, as the plain paragraph does.
TEST_F(TextEditorBidi, FieldDrawsWhatThePlainParagraphShows)
{
    const juce::String note = arabicNote(10000);
    const juce::String longMixed = juce::String::fromUTF8("Preset ") + hebrew + " 2024 " + arabic + " warm " + hebrew
                                   + juce::String::fromUTF8(" \u05e2\u05d5\u05dc\u05dd 16 bit ") + arabic;
    struct Case
    {
        const char* name;
        juce::String text;
        int caret;
        // The same glyphs filled with fewer neighbours may round a coverage level apart; positions summed
        // over the whole note, tens of thousands of points from its left end, round apart from the window's
        // by hundredths of a point: a few levels. A glyph missing or out of place differs by far more.
        int tolerance;
    };
    const Case cases[] = {
        { "Hebrew", hebrew + juce::String::fromUTF8(" \u05e2\u05d5\u05dc\u05dd"), 9, 1 },
        { "Arabic, caret at its start", arabic, 0, 1 },
        { "Arabic, caret at its end", arabic, 10, 1 },
        { "Latin then Hebrew", "abc" + hebrew, 7, 1 },
        { "Hebrew then Latin", hebrew + " abc", 8, 1 },
        { "Arabic then Latin", arabic + " Warm 16 Bit", 5, 1 },
        { "digits in Hebrew", hebrew + " 120 " + hebrew, 6, 1 },
        { "digits in Arabic", arabic + " 2024 " + arabic, 12, 1 },
        { "mixed, wider than the field, caret at the start", longMixed, 0, 1 },
        { "mixed, wider than the field, caret in the middle", longMixed, 30, 1 },
        { "mixed, wider than the field, caret at the end", longMixed, longMixed.length(), 1 },
        { "Arabic note, caret at its start", note, 0, 24 },
        { "Arabic note, caret in the middle", note, 5000, 24 },
        { "Arabic note, caret at its end", note, 10000, 24 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        show(c.text, c.caret);
        EXPECT_LE(differenceFromPlainParagraph(), c.tolerance);
    }
}

// Typing "abc" and pasting a Hebrew word shows both, the word in right-to-left order after "abc".
TEST_F(TextEditorBidi, TypedLatinThenPastedHebrewShowsBoth)
{
    TKQClipboard::ScopedReplacement clipboard { [](const juce::String&) {}, [] { return hebrew; } };
    for (const char c : std::string("abc"))
        editor.keyPressed(juce::KeyPress(c, 0, juce::juce_wchar(c)));
    editor.keyPressed(juce::KeyPress('v', juce::ModifierKeys(juce::ModifierKeys::commandModifier), 'v'));
    EXPECT_EQ(editor.text, "abc" + hebrew);
    EXPECT_EQ(juce::String::fromUTF8(editor.getPainter()->text.load()->text().c_str()), "abc" + hebrew);
    EXPECT_EQ(differenceFromPlainParagraph(), 0);
}

// The caret stands past the code point before it in that code point's direction: at a right-to-left
// word's left end after its last letter, at its right end before its first; a click just inside the
// glyph on the caret's other side puts the caret back there.
TEST_F(TextEditorBidi, CaretStandsWhereItsPositionIsSeen)
{
    enum Edge
    {
        left,
        right
    };
    struct Case
    {
        const char* name;
        juce::String text;
        int caret;
        // The caret's x is this edge of the box of [from, to).
        int from;
        int to;
        Edge edge;
    };
    const Case cases[] = {
        { "after a Hebrew word", hebrew, 4, 0, 4, left },
        { "before a Hebrew word", hebrew, 0, 0, 4, right },
        { "inside a Hebrew word", hebrew, 2, 1, 2, left },
        { "after Latin, before Hebrew", "abc " + hebrew, 3, 0, 3, right },
        { "after Latin then Hebrew", "abc " + hebrew, 8, 4, 8, left },
        { "after Hebrew, before Latin", hebrew + " abc", 4, 0, 4, left },
        { "after Hebrew then Latin", hebrew + " abc", 8, 5, 8, right },
        { "after an Arabic greeting", arabic, 10, 0, 10, left },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        show(c.text, c.caret);
        const SkRect box = boxOf(*editor.getLayout(), c.from, c.to).rect;
        const float caretX = editor.getPainter()->data.data.caretRect.fLeft;
        EXPECT_FLOAT_EQ(caretX, editor.textOffset.fX + (c.edge == left ? box.fLeft : box.fRight));
        // Clicks are hit-tested from the field's frame, borderInset left of where the text is drawn.
        const float inside = caretX + float(editor.borderInset) + (c.edge == left ? 2.0f : -2.0f);
        EXPECT_EQ(editor.getCharIndexForPoint({ int(std::lround(inside)), 13 }), c.caret);
    }
}

// A selection in mixed text covers the selected glyphs and no other, though they lie apart on screen.
TEST_F(TextEditorBidi, SelectionCoversTheSelectedGlyphsOnly)
{
    struct Case
    {
        const char* name;
        juce::String text;
        int start;
        int end;
    };
    const Case cases[] = {
        { "inside a Hebrew word", hebrew + " abc", 1, 3 },
        { "Latin into Hebrew", "abc " + hebrew, 2, 5 },
        { "Hebrew into Latin", hebrew + " abc", 2, 6 },
        { "Arabic, digits and Latin", arabic + " 2024 abc", 8, 15 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        show(c.text, 0);
        editor.setHighlightedRegion({ c.start, c.end });
        const SkPath& selected = editor.getPainter()->data.data.selectionPath;
        for (int i = 0; i < c.text.length(); ++i)
        {
            const SkRect box = boxOf(*editor.getLayout(), i, i + 1).rect;
            const bool covered = selected.contains(box.centerX() + editor.textOffset.fX, box.centerY() + editor.textOffset.fY);
            EXPECT_EQ(covered, i >= c.start && i < c.end) << i;
        }
    }
}

// Stepping through a long Arabic note in a field wide enough to show more than a window: the letters
// beside the caret stay where they are on screen unless the caret reaches an edge, also where the window
// of laid-out text moves on.
TEST_F(TextEditorBidi, RightToLeftTextStaysStillWhileTheWindowMovesOn)
{
    editor.setSize(3000, 26);
    show(arabicNote(3000), 0);
    const auto screenX = [this](int position) {
        const int inWindow = position - editor.getLayoutWindow().start;
        return editor.textOffset.fX + boxOf(*editor.getLayout(), inWindow, inWindow + 1).rect.fLeft;
    };
    const float rightLimit = float(editor.getWidth()) - 2 * 2 - 7;
    int movedWindows = 0;
    for (const int key : { juce::KeyPress::rightKey, juce::KeyPress::leftKey })
        for (int i = 0; i < 1500; ++i)
        {
            const int beside = std::max(editor.caretPosition - 1, 0);
            const float before = screenX(beside);
            const int windowStart = editor.getLayoutWindow().start;
            ASSERT_TRUE(editor.keyPressed(juce::KeyPress(key)));
            movedWindows += editor.getLayoutWindow().start != windowStart ? 1 : 0;
            const float caretX = editor.getPainter()->data.data.caretRect.fLeft;
            ASSERT_GE(caretX, 7.0f - 1e-3f) << i;
            ASSERT_LE(caretX, rightLimit + 1e-3f) << i;
            const bool scrolled = caretX >= rightLimit - 1e-3f || caretX <= 7.0f + 1e-3f;
            if (!scrolled)
            {
                ASSERT_NEAR(screenX(beside), before, 1e-2f) << "the text moved at step " << i;
            }
        }
    EXPECT_GE(movedWindows, 10);
    EXPECT_EQ(editor.caretPosition, 0);
}
} // namespace

namespace
{
// A click in the empty part of the field past the text puts the caret at the text's end, whichever
// direction its last glyph runs in; so a letter typed next follows the whole text. Where the text goes on
// past the field, a click there lands in it.
TEST_F(TextEditorBidi, AClickPastTheTextPutsTheCaretAtItsEnd)
{
    const juce::String wide = "Warm tape saturation for the drums bus " + hebrew;
    struct Case
    {
        const char* name;
        juce::String text;
        int caretBefore;
        bool atTheEnd;
    };
    const Case cases[] = {
        { "Latin then Hebrew", "abc " + hebrew, 0, true },
        { "Hebrew alone", hebrew, 0, true },
        { "Hebrew then Latin", hebrew + " abc", 2, true },
        { "Arabic then digits", arabic + " 2024", 3, true },
        { "Latin", "abc", 1, true },
        { "a stored break before Hebrew", "abc\n" + hebrew, 0, true },
        { "a text going on past the field", wide, 0, false },
    };
    PointerEvents pointer(editor);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        show(c.text, c.caretBefore);
        const float x = float(editor.getWidth()) - 6.0f;
        editor.mouseDown(pointer.down(x, 13.0f));
        editor.mouseUp(pointer.up(x, 13.0f));
        if (!c.atTheEnd)
        {
            EXPECT_LT(editor.caretPosition, c.text.length());
            continue;
        }
        EXPECT_EQ(editor.caretPosition, c.text.length());
        type("x");
        EXPECT_EQ(editor.text, c.text + "x");
    }
}

// A click lands on the edge of a whole character, never inside a flag or a letter with its marks.
TEST_F(TextEditorBidi, ClicksLandOnCharacterEdges)
{
    const juce::String flag = juce::String::fromUTF8("\U0001F1EB\U0001F1F7");
    const juce::String voweled = juce::String::fromUTF8("\u0628\u064e\u0628\u064e\u0628\u064e");
    struct Case
    {
        const char* name;
        juce::String text;
        std::vector<int> edges;
    };
    const Case cases[] = {
        { "a flag in Latin", "ab" + flag + "cd", { 0, 1, 2, 4, 5, 6 } },
        { "Arabic letters with harakat", voweled, { 0, 2, 4, 6 } },
        { "CR LF", "ab\r\ncd", { 0, 1, 2, 4, 5, 6 } },
    };
    PointerEvents pointer(editor);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        show(c.text, 0);
        for (float x = 0.0f; x < float(editor.getWidth()); x += 0.5f)
        {
            editor.mouseDown(pointer.down(x, 13.0f));
            editor.mouseUp(pointer.up(x, 13.0f));
            EXPECT_NE(std::find(c.edges.begin(), c.edges.end(), editor.caretPosition), c.edges.end()) << x;
        }
    }
}

// Right-to-left letters typed at the end of a text wider than the field show while they are typed, the
// caret standing left of them; typed into an empty field or a right-to-left text they start at the
// field's left margin as before.
TEST_F(TextEditorBidi, RightToLeftTypedAfterLatinShowsWhileTyped)
{
    const juce::String latin = "Warm tape saturation for the drums bus ";
    const juce::String shalomOlam = hebrew + juce::String::fromUTF8(" \u05e2\u05d5\u05dc\u05dd");
    struct Case
    {
        const char* name;
        juce::String before;
        int caret;
        juce::String typed;
        // The typed text starts at the field's left margin, as in an empty field.
        bool fromTheLeftMargin;
    };
    const Case cases[] = {
        { "Hebrew at the end of Latin", latin, latin.length(), shalomOlam, false },
        { "Arabic at the end of Latin", latin, latin.length(), arabic, false },
        { "Hebrew and digits at the end of Latin", latin, latin.length(), hebrew + " 120", false },
        { "Hebrew inside Latin, at the field's right edge", latin + latin, 30, shalomOlam, false },
        { "Hebrew into an empty field", "", 0, shalomOlam, true },
        { "Arabic into an empty field", "", 0, arabic, true },
        { "Hebrew after Hebrew", hebrew + " ", 5, shalomOlam, true },
    };
    const float left = float(editor.borderInset) + 1.0f, right = float(editor.getWidth()) - left;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        show(c.before, c.caret);
        for (int i = 0; i < c.typed.length(); ++i)
        {
            type(c.typed.substring(i, i + 1));
            const float caretX = editor.getPainter()->data.data.caretRect.fLeft;
            ASSERT_GE(caretX, 7.0f - 1e-3f) << i;
            ASSERT_LE(caretX, float(editor.getWidth() - 2 * editor.borderInset) - 7.0f + 1e-3f) << i;
            for (const SkRect& box : onScreen(c.caret, editor.caretPosition))
            {
                EXPECT_GE(box.fLeft, left - 1e-3f) << "letter " << i;
                EXPECT_LE(box.fRight, right + 1e-3f) << "letter " << i;
            }
        }
        EXPECT_EQ(editor.text, c.before.substring(0, c.caret) + c.typed + c.before.substring(c.caret));
        if (c.fromTheLeftMargin)
        {
            EXPECT_FLOAT_EQ(editor.textOffset.fX, 7.0f);
        }
    }
}
} // namespace
