/*
 * Checks how the sketch moves the keyboard focus on Tab, shift-Tab, the grave accent and Escape,
 * with real JUCE components in a window. The fixture lines up the sketch host and three controls
 * in an editor, waits until the host has the focus and hands key records straight to keyDown. For
 * the Tab keys the focused element's tab target names a control by index; the tests then compare
 * the component that JUCE reports as focused.
 */
#include "ui/sketch/TKQSketchAbstract.h"

#include "ui/render/BareXServer.h"
#include "base/MessageLoopPoll.h"
#include "plugin/IdleTestProcessor.h"

#include "ui/controls/parameter/TKQControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace
{
struct Editor : juce::AudioProcessorEditor
{
    explicit Editor(juce::AudioProcessor& p) : AudioProcessorEditor(p) {}
};

// An element whose tab target can be set.
struct TabbingElement : QVNSketch
{
    // In the tab target, first is a control's index and second tells whether Tab may use it: { 2,
    // true } moves the focus, while { 2, false } leaves the key unhandled.
    TabbingElement() : QVNSketch(2, {}) {}
    std::pair<int, bool> getTabTarget() override { return target; }
    std::pair<int, bool> target { -1, false };
};

// Focus moves need a window on a display: the sketch host, then the controls of Bit Depth, Dither Amount
// and Noise Shaping from left to right, in an editor on the desktop.
struct SketchKeyFocus : ::testing::Test
{
    void SetUp() override
    {
        QVN_REQUIRE_DISPLAY(displayReady);
        editor = std::make_unique<Editor>(processor);
        editor->setSize(453, 312);
        host.setWantsKeyboardFocus(true);
        host.setBounds(0, 0, 60, 40);
        editor->addAndMakeVisible(host);
        int x = 100;
        // The map is walked in key order, so controls 1, 2 and 4 land at x = 100, 180 and 260, to
        // the right of the host at 0. The focus order the tests expect follows these positions.
        for (auto& [index, control] : controls)
        {
            control->setBounds(x, 0, 60, 40);
            editor->addAndMakeVisible(*control);
            x += 80;
        }
        editor->addToDesktop(0);
        editor->setVisible(true);
        sketch.addElement(element);
        sketch.focusedElement.store(0);
        // count comes first because operator[] on the map would insert an empty entry for an
        // unknown index.
        sketch.controlLookup = [this](unsigned index) { return controls.count(index) != 0 ? controls[index].get() : nullptr; };
        host.grabKeyboardFocus();
        // The window gets the focus asynchronously, so the request is repeated on each poll.
        ASSERT_TRUE(waitUntil([this] {
            host.grabKeyboardFocus();
            return host.hasKeyboardFocus(false);
        })) << "the sketch host never took the keyboard focus";
    }

    void TearDown() override
    {
        // The editor is still null if SetUp ended before creating it.
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    bool press(const juce::KeyPress& key)
    {
        TKQKeyHandler::KeyRecord record;
        record.key = key;
        record.origin = &host;
        return sketch.keyDown(record);
    }

    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

    // Before JUCE opens the display.
    const bool displayReady = prepareBareXServerForJuceWindows();
    // Members are built in the order declared, so JUCE is initialised after displayReady and
    // before the components, and it outlives them on the way down. The parameters come before the
    // controls that point to them.
    juce::ScopedJuceInitialiser_GUI gui;
    IdleTestProcessor processor;
    juce::TKQAudioParameter bitDepth { 1, 3.0f }, ditherAmount { 2, 1.0f }, noiseShaping { 4, 2.0f };
    std::map<unsigned, std::unique_ptr<TKQControl>> controls {};
    juce::Component host;
    std::unique_ptr<Editor> editor;
    TKQSketchAbstract sketch { {} };
    std::shared_ptr<TabbingElement> element = std::make_shared<TabbingElement>();

    SketchKeyFocus()
    {
        controls[1] = std::make_unique<TKQBlankControl>(&bitDepth, 1, TKQControl::ControlOptions {});
        controls[2] = std::make_unique<TKQBlankControl>(&ditherAmount, 2, TKQControl::ControlOptions {});
        controls[4] = std::make_unique<TKQBlankControl>(&noiseShaping, 4, TKQControl::ControlOptions {});
    }
    ~SketchKeyFocus() override
    {
        // The editor goes before the controls it shows and the processor it refers to.
        editor.reset();
        controls.clear();
    }
};
} // namespace

TEST_F(SketchKeyFocus, TabShiftTabAndTheGraveAccentMoveTheFocusAroundTheTabTarget)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    element->target = { 2, true };
    struct Case
    {
        KeyPress key;
        unsigned focusedControl;
    };
    const Case cases[] = {
        { KeyPress(KeyPress::tabKey), 4 },                                 // the control after the target
        { KeyPress(KeyPress::tabKey, ModifierKeys::shiftModifier, 0), 2 }, // the target itself
        { KeyPress('`', ModifierKeys::noModifiers, '`'), 2 },              // like shift-Tab
    };
    for (const Case& c : cases)
    {
        host.grabKeyboardFocus();
        ASSERT_TRUE(waitUntil([this] { return host.hasKeyboardFocus(false); }));
        EXPECT_TRUE(press(c.key)) << c.key.getTextDescription();
        EXPECT_EQ(focused(), controls[c.focusedControl].get()) << c.key.getTextDescription();
    }

    // Without a tab target Tab does nothing, and the grave accent moves back from the key's origin.
    element->target = { 2, false };
    controls[1]->grabKeyboardFocus();
    ASSERT_TRUE(waitUntil([this] { return controls[1]->hasKeyboardFocus(false); }));
    TKQKeyHandler::KeyRecord grave;
    grave.key = KeyPress('`', ModifierKeys::noModifiers, '`');
    // Control 1 has only the host to its left, so going back from it ends there. press would make
    // the host the origin, hence the record built by hand.
    grave.origin = controls[1].get();
    EXPECT_FALSE(press(KeyPress(KeyPress::tabKey)));
    EXPECT_TRUE(sketch.keyDown(grave));
    EXPECT_EQ(focused(), &host);
}

TEST_F(SketchKeyFocus, EscapeGivesTheFocusToTheEditorOrDropsIt)
{
    editor->setWantsKeyboardFocus(true);
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(focused(), editor.get());

    host.grabKeyboardFocus();
    ASSERT_TRUE(waitUntil([this] { return host.hasKeyboardFocus(false); }));
    // Escape is consumed in both cases; when the editor does not want the focus, no component
    // keeps it.
    editor->setWantsKeyboardFocus(false);
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(focused(), nullptr);
}
