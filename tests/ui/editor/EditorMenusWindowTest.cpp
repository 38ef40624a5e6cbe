// The window's menus on a display (run under Xvfb by CTest; skipped without a display unless
// QVN_REQUIRE_DISPLAY is set): a right-click menu opens over the window and its close clears the menu
// state, the preset browser's keys work again after its gear menu, and the settings and the diagnostics
// report go through the clipboard.
#include "ui/editor/TKQAudioProcessorEditor.h"

#include "ui/render/BareXServer.h"
#include "base/MessageLoopPoll.h"
#include "product/ProductDefinition.h"
#include "product/ProductParamDefinitions.h"
#include "ui/editor/menus/TKQMenuIds.h"
#include "ui/editor/menus/TKQSettingsUrl.h"
#include "ui/editor/toolbars/TKQToolbarActions.h"

#include "base/SandboxedHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
class EditorMenusWindow : public ::testing::Test
{
protected:
    // Before JUCE opens the display.
    static void SetUpTestSuite() { displayReady = prepareBareXServerForJuceWindows(); }

    void SetUp() override
    {
        QVN_REQUIRE_DISPLAY(displayReady);
        processor = std::make_unique<juce::TKQAudioProcessor>();
        editor = std::make_unique<TKQAudioProcessorEditor>(*processor);
        editor->addToDesktop(0);
        editor->setVisible(true);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (editor != nullptr)
            waitUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        editor.reset();
        processor.reset();
    }

    void choose(TKQMenuCommand command) { TKQAudioProcessorEditor::handleMenuResult(menuItemId(command), editor.get(), {}); }

    void set(size_t index, float plain) { processor->parameters[index]->setValueNotifyingHost(plain / paramDefinitions[index].maxValue); }

    float plain(size_t index) const { return processor->parameters[index]->value.load(); }

    static inline bool displayReady = false;
    juce::ScopedJuceInitialiser_GUI messageThread;
    SandboxedHome home { "qvn-editormenuswindow" };
    std::unique_ptr<juce::TKQAudioProcessor> processor;
    std::unique_ptr<TKQAudioProcessorEditor> editor;
};
} // namespace

TEST_F(EditorMenusWindow, ARightClickMenuOpensOverTheWindowAndItsCloseClearsTheMenuState)
{
    TKQControl* dither = nullptr;
    for (const auto& control : editor->getControls())
        if (control->getParameterIndex() == 2)
            dither = control.get();
    ASSERT_NE(dither, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dither->isShowing(); }));

    editor->showContextMenu({ 100, 90 }, dither);
    EXPECT_TRUE(editor->isPopupMenuOpen()) << "the window refuses clicks while its menu is open";
    ASSERT_TRUE(waitUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(waitUntil([&] { return !editor->isPopupMenuOpen(); })) << "a dismissal reaches the dispatcher";

    editor->showMenuAsync({ 10, 10 }, editor->buildMidiLearnMenu());
    ASSERT_TRUE(waitUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    editor->showContextMenu({ 300, 100 }, nullptr);
    EXPECT_TRUE(waitUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; })) << "one menu at a time";
}

// A banner button's menu opens beside the button, from its left edge: below it with room there (a window
// at the top of the screen), else above it; never over the button and the pointer on it.
TEST_F(EditorMenusWindow, BannerMenusOpenBesideTheirButtonNeverOverIt)
{
    const juce::Rectangle<int> screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    struct Row
    {
        unsigned int item;
        bool windowAtTop;
    };
    const Row rows[] = { { 12, true }, { 12, false }, { 13, true }, { 15, false }, { 19, true } };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.item) + (row.windowAtTop ? " in a window at the top" : " in a window at the bottom"));
        editor->setTopLeftPosition(screen.getX(), row.windowAtTop ? screen.getY() : screen.getBottom() - editor->getHeight());
        const juce::Rectangle<int> button =
            editor->parts().contentRoot.localAreaToGlobal(TKQToolbarActions::menuAreaOf(toolbarItemSpec(row.item)));
        editor->showMainMenu(row.item, 1);
        juce::Component* menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (desktop.getComponent(i) != editor.get() && desktop.getComponent(i)->isShowing())
                    menu = desktop.getComponent(i);
            return menu != nullptr;
        }));
        const juce::Rectangle<int> shown = menu->getScreenBounds();
        EXPECT_FALSE(shown.intersects(button)) << shown.toString() << " over " << button.toString();
        EXPECT_EQ(shown.getX(), button.getX());
        if (row.windowAtTop)
            EXPECT_EQ(shown.getY(), button.getBottom());
        else
            EXPECT_EQ(shown.getBottom(), button.getY());
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE(waitUntil([&] { return !editor->isPopupMenuOpen(); }));
        ASSERT_TRUE(waitUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    }
}

TEST_F(EditorMenusWindow, CopiedSettingsAreTheProductPageLinkAndPastingThemBackIsOneUndoStep)
{
    set(1, 2.0f);
    set(4, 3.0f);
    choose(TKQMenuCommand::copySettingsUrl);
    const juce::String copied = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE(copied.startsWith(juce::String(productPageURL) + "/3.15.0")) << copied;
    EXPECT_EQ(copied, TKQSettingsUrl::currentSettingsUrl(*processor));

    set(1, 5.0f);
    set(4, 0.0f);
    const uint32_t steps = processor->undoManager.index;
    choose(TKQMenuCommand::pasteSettings);
    EXPECT_EQ(plain(1), 2.0f);
    EXPECT_EQ(plain(4), 3.0f);
    EXPECT_EQ(processor->undoManager.index, steps + 1);
    ASSERT_TRUE(processor->undoManager.undo());
    EXPECT_EQ(plain(1), 5.0f);
    EXPECT_EQ(plain(4), 0.0f);
}

TEST_F(EditorMenusWindow, TheDiagnosticsReportGoesToTheClipboard)
{
    juce::SystemClipboard::copyTextToClipboard("before");
    editor->copyDiagnosticsToClipboard();
    const juce::String report = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE(report.contains(juce::String(productName))) << report;
    EXPECT_TRUE(report.contains("3.15.0")) << report;
    EXPECT_GT(report.length(), 200);
}

// The host closes the window while its menu is open: the menu goes with it, not on a later message.
TEST_F(EditorMenusWindow, ClosingTheWindowWithItsMenuOpenClosesTheMenuAtOnce)
{
    ASSERT_TRUE(waitUntil([&] { return editor->isShowing(); }));
    editor->showContextMenu({ 300, 100 }, nullptr);
    ASSERT_TRUE(waitUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }));

    editor.reset();
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        EXPECT_FALSE(desktop.getComponent(i)->isVisible()) << "a menu window is still on screen";
    // The messages the dismissal posted (the menu's result among them) run with the window gone.
    EXPECT_TRUE(waitUntil([&] { return desktop.getNumComponents() == 0; }));
}

// Pressing the gear gives the keyboard focus to the window, as every button that takes none does; once its
// menu is closed with Escape, the browser's keys work again: n asks for the Save form, no row clicked.
TEST_F(EditorMenusWindow, TheBrowsersKeysWorkAgainAfterTheGearMenuIsClosedWithEscape)
{
    // A user preset for the gear's menu to be about; opening the browser reads the file.
    const auto presets = home.folder / "home" / "Music" / "Quorvane";
    std::filesystem::create_directories(presets);
    juce::File(juce::String((presets / "QvnUserPresets.json").string()))
        .replaceWithText(R"({"TS3X": {"favorite": "u-1", "sections": [{"section": "User", "presets": [
            {"name": "Mine", "uuid": "u-1", "values": {"0": 1, "1": 4, "2": 3, "3": 1, "4": 2}}]}]}})");
    // Without a window manager the window has the X focus only once it asked for it.
    ASSERT_TRUE(waitUntil([&] {
        editor->grabKeyboardFocus();
        return editor->getPeer()->isFocused();
    }));
    editor->setModalState(TKQAudioProcessorEditor::PresetBrowser, true, {});
    TKQPresetView& view = *editor->parts().presetView;
    ASSERT_TRUE(waitUntil([&] { return view.getPresetList() != nullptr && view.getPresetList()->hasKeyboardFocus(true); }))
        << "the rebuilt list takes the focus";

    juce::ComponentPeer& peer = *editor->getPeer();
    TKQTextButton& gear = *view.getButtons()[1].button;
    const auto at = editor->getLocalPoint(&gear, gear.getLocalBounds().getCentre()).toFloat();
    const auto mouse = [&](juce::ModifierKeys buttons) {
        peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, buttons, juce::MouseInputSource::defaultPressure,
                              juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };
    mouse(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    mouse(juce::ModifierKeys());
    ASSERT_TRUE(waitUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }))
        << "the gear opens the preset menu";

    // X hands the keys to the window; JUCE passes them on to the open menu.
    peer.handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(waitUntil([&] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0 && !editor->isPopupMenuOpen(); }));
    EXPECT_TRUE(view.getPresetList()->hasKeyboardFocus(true));
    EXPECT_TRUE(peer.handleKeyPress(juce::KeyPress('n', 0, 'n')));
    EXPECT_EQ(editor->currentModalState(), TKQAudioProcessorEditor::PresetForm) << "n opened the Save form";
}
