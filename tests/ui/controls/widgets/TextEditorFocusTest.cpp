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

// The placeholder shows only while the empty field is unfocused; leaving a field collapses its
// selection to the start.
TEST_F(TextEditorFocus, PlaceholderOnlyWhileUnfocusedAndEmpty)
{
    EXPECT_EQ(name.getLayout()->text(), "New Preset");
    ASSERT_TRUE(focus(name)) << "the field never took the keyboard focus";
    EXPECT_EQ(name.getLayout()->text(), "");
    EXPECT_TRUE(name.updateAnimations(false)); // a focused field redraws every frame for its caret

    name.insertTextAtCaret("Warm");
    name.moveCaretTo(1, false);
    name.moveCaretTo(3, true);
    ASSERT_TRUE(focus(url));
    EXPECT_EQ(name.selection, std::make_pair(0, 0));
    EXPECT_EQ(name.caretPosition, 0);
    EXPECT_EQ(name.getLayout()->text(), "Warm");

    name.text = "";
    name.updateTextLayout();
    EXPECT_EQ(name.getLayout()->text(), "New Preset");
    EXPECT_TRUE(name.updateAnimations(false)); // the focus change asked for one repaint
    EXPECT_FALSE(name.updateAnimations(false));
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
