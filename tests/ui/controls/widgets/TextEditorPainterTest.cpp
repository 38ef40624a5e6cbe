#include "ui/controls/widgets/TKQTextEditor.h"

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

    float y = 2.0f;
    for (auto& editor : editors)
    {
        canvas->save();
        canvas->translate(4.0f, y);
        editor->getPainter()->paint(canvas);
        canvas->restore();
        y += 30.0f;
    }
    EXPECT_GOLDEN(raster, "text_editors");
}

// The caret shows for the first half of a 66-frame period and restarts visible after each move.
TEST_F(TextEditorPainter, CaretBlinksEverySixtySixFrames)
{
    auto editor = makeEditor("", true);
    const auto caretAlpha = [&editor] {
        TestRaster raster(192, 26);
        raster.canvas()->clear(0xff000000);
        editor->getPainter()->paint(raster.canvas());
        return (raster.at(8, 13) >> 8) & 0xff; // green channel: white caret on a dark field
    };
    editor->moveCaretTo(0, false);
    for (int frame = 0; frame < 66; ++frame)
    {
        const bool visible = caretAlpha() > 0xc0;
        if (frame != 33) // the half-way frame sits on the edge
        {
            EXPECT_EQ(visible, frame < 33) << frame;
        }
    }

    editor->moveCaretTo(0, false);
    editor->getPainter()->blinkPhase = 0.9f;
    editor->moveCaretTo(0, false);
    EXPECT_GT(caretAlpha(), 0xc0u);

    editor->scaffold->focusState = 0;
    EXPECT_LT(caretAlpha(), 0x40u);
}
