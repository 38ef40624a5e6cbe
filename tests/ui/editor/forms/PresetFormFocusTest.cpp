#include "PresetFormFixture.h"

#include "ui/render/BareXServer.h"
#include "ui/render/XClipboardRead.h"
#include "base/MessageLoopPoll.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Keyboard focus and the X clipboard need a window on a display: the Save form in a window, keys
// handed to the window's peer as X key events are, so JUCE's own dispatch and Tab handling run.
class PresetFormFocus : public PresetFormFixture
{
protected:
    // Before the fixture's JUCE initialiser opens the display.
    static void SetUpTestSuite() { displayReady = prepareBareXServerForJuceWindows(); }

    void SetUp() override
    {
        QVN_REQUIRE_DISPLAY(displayReady);
        start();
        form = open<TKQPresetSaveModal>(save);
        window.setSize(453, 312);
        window.addAndMakeVisible(*form);
        window.addToDesktop(0);
        window.setVisible(true);
    }

    void TearDown() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    bool press(const juce::KeyPress& key) { return window.getPeer()->handleKeyPress(key); }

    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

    static inline bool displayReady = false;
    juce::Component window;
    std::shared_ptr<TKQPresetSaveModal> form;
};
} // namespace

// Focusing the form focuses its name field; Tab walks name, notes, the box, the URL, Save, Cancel and
// wraps; Shift+Tab goes back. The URL field, once reached, is selected whole and Ctrl+A, Ctrl+C put the
// URL on the X clipboard, where xclip reads it.
TEST_F(PresetFormFocus, TabWalksTheFormAndTheUrlReachesTheClipboard)
{
    ASSERT_TRUE(waitUntil([this] {
        form->grabKeyboardFocus();
        return focused() == form->nameField->editor.get();
    })) << "the form never focused its name field";

    const auto& row = dynamic_cast<TKQTextButtonRow&>(*form->components.back());
    const std::vector<juce::Component*> order { form->notesField->editor.get(), form->makeDefaultToggle->component.get(),
                                                form->urlField->editor.get(), row.buttons[0].get(),
                                                row.buttons[1].get(), form->nameField->editor.get() };
    for (juce::Component* expected : order)
    {
        EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::tabKey)));
        EXPECT_EQ(focused(), expected);
    }
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(focused(), row.buttons[1].get());

    // Back past Save to the URL field.
    for (int i = 0; i < 2; ++i)
        press(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    TKQTextEditor& urlEditor = *form->urlField->editor;
    ASSERT_EQ(focused(), &urlEditor);
    EXPECT_EQ(urlEditor.selection, std::make_pair(0, urlEditor.getTotalNumChars()));

    juce::SystemClipboard::copyTextToClipboard("before");
    const int command = juce::ModifierKeys::commandModifier;
    EXPECT_TRUE(press(juce::KeyPress('A', juce::ModifierKeys(command), 'a')));
    EXPECT_TRUE(press(juce::KeyPress('C', juce::ModifierKeys(command), 'c')));
    press(juce::KeyPress('x', 0, 'x'));
    EXPECT_EQ(urlEditor.text, url);
    EXPECT_EQ(readClipboardAsAnotherClient(), url);
}

// Typed into the focused name field, a name and Return (here with Shift) save the preset and close.
TEST_F(PresetFormFocus, TypingANameAndReturnSaves)
{
    ASSERT_TRUE(waitUntil([this] {
        form->grabKeyboardFocus();
        return focused() == form->nameField->editor.get();
    }));
    for (const char c : std::string("Dusk"))
        press(juce::KeyPress(c, 0, static_cast<juce::juce_wchar>(c)));
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(requests.closes, std::vector<unsigned int>({ 1 }));
    EXPECT_EQ(controller->presets[controller->currentPresetIndex].name, "Dusk");
}
