/*
 * Calls the editor's button and menu handlers directly with an item number and checks what changed
 * in the processor, the preferences, the window, the browser launcher or the clipboard. The
 * fixture writes a preset file into a sandboxed home and then builds a processor and an editor on
 * it. Tests set parameters through setPlain, which updates both, and read them back with plain.
 * The tests that need the clipboard or real menus use a derived fixture that requires a display.
 */
#include "ui/editor/TKQAudioProcessorEditor.h"

#include "ui/render/BareXServer.h"
#include "base/MessageLoopPoll.h"
#include "ui/controls/FakeBrowserLauncher.h"

#include "ui/editor/preferences/TKQLanguageMenu.h"

#include "product/ProductDefinition.h"
#include "product/ProductParamDefinitions.h"

#include "base/SandboxedHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Parameter 1 is 4, 3 and 1 in the three presets, so its value alone tells which one is loaded.
const char* const userPresets = R"({"TS3X": {"sections": [
    {"section": "User", "presets": [
        {"name": "First", "uuid": "u-1", "values": {"0": 1, "1": 4, "2": 3, "3": 1, "4": 2}},
        {"name": "Second", "uuid": "u-2", "values": {"0": 1, "1": 3, "2": 1, "3": 0, "4": 1}},
        {"name": "Third", "uuid": "u-3", "values": {"0": 1, "1": 1, "2": 2, "3": 1, "4": 0}}]}]}})";

// One window on a processor with three user presets, in a home folder of the test's own. Without a display
// the window is never put on screen.
class EditorActions : public ::testing::Test
{
protected:
    // The preset file has to be there before the processor is built, and the editor needs a living
    // processor to refer to.
    void SetUp() override
    {
        std::filesystem::create_directories(home.folder / "home" / "Music" / "Quorvane");
        std::ofstream(home.folder / "home" / "Music" / "Quorvane" / "QvnUserPresets.json") << userPresets;

        processor = std::make_unique<juce::TKQAudioProcessor>();
        editor = std::make_unique<TKQAudioProcessorEditor>(*processor);
    }

    // The editor goes first because it was built on a reference to the processor.
    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    // The parameter's value in its own units, unlike getValue(), which is on the host's scale of 0
    // to 1. An index out of range throws.
    float plain(int index) const { return processor->parameters.at(static_cast<size_t>(index))->value; }

    // As the host sets a plain value, then as the timer shows it.
    void setPlain(int index, float value)
    {
        auto* parameter = processor->getParameters()[index];
        // Taken before the change, since the editor is told both the new and the previous value.
        const float previous = parameter->getValue();
        // Dividing by the maximum turns the plain value into the host's 0 to 1, which fits
        // parameters whose range starts at zero.
        parameter->setValueNotifyingHost(value / paramDefinition(static_cast<size_t>(index)).maxValue);
        editor->parameterValueChanged(static_cast<uint32_t>(index), parameter->getValue(), previous);
    }

    // Members are destroyed in reverse order, so JUCE and the sandboxed home outlast the processor
    // and the editor.
    juce::ScopedJuceInitialiser_GUI gui;
    SandboxedHome home { "qvn-editoractions" };
    std::unique_ptr<juce::TKQAudioProcessor> processor;
    std::unique_ptr<TKQAudioProcessorEditor> editor;
};
} // namespace

TEST_F(EditorActions, EveryLinkButtonReachesTheBrowserLauncherAsOneArgument)
{
    setPlain(1, 2.0f);
    // Taken once, after the parameter was set; the two settings buttons below must arrive at the
    // same link.
    const juce::String settings = editor->getCurrentSettingsUrl();
    ASSERT_TRUE(settings.contains("?")) << settings;

    struct Row
    {
        const char* button;
        std::function<void()> click;
        juce::String link;
    };
    const Row rows[] = {
        { "manual", [&] { editor->showMainMenu(14, 1); }, manualURL },
        { "settings link", [&] { editor->showMainMenu(16, 1); }, settings },
        { "Get Current Settings", [&] { editor->handleHeaderButton(CurrentSettings, 1); }, settings },
        { "Prerelease Version", [&] { editor->handleHeaderButton(PrereleaseVersion, 1); }, productPageURL + "/prerelease/3X" },
    };
    for (const Row& row : rows)
    {
        // A fresh launcher for each row, so that the run waited for belongs to this row's click.
        FakeBrowserLauncher launcher;
        row.click();
        // The expected list has one entry: a link split at a character such as ? or & would give a
        // different list and fail.
        EXPECT_EQ(launcher.waitForRun(), juce::StringArray(row.link)) << row.button;
    }
}

TEST_F(EditorActions, PresetButtonsStepThroughTheListWrappingAtBothEndsAsUndoSteps)
{
    auto& presets = *processor->presetController;
    ASSERT_EQ(presets.presets.size(), 3u);
    // Starts on the last preset so that the very next step has to wrap. The indices then go 2, 0,
    // 2, 1 and parameter 1 goes 1, 4, 1, 3.
    ASSERT_TRUE(presets.loadPreset(2, TKQPresetController::undoableLoad, true));

    editor->showMainMenu(8, 1); // after the last: the first
    EXPECT_EQ(presets.currentPresetIndex, 0u);
    EXPECT_EQ(plain(1), 4.0f);
    editor->showMainMenu(6, 1); // before the first: the last
    EXPECT_EQ(presets.currentPresetIndex, 2u);
    EXPECT_EQ(plain(1), 1.0f);
    editor->showMainMenu(6, 1);
    EXPECT_EQ(presets.currentPresetIndex, 1u);
    EXPECT_EQ(plain(1), 3.0f);

    editor->showMainMenu(4, 1); // undo: back to the third preset's values
    EXPECT_EQ(plain(1), 1.0f);
    editor->showMainMenu(5, 1); // redo
    EXPECT_EQ(plain(1), 3.0f);
}

TEST_F(EditorActions, ABButtonsSwitchBetweenTwoSetsOfValuesAndCopyOneToTheOther)
{
    // Button 11 is B and button 9 is A; both states are compared, so the two lit together would
    // not count as B.
    const auto bActive = [&] { return editor->parts().mainToolbar->buttons.at(11)->getCurrentState() == 1 && editor->parts().mainToolbar->buttons.at(9)->getCurrentState() == 0; };
    setPlain(1, 2.0f);
    editor->showMainMenu(11, 0); // to B
    EXPECT_TRUE(bActive());
    setPlain(1, 5.0f);
    editor->showMainMenu(9, 0); // back to A
    EXPECT_FALSE(bActive());
    // A still has the 2 it was left with, although 5 was set in between: that change went to B.
    EXPECT_EQ(plain(1), 2.0f);
    editor->showMainMenu(11, 0);
    EXPECT_EQ(plain(1), 5.0f);

    editor->showMainMenu(10, 0); // B copied to A, now editing A
    EXPECT_FALSE(bActive());
    EXPECT_EQ(plain(1), 5.0f);
    // Going back to B shows that copying did not alter the source: both sets now hold 5.
    editor->showMainMenu(11, 0);
    EXPECT_EQ(plain(1), 5.0f);
}

// For the preset browser's button the second argument is the state wanted: 1 opens it and 0 closes
// it.
TEST_F(EditorActions, PresetBrowserOpensOnStateOneAndAdvancedControlsReapplyTheWindowSize)
{
    editor->showMainMenu(7, 1);
    EXPECT_EQ(editor->currentModalState(), TKQAudioProcessorEditor::PresetBrowser);
    editor->showMainMenu(7, 0);
    EXPECT_EQ(editor->currentModalState(), TKQAudioProcessorEditor::Closed);

    // This product has no advanced pane: asking to open it re-applies the preferred size and leaves it
    // closed; asking to close the closed pane does nothing.
    editor->setSize(500, 400);
    // The width of 500 set just before differs from the base width, so it shows whether the
    // preferred size was applied again.
    editor->handleHeaderButton(AdvancedControls, 0);
    EXPECT_EQ(editor->getWidth(), 500);
    editor->handleHeaderButton(AdvancedControls, 1);
    EXPECT_EQ(editor->getWidth(), TKQAudioProcessorEditor::baseWidth);
    EXPECT_FALSE(editor->isAdvancedPaneOpen());
}

TEST_F(EditorActions, ChoosingALanguageFromTheMenuSwitchesTheArtworkLanguage)
{
    const juce::PopupMenu menu = editor->buildLanguageMenu();
    // Walks the menu as built instead of a fixed list of languages, so a language added to the
    // menu is tested as well.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        // Hands the item's number straight to the result handler, so no menu has to be shown.
        TKQAudioProcessorEditor::handleMenuResult(item.itemID, editor.get(), {});
        const int language = editor->getLanguage();
        EXPECT_EQ(TKQLanguage::getNativeName(language), item.text);
        // Both backgrounds must follow the language, the advanced one too, although its pane is
        // not open.
        for (auto* layout : { &editor->parts().backgroundLayout, &editor->parts().advancedBackgroundLayout })
            EXPECT_EQ(layout->dataMover.data.language, language) << item.text;
    }
}

TEST_F(EditorActions, OptionClickOnThePresetNameReloadsTheRecordedPreset)
{
    ASSERT_TRUE(processor->presetController->loadPreset(1, TKQPresetController::undoableLoad, true));
    setPlain(1, 6.0f);
    editor->handleToolbarButtonAlt(7);
    EXPECT_EQ(plain(1), 3.0f);
    // Item 6 on a plain click steps to the previous preset, which would make parameter 1 a 4; it
    // stays 3.
    editor->handleToolbarButtonAlt(6); // other items do nothing
    EXPECT_EQ(plain(1), 3.0f);
}

TEST_F(EditorActions, ZoomButtonsStepThroughTheOfferedSizesAndModifierClicksJumpToOne)
{
    struct Step
    {
        const char* click;
        std::function<void()> action;
        int percent;
    };
    // The steps build on one another in one editor, so their order matters. Plain clicks move one
    // size along 80, 100, 120, 140, 200 and stop at the ends; Option goes to 100 from either
    // button, and Command goes to the end in that button's direction.
    const Step steps[] = {
        { "zoom in", [&] { editor->showMainMenu(17, 0); }, 120 },
        { "zoom in", [&] { editor->showMainMenu(17, 0); }, 140 },
        { "zoom in", [&] { editor->showMainMenu(17, 0); }, 200 },
        { "zoom in at the largest", [&] { editor->showMainMenu(17, 0); }, 200 },
        { "zoom out", [&] { editor->showMainMenu(18, 0); }, 140 },
        { "Option-click zoom out", [&] { editor->handleToolbarButtonAlt(18); }, 100 },
        { "zoom out", [&] { editor->showMainMenu(18, 0); }, 80 },
        { "zoom out at the smallest", [&] { editor->showMainMenu(18, 0); }, 80 },
        { "Command-click zoom in", [&] { editor->handleToolbarButtonCommand(17); }, 200 },
        { "Option-click zoom in", [&] { editor->handleToolbarButtonAlt(17); }, 100 },
        { "Command-click zoom out", [&] { editor->handleToolbarButtonCommand(18); }, 80 },
    };
    for (const Step& step : steps)
    {
        step.action();
        EXPECT_EQ(editor->getPreferences().uiScale.getValue(), step.percent) << step.click;
        EXPECT_EQ(juce::TKQLookAndFeel::getSharedInstance()->scalePercent.load(), step.percent) << step.click;
        // Integer division drops the fraction: at 120 percent 453 becomes 543.6, so 543 is
        // expected.
        EXPECT_EQ(editor->getWidth(), 453 * step.percent / 100) << step.click;
    }
}

// The X clipboard needs a display: run under tests/e2e/with-xvfb.sh.
class EditorActionsOnScreen : public EditorActions
{
protected:
    void SetUp() override
    {
        // The display check comes before the base set-up, so nothing is built when the test is
        // skipped.
        QVN_REQUIRE_DISPLAY(displayReady);
        EditorActions::SetUp();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // TearDown also runs after a skipped SetUp, when there is no editor. Otherwise the
        // dismissed menus are given time to end before the window under them is destroyed.
        if (editor != nullptr)
            waitUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        EditorActions::TearDown();
    }

    const bool displayReady = prepareBareXServerForJuceWindows();
};

TEST_F(EditorActionsOnScreen, CommandClickOnTheSettingsLinkCopiesItAndOpensNothing)
{
    setPlain(2, 1.0f);
    FakeBrowserLauncher launcher;
    // A known text first, so that a link left from an earlier copy cannot make the test pass.
    juce::SystemClipboard::copyTextToClipboard("before");
    editor->handleToolbarButtonCommand(16);
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), editor->getCurrentSettingsUrl());
    EXPECT_FALSE(launcher.output().exists());
}

TEST_F(EditorActionsOnScreen, MenuButtonsAndShowPluginOptionsOpenAMenuOverTheWindow)
{
    // The window is really put on the desktop here, since these menus open over it.
    editor->addToDesktop(0);
    editor->setVisible(true);
    const auto modalCount = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); };
    const std::pair<const char*, std::function<void()>> buttons[] = {
        { "Preferences", [&] { editor->showMainMenu(12, 1); } },
        { "Diagnostics", [&] { editor->showMainMenu(13, 1); } },
        { "Language", [&] { editor->showMainMenu(15, 1); } },
        { "MIDI Learn", [&] { editor->showMainMenu(19, 1); } },
        { "Show Plugin Options", [&] { editor->handleHeaderButton(OptionsMenu, 1); } },
    };
    for (const auto& [name, click] : buttons)
    {
        click();
        EXPECT_TRUE(editor->isPopupMenuOpen()) << name;
        EXPECT_TRUE(waitUntil([&] { return modalCount() == 1; })) << name;
        juce::PopupMenu::dismissAllActiveMenus();
        // Waits for both the editor's flag and the modal count, so the next row starts with no
        // menu left over and its count of 1 is its own.
        EXPECT_TRUE(waitUntil([&] { return !editor->isPopupMenuOpen() && modalCount() == 0; })) << name;
    }
}
