// The window's side of the menus: results reaching the dispatcher, MIDI learn arming, mapping removal
// and the diagnostics menu, on an editor that is never shown.
#include "ui/editor/TKQAudioProcessorEditor.h"
#include "ui/editor/TKQAudioProcessorEditorMidiLearnOverlay.h"

#include "ui/editor/menus/TKQMenuIds.h"

#include "base/SandboxedHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>

namespace
{
// A processor and its window with a home and a configuration folder of their own, on a test thread that
// is also the message thread.
class EditorMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<juce::TKQAudioProcessor>();
        editor = std::make_unique<TKQAudioProcessorEditor>(*processor);
    }

    void TearDown() override
    {
        // The window was built on a reference to the processor, so it has to go first.
        editor.reset();
        processor.reset();
    }

    void choose(TKQMenuCommand command, TKQPopupInfo info = {})
    {
        // Hands the command's item id straight to the static handler, as if a menu had closed with
        // that result; no menu is opened. The default info names no parameter.
        TKQAudioProcessorEditor::handleMenuResult(menuItemId(command), editor.get(), info);
    }

    static TKQPopupInfo about(unsigned parameter)
    {
        TKQPopupInfo info;
        info.parameterIndex = parameter;
        return info;
    }

    // Members are built in this order and destroyed in reverse, so JUCE and the sandboxed home
    // exist before SetUp makes the processor and outlast both it and the window.
    juce::ScopedJuceInitialiser_GUI messageThread;
    SandboxedHome home { "qvn-editormenus" };
    std::unique_ptr<juce::TKQAudioProcessor> processor;
    std::unique_ptr<TKQAudioProcessorEditor> editor;
};
} // namespace

TEST_F(EditorMenus, EveryCloseClearsTheMenuStateAndADismissalRunsNothing)
{
    // JUCE reports 0 for a menu closed without a choice; -1 and 2 must run nothing either.
    for (const int result : { 0, -1, 2 })
    {
        // The open flag and both load meters are set again in each round, so every result has to
        // clear them by itself. The mean of 12 must fall back to -1, not merely stop changing.
        editor->setPopupMenuOpen(true);
        for (auto* usage : { processor->dspLoad.get(), processor->renderLoad.get() })
        {
            usage->enabled = true;
            usage->mean = 12.0f;
        }
        const float bitDepth = processor->parameters[1]->value.load();
        TKQAudioProcessorEditor::handleMenuResult(result, editor.get(), about(1));
        EXPECT_FALSE(editor->isPopupMenuOpen()) << result;
        for (auto* usage : { processor->dspLoad.get(), processor->renderLoad.get() })
        {
            EXPECT_FALSE(usage->enabled.load()) << result;
            EXPECT_EQ(usage->mean.load(), -1.0f) << result;
        }
        EXPECT_EQ(processor->parameters[1]->value.load(), bitDepth);
    }
    // The handler gets a null window here and must return without arming MIDI learn, although the
    // command itself is valid.
    TKQAudioProcessorEditor::handleMenuResult(menuItemId(TKQMenuCommand::midiLearn), nullptr, {}); // a closed window
    EXPECT_FALSE(processor->midiLearnActive.load());
}

TEST_F(EditorMenus, ControlCommandsActOnTheMenusParameter)
{
    // Moves the value off its default of 2 first, otherwise the reset would have nothing to show.
    processor->parameters[2]->setValue(0.0f);
    choose(TKQMenuCommand::resetToFactoryDefault, about(2));
    EXPECT_EQ(processor->parameters[2]->value.load(), 2.0f);
    EXPECT_TRUE(processor->undoManager.canUndo());

    choose(TKQMenuCommand::lockParameter, about(3));
    EXPECT_TRUE(processor->pluginState.getParameterLockStates()[3]);
    // The same command toggles: the second call releases the lock that the first one set.
    choose(TKQMenuCommand::lockParameter, about(3));
    EXPECT_FALSE(processor->pluginState.getParameterLockStates()[3]);

    // setValue takes the normalised range, so 1 reads back as the plain value 4. The reset that
    // follows names no parameter and must leave it there.
    processor->parameters[4]->setValue(1.0f);
    choose(TKQMenuCommand::resetToFactoryDefault); // a menu about nothing
    EXPECT_EQ(processor->parameters[4]->value.load(), 4.0f);
}

TEST_F(EditorMenus, MidiLearnArmsWithTheGlowOverEverythingAndDisarmsWithoutIt)
{
    choose(TKQMenuCommand::midiLearn);
    EXPECT_TRUE(processor->midiLearnActive.load());
    ASSERT_NE(editor->parts().midiLearnOverlay, nullptr);
    // Kept for the check after disarming, when the window's own pointer is null. By then only the
    // address is compared; the overlay must not be dereferenced.
    auto* overlay = editor->parts().midiLearnOverlay;
    // JUCE paints children in order, so the last child lies on top of the others.
    EXPECT_EQ(editor->parts().contentRoot.getChildComponent(editor->parts().contentRoot.getNumChildComponents() - 1), overlay) << "above everything";
    EXPECT_EQ(overlay->getBounds(), editor->parts().contentRoot.getLocalBounds());
    EXPECT_TRUE(overlay->isVisible());
    for (const auto& control : editor->getControls())
        EXPECT_TRUE(control->midiLearnActive);
    ASSERT_NE(editor->parts().bannerToolbar, nullptr);
    const auto learnButton = editor->parts().bannerToolbar->buttons.find(19);
    ASSERT_NE(learnButton, editor->parts().bannerToolbar->buttons.end());
    EXPECT_TRUE(learnButton->second->getPainter()->animations[TKQTextButton::Painter::pulseAnimation].isRunning()) << "the MIDI learn button pulses";
    const juce::PopupMenu armed = editor->buildMidiLearnMenu();
    // The iterator refers to the menu it walks, so the menu is held in a local. The empty loop
    // stops on the MIDI learn item, whose tick is then checked.
    juce::PopupMenu::MenuItemIterator last(armed);
    while (last.next() && last.getItem().itemID != menuItemId(TKQMenuCommand::midiLearn))
    {
    }
    EXPECT_TRUE(last.getItem().isTicked);

    choose(TKQMenuCommand::midiLearn);
    EXPECT_FALSE(processor->midiLearnActive.load());
    EXPECT_EQ(editor->parts().midiLearnOverlay, nullptr);
    EXPECT_EQ(editor->parts().contentRoot.getIndexOfChildComponent(overlay), -1);
    for (const auto& control : editor->getControls())
        EXPECT_FALSE(control->midiLearnActive);
}

TEST_F(EditorMenus, ChoosingAMappingRemovesItFromTheStateAndTheWindowsCopy)
{
    // Controller 74 drives parameter 1 and note 61 drives parameter 3. The window keeps its own
    // copy of the map, so it has to reload before its menu can list them.
    processor->midiMapUpdated({ { { juce::controllerMessage, 74 }, 1u }, { { juce::noteMessage, 61 }, 3u } });
    editor->reloadMidiMap();
    const juce::PopupMenu menu = editor->buildMidiLearnMenu();
    const juce::PopupMenu::Item* cc74 = nullptr;
    // The true makes the iterator enter submenus as well. The pointer found stays usable after the
    // loop because it points into the menu, which is still alive.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == "CC #74: Bit Depth")
            cc74 = &it.getItem();
    ASSERT_NE(cc74, nullptr);
    // The item carries its own callback, so the removal runs here without passing through
    // handleMenuResult.
    cc74->action();
    const juce::TKQMidiMap left { { { juce::noteMessage, 61 }, 3u } };
    EXPECT_EQ(processor->pluginState.getMidiMap(), left);
    EXPECT_EQ(editor->getMidiMap(), left);
}

TEST_F(EditorMenus, TheDiagnosticsMenuStartsTheLoadMeasurement)
{
    // Both meters are switched off first, so that only building the menu can have turned them on;
    // it is never shown here.
    processor->dspLoad->enabled = false;
    processor->renderLoad->enabled = false;
    const juce::PopupMenu menu = editor->getDiagnosticsMenu();
    juce::PopupMenu::MenuItemIterator it(menu);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getItem().itemID, 351);
    EXPECT_TRUE(processor->dspLoad->enabled.load());
    EXPECT_TRUE(processor->renderLoad->enabled.load());
}

TEST_F(EditorMenus, PreferenceCommandsChangeThePreferenceAndWhatFollowsIt)
{
    auto& prefs = editor->getPreferences();
    // The preference is a toggle, so the test notes where it starts and expects the opposite
    // instead of assuming a default.
    const bool tooltips = prefs.tooltips.getValue() == TKQUserPrefs::Tooltips::enabled;
    choose(TKQMenuCommand::tooltips);
    EXPECT_EQ(prefs.tooltips.getValue() == TKQUserPrefs::Tooltips::enabled, !tooltips);
    for (const auto& control : editor->getControls())
        EXPECT_EQ(control->tooltipsEnabled.load(), !tooltips);
    for (const auto& [id, button] : editor->parts().bannerToolbar->buttons)
        EXPECT_EQ(button->tooltipsEnabled, !tooltips) << id;

    const bool metering = prefs.metering.getValue() == TKQUserPrefs::Metering::enabled;
    choose(TKQMenuCommand::metering);
    EXPECT_EQ(prefs.metering.getValue() == TKQUserPrefs::Metering::enabled, !metering);
    // The new metering value must reach the sketch host together with its raised changed flag.
    EXPECT_EQ(editor->getSketchHost().metering.value.load(), !metering);
    EXPECT_TRUE(editor->getSketchHost().metering.changed.load());

    // Two rounds take the toggle through both of its states, and the controls must ignore the
    // wheel in each.
    for (int round = 0; round < 2; ++round)
    {
        choose(TKQMenuCommand::scrollInput);
        for (const auto& control : editor->getControls())
            EXPECT_FALSE(control->scrollEnabled.load()) << "no control of this product is of a kind that takes the wheel";
    }

    const auto hover = prefs.hoverMarkers.getValue();
    choose(TKQMenuCommand::hoverMarkers);
    EXPECT_NE(prefs.hoverMarkers.getValue(), hover);

    // The language travels inside the item id as an argument. Arabic goes first so that the
    // refused Hebrew has a known value to leave in place.
    TKQAudioProcessorEditor::handleMenuResult(menuItemId(TKQMenuCommand::language, TKQLanguage::Arabic), editor.get(), {});
    EXPECT_EQ(prefs.language.getValue(), TKQLanguage::Arabic);
    TKQAudioProcessorEditor::handleMenuResult(menuItemId(TKQMenuCommand::language, TKQLanguage::Hebrew), editor.get(), {});
    EXPECT_EQ(prefs.language.getValue(), TKQLanguage::Arabic) << "a language the product does not offer is refused";

    struct Choice
    {
        TKQMenuCommand command;
        int argument;
        // Reads the preference back when called, after the command has run, and casts it to int so
        // that preferences of different types fit one table.
        std::function<int()> stored;
    };
    // Dark mode and key entry appear with two different arguments each, so at least one of the two
    // rows has to change the stored value.
    const std::vector<Choice> choices {
        { TKQMenuCommand::darkMode, 1, [&] { return static_cast<int>(prefs.darkMode.getValue()); } },
        { TKQMenuCommand::darkMode, 2, [&] { return static_cast<int>(prefs.darkMode.getValue()); } },
        { TKQMenuCommand::granularity, 1, [&] { return static_cast<int>(prefs.granularity.getValue()); } },
        { TKQMenuCommand::gpuAcceleration, 0, [&] { return static_cast<int>(prefs.gpuAcceleration.getValue()); } },
        { TKQMenuCommand::alwaysOpenAdvancedPane, 1, [&] { return static_cast<int>(prefs.alwaysOpenAdvPane.getValue()); } },
        { TKQMenuCommand::keyEntry, 1, [&] { return static_cast<int>(prefs.doubleClickKeyEntry.getValue()); } },
        { TKQMenuCommand::keyEntry, 0, [&] { return static_cast<int>(prefs.doubleClickKeyEntry.getValue()); } },
    };
    for (const auto& c : choices)
    {
        TKQAudioProcessorEditor::handleMenuResult(menuItemId(c.command, c.argument), editor.get(), {});
        EXPECT_EQ(c.stored(), c.argument) << static_cast<int>(c.command);
    }
    // Follows from the granularity row above: its argument 1 must have reached the controls too,
    // not just the preference.
    for (const auto& control : editor->getControls())
        EXPECT_TRUE(control->coarseGranularity.load());
}

TEST_F(EditorMenus, WindowSizeCommandsScaleTheWindowAndStoreThePercent)
{
    // Neighbouring sizes always differ, so from the second row on the window has to change, both
    // growing and shrinking.
    const std::pair<TKQMenuCommand, int> sizes[] = {
        { TKQMenuCommand::windowSize120, 120 },
        { TKQMenuCommand::windowSize80, 80 },
        { TKQMenuCommand::windowSize200, 200 },
        { TKQMenuCommand::windowSize140, 140 },
        { TKQMenuCommand::windowSize100, 100 },
    };
    for (const auto& [command, percent] : sizes)
    {
        choose(command);
        EXPECT_EQ(editor->getPreferences().uiScale.getValue(), percent);
        // The scale is also held in the look and feel that is shared beyond this window, so both
        // places must agree.
        EXPECT_EQ(juce::TKQLookAndFeel::getSharedInstance()->scalePercent.load(), percent);
        // Integer division drops the fraction: at 120 percent 453 gives 543.6 and a width of 543,
        // where rounding would give 544. At 80 percent 362.4 becomes 362.
        EXPECT_EQ(editor->getWidth(), 453 * percent / 100) << "the width is truncated";
    }
}
