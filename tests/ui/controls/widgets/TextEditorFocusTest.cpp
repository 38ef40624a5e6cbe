#include "ui/controls/widgets/TKQTextEditor.h"

#include "ui/render/BareXServer.h"
#include "ui/render/XClipboardRead.h"
#include "base/MessageLoopPoll.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Focus and the X clipboard need a window on a display: two fields in a window on the desktop.
struct TextEditorFocus : ::testing::Test
{
    void SetUp() override
    {
        QVN_REQUIRE_DISPLAY(displayReady);
        window.setSize(300, 80);
        name.setBounds(0, 0, 192, 26);
        name.placeholder = "New Preset";
        name.placeholderColour = 0x80ffffff;
        url.setBounds(0, 40, 192, 26);
        url.readOnly = true;
        url.selectAllOnFocus = true;
        url.text = "https://example.com/tessaline/3.15.0?bd=3";
        window.addAndMakeVisible(name);
        window.addAndMakeVisible(url);
        name.updateTextLayout();
        url.updateTextLayout();
        window.addToDesktop(0);
        window.setVisible(true);
    }

    void TearDown() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    bool focus(juce::Component& c)
    {
        return waitUntil([&c] {
            c.grabKeyboardFocus();
            return c.hasKeyboardFocus(false);
        });
    }

    const bool displayReady = prepareBareXServerForJuceWindows();
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component window;
    TKQTextEditor name;
    TKQTextEditor url;
};

// The placeholder shows only while the empty field is unfocused.
TEST_F(TextEditorFocus, PlaceholderOnlyWhileUnfocusedAndEmpty)
{
    EXPECT_EQ(name.getLayout()->text(), "New Preset");
    ASSERT_TRUE(focus(name)) << "the field never took the keyboard focus";
    EXPECT_EQ(name.getLayout()->text(), "");

    name.insertTextAtCaret("Warm");
    ASSERT_TRUE(focus(url));
    EXPECT_EQ(name.getLayout()->text(), "Warm");

    name.text = "";
    name.updateTextLayout();
    EXPECT_EQ(name.getLayout()->text(), "New Preset");
    EXPECT_TRUE(name.updateAnimations(false)); // the focus change asked for one repaint
    EXPECT_FALSE(name.updateAnimations(false));
}

// A field that loses the keyboard and gets it back has its caret and selection where the user left them,
// so what is typed next lands there.
TEST_F(TextEditorFocus, CaretAndSelectionSurviveAFocusRoundTrip)
{
    ASSERT_TRUE(focus(name));
    for (const char* typed : { "H", "e", "l", "l", "o" })
        name.keyPressed(juce::KeyPress(typed[0], juce::ModifierKeys(), typed[0]));
    ASSERT_TRUE(focus(url));
    EXPECT_EQ(name.caretPosition, 5);
    ASSERT_TRUE(focus(name));
    EXPECT_EQ(name.caretPosition, 5);
    name.insertTextAtCaret(" World");
    EXPECT_EQ(name.text, "Hello World");

    name.setHighlightedRegion({ 6, 11 });
    ASSERT_TRUE(focus(url));
    ASSERT_TRUE(focus(name));
    EXPECT_EQ(name.selection, std::make_pair(6, 11));
    EXPECT_EQ(name.caretPosition, 11);
    name.insertTextAtCaret("There");
    EXPECT_EQ(name.text, "Hello There");
}

// A focused field redraws when its caret shows or hides, twice in each 1.1 s, and when an edit or a move
// changes it, not on every frame in between.
TEST_F(TextEditorFocus, AFocusedFieldRedrawsOnlyWhenItsCaretChanges)
{
    int64_t now = 0;
    name.caretBlink = TKQCaretBlink([&now] { return now; });
    ASSERT_TRUE(focus(name));
    name.insertTextAtCaret("Warm");
    name.updateAnimations(false);

    // 210 frames of 16 ms: the caret hides and shows again three times.
    int redraws = 0;
    for (int frame = 0; frame < 210; ++frame)
    {
        now += 16;
        redraws += name.updateAnimations(false) ? 1 : 0;
    }
    EXPECT_EQ(redraws, 6);

    name.scaffold->paintDirty = false;
    name.keyPressed(juce::KeyPress('s', juce::ModifierKeys(), 's'));
    EXPECT_TRUE(name.scaffold->paintDirty.load()) << "a typed key redraws the field";
    name.scaffold->paintDirty = false;
    name.keyPressed(juce::KeyPress(juce::KeyPress::leftKey));
    EXPECT_TRUE(name.scaffold->paintDirty.load()) << "a caret move redraws the field";
    EXPECT_FALSE(name.updateAnimations(false)) << "nothing is left for the next frame";
}

// The read-only URL field: focus selects it all with the caret at the end, and Ctrl+A, Ctrl+C put
// it on the X clipboard, where another client (xclip) reads it.
TEST_F(TextEditorFocus, ReadOnlyFieldSelectsAllOnFocusAndCopiesToTheClipboard)
{
    ASSERT_TRUE(focus(url));
    EXPECT_EQ(url.selection, std::make_pair(0, url.getTotalNumChars()));
    EXPECT_EQ(url.caretPosition, url.getTotalNumChars());

    juce::SystemClipboard::copyTextToClipboard("before");
    const int command = juce::ModifierKeys::commandModifier;
    EXPECT_TRUE(url.keyPressed(juce::KeyPress('A', juce::ModifierKeys(command), 'a')));
    EXPECT_TRUE(url.keyPressed(juce::KeyPress('C', juce::ModifierKeys(command), 'c')));
    EXPECT_EQ(readClipboardAsAnotherClient(), url.text);
}
} // namespace
