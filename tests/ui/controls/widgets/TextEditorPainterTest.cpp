#include "ui/controls/widgets/TKQTextEditor.h"

#include "ui/controls/widgets/TKQClipboard.h"

#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr uint32_t formColour = 0xff2b3036;

class TextEditorPainter : public ::testing::Test
{
protected:
    std::unique_ptr<TKQTextEditor> makeEditor(const char* text, bool focused)
    {
        auto editor = std::make_unique<TKQTextEditor>();
        editor->setSize(192, 26);
        editor->scaffold->setColour(juce::TextEditor::backgroundColourId, 0xff1f2327);
        editor->scaffold->focusState = focused ? 1 : 0;
        editor->text = juce::String::fromUTF8(text);
        editor->updateTextLayout();
        return editor;
    }

    // The fields one below another, 30 points apart.
    static void paintColumn(SkCanvas& canvas, const std::vector<std::unique_ptr<TKQTextEditor>>& editors)
    {
        float y = 2.0f;
        for (const auto& editor : editors)
        {
            canvas.save();
            canvas.translate(4.0f, y);
            editor->getPainter()->paint(&canvas);
            canvas.restore();
            y += 30.0f;
        }
    }

    juce::ScopedJuceInitialiser_GUI messageThread;
};
} // namespace

// Five fields on a form's colour: an unfocused placeholder, a focused text with its caret, a
// selection, a masked text and a long read-only text scrolled to its end.
TEST_F(TextEditorPainter, PlaceholderCaretSelectionMaskAndScroll)
{
    TestRaster raster(200, 5 * 30 + 4);
    SkCanvas* canvas = raster.canvas();
    canvas->clear(formColour);

    std::vector<std::unique_ptr<TKQTextEditor>> editors;
    editors.push_back(makeEditor("", false));
    editors.back()->placeholder = "New Preset";
    editors.back()->placeholderColour = 0x80ffffff;
    editors.back()->updateTextLayout();
    editors.push_back(makeEditor("Warm 16 Bit", true));
    editors.back()->moveCaretTo(4, false);
    editors.push_back(makeEditor("Warm 16 Bit", true));
    editors.back()->setHighlightedRegion({ 5, 11 });
    editors.push_back(makeEditor("secret", true));
    editors.back()->masked = true;
    editors.back()->moveCaretTo(6, false);
    editors.push_back(makeEditor("https://example.com/tessaline/3.15.0?bd=3&da=1", false));
    editors.back()->readOnly = true;
    editors.back()->moveCaretTo(100, false);

    paintColumn(*canvas, editors);
    EXPECT_GOLDEN(raster, "text_editors");
}

// Texts as users paste and type them, at 100 % and 200 %: a stored name and a stored note with line breaks,
// whole on their one line with a mark for each break; a two-line text pasted as one line; Hebrew typed at the
// end of a Latin text wider than the field, shown beside the caret; the same after Arabic.
TEST_F(TextEditorPainter, LineBreaksAndRightToLeftTypedAfterLatin)
{
    TKQClipboard::ScopedReplacement clipboard { [](const juce::String&) {},
                                                [] { return juce::String("First line\r\nsecond line"); } };
    const auto typeInto = [](TKQTextEditor& editor, const char* utf8) {
        for (const juce::juce_wchar c : juce::String::fromUTF8(utf8))
            editor.keyPressed(juce::KeyPress(int(c), juce::ModifierKeys(), c));
    };
    for (const int scale : { 1, 2 })
    {
        std::vector<std::unique_ptr<TKQTextEditor>> editors;
        editors.push_back(makeEditor("Two line\nname", true));
        editors.back()->moveCaretTo(13, false);
        editors.push_back(makeEditor("Tape warmth\r\nfor drums\r\nand bass", false));
        editors.push_back(makeEditor("", true));
        editors.back()->pasteFromClipboard();
        editors.push_back(makeEditor("Warm tape saturation for the drums bus ", true));
        editors.back()->moveCaretTo(100, false);
        typeInto(*editors.back(), "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd");
        editors.push_back(makeEditor("Warm tape saturation for the drums bus ", true));
        editors.back()->moveCaretTo(100, false);
        typeInto(*editors.back(), "\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645");

        TestRaster raster(200 * scale, (int(editors.size()) * 30 + 4) * scale);
        SkCanvas* canvas = raster.canvas();
        canvas->clear(formColour);
        canvas->scale(float(scale), float(scale));
        paintColumn(*canvas, editors);
        EXPECT_GOLDEN(raster, scale == 1 ? "text_editor_lines_and_directions" : "text_editor_lines_and_directions_200");
    }
}

// A stored tab draws as a space and any other control character as nothing, never as a missing-glyph box, in a
// field of either direction; the control still counts as a character where the caret stands.
TEST_F(TextEditorPainter, ControlCharactersDrawAsSpacesOrNothing)
{
    struct Case
    {
        const char* stored;
        const char* drawnLike;
    };
    const Case cases[] = {
        { "Cell A\tCell B", "Cell A Cell B" },
        { "\u05e9\u05dc\u05d5\u05dd\t\u05e2\u05d5\u05dc\u05dd", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd" },
        { "Bell\x07 escape\x1b" "d\x7f", "Bell escaped" },
        { "\x01\u05e9\u05dc\u05d5\u05dd\x02", "\u05e9\u05dc\u05d5\u05dd" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.stored)));
        std::vector<std::unique_ptr<TKQTextEditor>> stored, expected;
        stored.push_back(makeEditor(c.stored, false));
        expected.push_back(makeEditor(c.drawnLike, false));
        TestRaster a(200, 34), b(200, 34);
        a.canvas()->clear(formColour);
        b.canvas()->clear(formColour);
        paintColumn(*a.canvas(), stored);
        paintColumn(*b.canvas(), expected);
        EXPECT_EQ(a.words(), b.words());
        EXPECT_EQ(stored.front()->getTotalNumChars(), juce::String::fromUTF8(c.stored).length());
    }
}

// Fields holding emoji among Latin and Hebrew, at 100 % and 200 %: every emoji in colour, the caret after
// one, a selection over them, and a placeholder with one; none shows blank space where an emoji is.
TEST_F(TextEditorPainter, EmojiAtBothScales)
{
    const juce::String grinning = juce::String::fromUTF8("\U0001F600");
    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE(scale);
        TestRaster raster(200 * scale, (4 * 30 + 4) * scale);
        SkCanvas* canvas = raster.canvas();
        canvas->clear(formColour);
        canvas->scale(float(scale), float(scale));

        std::vector<std::unique_ptr<TKQTextEditor>> editors;
        editors.push_back(makeEditor("Warm \U0001F600 Bus \u2764\uFE0F", true));
        editors.back()->moveCaretTo(6, false); // after the face (two UTF-16 units)
        editors.push_back(makeEditor("\u05e9\u05dc\u05d5\u05dd \U0001F44D\U0001F3FD \U0001F1E9\U0001F1EA", true));
        editors.back()->moveCaretTo(0, false);
        editors.push_back(makeEditor("a \U0001F468\u200D\U0001F469\u200D\U0001F467 b", true));
        editors.back()->setHighlightedRegion({ 2, 10 });
        editors.push_back(makeEditor("", false));
        editors.back()->placeholder = "New Preset " + grinning;
        editors.back()->placeholderColour = 0x80ffffff;
        editors.back()->updateTextLayout();

        paintColumn(*canvas, editors);
        EXPECT_GOLDEN(raster, scale == 1 ? "text_editors_emoji" : "text_editors_emoji_200");
    }
}

// Thai and Tamil, which fallback faces taller than the field's draw (Garuda, Lohit Tamil), on the field's one
// baseline at 100 % and 200 %: typed after Latin, the Latin keeps its place and its descenders and the caret
// stands beside the letters; stored, with the feet of the letters and the vowels below them inside the field;
// selected.
TEST_F(TextEditorPainter, TallScriptsOnTheFieldsBaselineAtBothScales)
{
    const auto typeInto = [](TKQTextEditor& editor, const char* utf8) {
        for (const juce::juce_wchar c : juce::String::fromUTF8(utf8))
            editor.keyPressed(juce::KeyPress(int(c), juce::ModifierKeys(), c));
    };
    for (const int scale : { 1, 2 })
    {
        std::vector<std::unique_ptr<TKQTextEditor>> editors;
        editors.push_back(makeEditor("Warm gjpy ", true));
        editors.back()->moveCaretTo(100, false);
        typeInto(*editors.back(), "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35 \u0e04\u0e23\u0e39");
        editors.push_back(makeEditor("\u0e0e\u0e35\u0e01\u0e32 \u0e0f\u0e31\u0e01 \u0e04\u0e23\u0e39 Tape", false));
        editors.push_back(makeEditor("Drums ", true));
        editors.back()->moveCaretTo(100, false);
        typeInto(*editors.back(), "\u0bb5\u0ba3\u0b95\u0bcd\u0b95\u0bae\u0bcd \u0ba4\u0bae\u0bbf\u0bb4\u0bcd");
        editors.push_back(makeEditor("\u0ba4\u0bae\u0bbf\u0bb4\u0bcd gjpy \u0b9e\u0bc2", true));
        editors.back()->setHighlightedRegion({ 0, 5 });

        TestRaster raster(200 * scale, (int(editors.size()) * 30 + 4) * scale);
        SkCanvas* canvas = raster.canvas();
        canvas->clear(formColour);
        canvas->scale(float(scale), float(scale));
        paintColumn(*canvas, editors);
        EXPECT_GOLDEN(raster, scale == 1 ? "text_editor_tall_scripts" : "text_editor_tall_scripts_200");
    }
}

// Marks above and below the line in the faces the test fonts give each script (Thai in Loma, Khmer in Khmer OS,
// Myanmar in Padauk, Tamil in Lohit Tamil), focused and not, at 100 % and 200 %: every tone mark stacked over an
// upper vowel, every subscript and vowel below is drawn inside the field's border, and the Latin before them
// stays on its baseline.
TEST_F(TextEditorPainter, MarksAboveAndBelowInsideTheFieldAtBothScales)
{
    const char* texts[] = {
        "Hg \u0e44\u0e21\u0e48 \u0e41\u0e21\u0e48 \u0e1e\u0e48\u0e2d \u0e1b\u0e39\u0e48 \u0e17\u0e35\u0e48 \u0e19\u0e49\u0e33 \u0e01\u0e34\u0e4a\u0e01",
        "Hg \u1781\u17d2\u1798\u17c2\u179a \u179f\u17d2\u178f\u17d2\u179a\u17b8 \u1780\u17bb\u17c6\u1796\u17d2\u1799\u17bc\u1791\u17d0\u179a",
        "Hg \u1019\u103c\u1014\u103a\u1019\u102c \u1000\u103c\u102d\u102f\u1038 \u1015\u103b\u1031\u102c\u103a \u1000\u1019\u1039\u1018\u102c",
        "Hg \u0bb5\u0ba3\u0b95\u0bcd\u0b95\u0bae\u0bcd \u0ba4\u0bae\u0bbf\u0bb4\u0bcd \u0b9e\u0bc2 \u0bb8\u0bcd\u0bb0\u0bc0",
    };
    for (const int scale : { 1, 2 })
    {
        std::vector<std::unique_ptr<TKQTextEditor>> editors;
        for (const char* text : texts)
            for (const bool focused : { false, true })
            {
                editors.push_back(makeEditor(text, focused));
                editors.back()->moveCaretTo(0, false);
            }
        TestRaster raster(200 * scale, (int(editors.size()) * 30 + 4) * scale);
        SkCanvas* canvas = raster.canvas();
        canvas->clear(formColour);
        canvas->scale(float(scale), float(scale));
        paintColumn(*canvas, editors);
        EXPECT_GOLDEN(raster, scale == 1 ? "text_editor_marks" : "text_editor_marks_200");
    }
}

// The caret shows for the first half of each 1.1 s by the clock, however many frames are drawn, restarts
// shown after a move, and shows only with the keyboard focus.
TEST_F(TextEditorPainter, CaretBlinksByTheClock)
{
    int64_t now = 5000;
    auto editor = makeEditor("", true);
    editor->caretBlink = TKQCaretBlink([&now] { return now; });
    const auto caretDrawn = [&editor] {
        editor->updateAnimations(true);
        TestRaster raster(192, 26);
        raster.canvas()->clear(0xff000000);
        editor->getPainter()->paint(raster.canvas());
        return ((raster.at(8, 13) >> 8) & 0xff) > 0xc0; // green channel: white caret on a dark field
    };
    editor->moveCaretTo(0, false);
    struct Case
    {
        int64_t sinceMove;
        bool drawn;
    };
    const Case cases[] = { { 0, true }, { 16, true }, { 549, true }, { 550, false }, { 1099, false },
                           { 1100, true }, { 1649, true }, { 1650, false }, { 11000 + 100, true }, { 11000 + 600, false } };
    for (const Case& c : cases)
    {
        now = 5000 + c.sinceMove;
        EXPECT_EQ(caretDrawn(), c.drawn) << c.sinceMove << " ms after the move";
        EXPECT_EQ(caretDrawn(), c.drawn) << "a second frame at " << c.sinceMove << " ms";
    }

    now = 5000 + 800;
    ASSERT_FALSE(caretDrawn());
    editor->moveCaretTo(0, false);
    EXPECT_TRUE(caretDrawn()) << "a move shows the caret at once";
    now += 549;
    EXPECT_TRUE(caretDrawn()) << "and for half a period from the move";

    editor->scaffold->focusState = 0;
    EXPECT_FALSE(caretDrawn());
}

// A text starting in Hebrew reads right to left in the field, as in its row: "שלום 16 Bit מיקס עולם" shows its first
// word at the right, also when only a window of a longer text is laid out; the caret stands at that word's right edge
// at the start. A text starting in Latin keeps reading left to right.
TEST_F(TextEditorPainter, TextReadsInTheDirectionOfItsFirstStrongCharacter)
{
    const char* hebrewFirst = "\u05e9\u05dc\u05d5\u05dd 16 Bit \u05de\u05d9\u05e7\u05e1 \u05e2\u05d5\u05dc\u05dd";
    for (const int scale : { 1, 2 })
    {
        std::vector<std::unique_ptr<TKQTextEditor>> editors;
        editors.push_back(makeEditor(hebrewFirst, false));
        editors.push_back(makeEditor(hebrewFirst, true));
        editors.back()->moveCaretTo(0, false);
        editors.push_back(makeEditor("16 Bit \u05e9\u05dc\u05d5\u05dd", true));
        editors.back()->moveCaretTo(100, false);
        editors.push_back(makeEditor("Bit \u05e9\u05dc\u05d5\u05dd 16", false));
        TestRaster raster(200 * scale, (int(editors.size()) * 30 + 4) * scale);
        SkCanvas* canvas = raster.canvas();
        canvas->clear(formColour);
        canvas->scale(float(scale), float(scale));
        paintColumn(*canvas, editors);
        EXPECT_GOLDEN(raster, scale == 1 ? "text_editor_first_strong" : "text_editor_first_strong_200");
    }

    struct Case
    {
        std::string text;
        int firstWord; // a code point of the text's first word
        int laterWord; // one of a word after it
        bool rightToLeft;
    };
    const std::string longTail(3000, 'x');
    const Case cases[] = {
        { hebrewFirst, 0, 5, true },
        { std::string(hebrewFirst) + " " + longTail, 0, 5, true },
        { "Bit 16 \u05e9\u05dc\u05d5\u05dd", 0, 7, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto editor = makeEditor(c.text.c_str(), true);
        editor->moveCaretTo(0, false);
        const auto* paragraph = editor->getLayout()->laidOut();
        ASSERT_NE(paragraph, nullptr);
        const int start = editor->getLayoutWindow().start;
        const auto boxOf = [&](int position) {
            const auto boxes = paragraph->getRectsForRange(unsigned(position - start), unsigned(position - start + 1),
                                                           skia::textlayout::RectHeightStyle::kTight,
                                                           skia::textlayout::RectWidthStyle::kTight);
            return boxes.empty() ? SkRect::MakeEmpty() : boxes.front().rect;
        };
        EXPECT_EQ(boxOf(c.firstWord).fLeft > boxOf(c.laterWord).fLeft, c.rightToLeft);
    }
}
