// The editor's forms and browser in a window on a display, driven by the X server's own pointer and key
// events as a user drives them (run under Xvfb by CTest; skipped without a display unless
// QVN_REQUIRE_DISPLAY is set): a form opened from a menu takes the keyboard, an open form keeps every
// mouse button from the controls under it, the arrow keys step through the browser after its scroll
// bar was dragged, the browser's keys work after a section's triangle was clicked, and a field's caret
// stays where the user left it while the keyboard is elsewhere. A preference file that cannot be kept is
// told in a notice.
#include "ui/editor/TKQAudioProcessorEditor.h"

#include "XUserInput.h"
#include "ui/editor/forms/TKQNoticeForm.h"
#include "ui/editor/forms/TKQPresetModalKinds.h"
#include "plugin/TKQPreferenceStore.h"
#include "base/HostileEntries.h"
#include "ui/render/BareXServer.h"
#include "base/MessageLoopPoll.h"
#include "base/SandboxedHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>

namespace
{
constexpr int leftButton = 1;
constexpr int middleButton = 2;
constexpr int rightButton = 3;

// What JUCE has handled of the pointer anywhere in the process: the releases of every button and where the
// last move went. Once it has seen an event, JUCE has handled every X event before it.
struct HandledPointerEvents : juce::MouseListener
{
    void mouseUp(const juce::MouseEvent&) override { ++releases; }
    void mouseMove(const juce::MouseEvent& event) override { lastMove = event.getScreenPosition(); }
    int releases = 0;
    juce::Point<int> lastMove;
};

// Forty user presets, the first the default: more rows than the browser shows at once; then a second
// section of three.
std::string userPresets()
{
    std::ostringstream text;
    text << R"({"TS3X": {"favorite": "u-00", "sections": [{"section": "User", "presets": [)";
    for (int i = 0; i < 40; ++i)
        text << (i > 0 ? "," : "") << R"({"name": "Preset )" << std::setw(2) << std::setfill('0') << i << R"(", "uuid": "u-)"
             << std::setw(2) << std::setfill('0') << i << R"(", "values": {"0": 1, "1": 4, "2": 3, "3": 1, "4": 2}})";
    text << R"(]}, {"section": "More", "presets": [)";
    for (int i = 0; i < 3; ++i)
        text << (i > 0 ? "," : "") << R"({"name": "More )" << i << R"(", "uuid": "m-)" << i
             << R"(", "values": {"0": 1, "1": 2, "2": 1, "3": 1, "4": 1}})";
    text << "]}]}}";
    return text.str();
}

juce::Component* findAccessibleItem(juce::Component& parent, const juce::String& title)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == title)
            return child;
        if (auto* found = findAccessibleItem(*child, title))
            return found;
    }
    return nullptr;
}

class EditorFormsWindow : public ::testing::Test
{
protected:
    // Before JUCE opens the display.
    static void SetUpTestSuite() { displayReady = prepareBareXServerForJuceWindows(); }

    void SetUp() override
    {
        QVN_REQUIRE_DISPLAY(displayReady);
        const auto folder = home.folder / "home" / "Music" / "Quorvane";
        std::filesystem::create_directories(folder);
        juce::File(juce::String((folder / "QvnUserPresets.json").string())).replaceWithText(userPresets());
        processor = std::make_unique<juce::TKQAudioProcessor>();
        editor = std::make_unique<TKQAudioProcessorEditor>(*processor);
        editor->addToDesktop(0);
        editor->setVisible(true);
        juce::Desktop::getInstance().addGlobalMouseListener(&handledPointer);
        // Without a window manager the window has the X focus only once it asked for it.
        ASSERT_TRUE(waitUntil([&] {
            editor->grabKeyboardFocus();
            return editor->getPeer() != nullptr && editor->getPeer()->isFocused();
        }));
    }

    void TearDown() override
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(&handledPointer);
        juce::PopupMenu::dismissAllActiveMenus();
        if (editor != nullptr)
            waitUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        editor.reset();
        processor.reset();
    }

    // A click of the button at a point of the screen, returning once JUCE has handled its release.
    bool click(juce::Point<int> screen, int button)
    {
        const int before = handledPointer.releases;
        return XUserInput::clickAt(screen, button) && waitUntil([&] { return handledPointer.releases > before; });
    }

    static bool aMenuIsOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

    // Points at the open menu's item and clicks it once the menu has highlighted it; false, with what
    // went wrong, when it could not. The press moves the X focus to the menu's window, as it does for a user.
    ::testing::AssertionResult choose(const juce::String& title)
    {
        juce::Component* item = nullptr;
        if (!waitUntil([&] {
                auto& desktop = juce::Desktop::getInstance();
                for (int i = 0; i < desktop.getNumComponents() && item == nullptr; ++i)
                    if (desktop.getComponent(i) != editor.get() && desktop.getComponent(i)->isShowing())
                        item = findAccessibleItem(*desktop.getComponent(i), title);
                return item != nullptr;
            }))
            return ::testing::AssertionFailure() << "no menu item " << title;
        const juce::uint32 shown = juce::Time::getMillisecondCounter();
        if (!XUserInput::moveTo(item->getScreenBounds().getCentre())
            || !waitUntil([&] { return item->getAccessibilityHandler()->hasFocus(false); }))
            return ::testing::AssertionFailure() << "the menu never highlighted " << title;
        // A menu takes no click in its first quarter second (a click that opened it ends there).
        waitUntil([&] { return juce::Time::getMillisecondCounter() > shown + 400; });
        if (!XUserInput::clickAt(item->getScreenBounds().getCentre(), leftButton)
            || !waitUntil([&] { return !aMenuIsOpen() && !editor->isPopupMenuOpen(); }))
            return ::testing::AssertionFailure() << "the menu stayed open";
        return ::testing::AssertionSuccess();
    }

    TKQPresetModal* form() const { return dynamic_cast<TKQPresetModal*>(editor->parts().modalViewer->content.get()); }

    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

    // Key strokes of lower-case letters and spaces, once JUCE has handled the X events before them: a
    // change of the focus still queued would send them to the window instead of the focused field.
    ::testing::AssertionResult type(const std::string& keys)
    {
        const juce::Point<int> nudged = handledPointer.lastMove == juce::Point<int>(1, 1) ? juce::Point<int>(2, 2) : juce::Point<int>(1, 1);
        if (!XUserInput::moveTo(nudged) || !waitUntil([&] { return handledPointer.lastMove == nudged; }))
            return ::testing::AssertionFailure() << "JUCE never saw the pointer move";
        for (const char key : keys)
            if (!XUserInput::tap(key == ' ' ? "space" : std::string(1, key).c_str()))
                return ::testing::AssertionFailure() << "no key stroke for " << key;
        return ::testing::AssertionSuccess();
    }

    TKQControl& control(size_t parameter) const { return *editor->getControls().at(parameter); }

    juce::Point<int> centreOf(const juce::Component& component) const { return component.getScreenBounds().getCentre(); }

    void openBrowser()
    {
        editor->setModalState(TKQAudioProcessorEditor::PresetBrowser, true, {});
        ASSERT_TRUE(waitUntil([&] {
            const auto& list = editor->parts().presetView->getPresetList();
            return list != nullptr && list->hasKeyboardFocus(true);
        })) << "the rebuilt list takes the focus";
    }

    // The row of the current preset, once it is shown.
    TKQPresetElement* currentRow() const
    {
        const auto& list = editor->parts().presetView->getPresetList();
        const unsigned int index = processor->presetController->currentPresetIndex;
        for (const auto& header : list->getHeaders())
            if (index >= header->getFirstIndex() && index < header->getFirstIndex() + header->getRowCount())
                return header->findShownRow(index - header->getFirstIndex());
        return nullptr;
    }

    static inline bool displayReady = false;
    juce::ScopedJuceInitialiser_GUI messageThread;
    SandboxedHome home { "qvn-editorformswindow" };
    HandledPointerEvents handledPointer;
    std::unique_ptr<juce::TKQAudioProcessor> processor;
    std::unique_ptr<TKQAudioProcessorEditor> editor;
};
} // namespace

// However a form is opened from a menu (the right-click menu, a browser row's menu, the browser's gear),
// it has the keyboard as soon as it shows: Tab walks its fields and Escape goes back where it came from.
TEST_F(EditorFormsWindow, AFormOpenedFromAMenuTakesTheKeyboard)
{
    struct Row
    {
        const char* what;
        bool fromBrowser;
        std::function<juce::Component*()> menuOpener; // null until it is there
        int button;
        const char* item;
    };
    const Row rows[] = {
        { "right-click menu, Create New Preset", false, [&] { return &control(2); }, rightButton, "Create New Preset" },
        { "a row's menu, Edit", true, [&] { return currentRow(); }, rightButton, "Edit" },
        { "the gear's menu, Update", true, [&] { return editor->parts().presetView->getButtons()[1].button.get(); }, leftButton,
          "Update" },
        { "a row's menu, Delete", true, [&] { return currentRow(); }, rightButton, "Delete" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        if (row.fromBrowser)
            openBrowser();
        const auto before = editor->currentModalState();
        juce::Component* menuOpener = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (menuOpener = row.menuOpener()) != nullptr; }));
        ASSERT_TRUE(click(centreOf(*menuOpener), row.button));
        ASSERT_TRUE(waitUntil([&] { return aMenuIsOpen(); }));
        ASSERT_TRUE(choose(row.item));
        ASSERT_EQ(editor->currentModalState(), TKQAudioProcessorEditor::PresetForm);
        TKQPresetModal& shown = *form();
        ASSERT_GE(shown.focusOrder.size(), 2u);
        // The user moves the pointer before typing: once JUCE has seen that move, it has seen every X event
        // before it, the window's focus coming back among them.
        const juce::Point<int> nudged = centreOf(shown).translated(1, 1);
        ASSERT_TRUE(XUserInput::moveTo(nudged));
        ASSERT_TRUE(waitUntil([&] { return handledPointer.lastMove == nudged; }));

        EXPECT_TRUE(waitUntil([&] { return focused() == shown.focusOrder[0].get(); })) << "the form's first field has the focus";
        ASSERT_TRUE(XUserInput::tap("Tab"));
        EXPECT_TRUE(waitUntil([&] { return focused() == shown.focusOrder[1].get(); })) << "Tab moves to the second field";
        ASSERT_TRUE(XUserInput::tap("Escape"));
        EXPECT_TRUE(waitUntil([&] { return editor->currentModalState() == before; })) << "Escape closes the form";
        editor->setModalState(TKQAudioProcessorEditor::Closed, false, {});
    }
}

// Clicks of any button on an open form, over a control or over the form's own text, reach nothing below:
// no menu opens, nothing is locked or changed, and the form keeps the keyboard.
TEST_F(EditorFormsWindow, AnOpenFormTakesEveryMouseButton)
{
    editor->setModalState(TKQAudioProcessorEditor::PresetForm, true, { true, { { 0, 2 }, { 3, "u-00" } } });
    TKQPresetModal& shown = *form();
    ASSERT_TRUE(waitUntil([&] { return shown.hasKeyboardFocus(true); }));
    const auto locks = processor->pluginState.getParameterLockStates();
    const float bitDepth = processor->parameters[1]->value.load();

    struct Row
    {
        const char* what;
        juce::Point<int> at;
        int button;
    };
    const juce::Point<int> overBitDepth = centreOf(control(1));
    const juce::Point<int> overTitle = centreOf(*shown.components.front());
    const Row rows[] = {
        { "right button over Bit Depth", overBitDepth, rightButton },
        { "middle button over Bit Depth", overBitDepth, middleButton },
        { "left button over Bit Depth", overBitDepth, leftButton },
        { "right button over the title", overTitle, rightButton },
        { "left button over the title", overTitle, leftButton },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(click(row.at, row.button));
        EXPECT_FALSE(aMenuIsOpen());
        EXPECT_FALSE(editor->isPopupMenuOpen());
        EXPECT_TRUE(shown.hasKeyboardFocus(true)) << "the form keeps the keyboard";
    }
    EXPECT_EQ(processor->pluginState.getParameterLockStates(), locks);
    EXPECT_EQ(processor->parameters[1]->value.load(), bitDepth);

    juce::Component* const before = focused();
    ASSERT_TRUE(XUserInput::tap("Tab"));
    EXPECT_TRUE(waitUntil([&] { return focused() != before && shown.hasKeyboardFocus(true); })) << "Tab walks the form";
    ASSERT_TRUE(XUserInput::tap("Escape"));
    EXPECT_TRUE(waitUntil([&] { return editor->currentModalState() == TKQAudioProcessorEditor::Closed; }))
        << "Escape closes the form";
}

// Dragging the browser's scroll bar leaves the arrow keys with the list: Down makes the next preset current.
TEST_F(EditorFormsWindow, TheArrowKeysStepThroughTheBrowserAfterAScrollBarDrag)
{
    openBrowser();
    TKQPresetView& view = *editor->parts().presetView;
    TKQScrollBar& bar = view.getViewport().getVerticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar.isShowing(); }));
    const unsigned int first = processor->presetController->currentPresetIndex;

    const TKQScrollBar::ThumbRecord thumb = bar.getPainter()->thumb.load();
    const juce::Point<int> grip = bar.localPointToGlobal(juce::Point<int>(bar.getWidth() / 2, thumb.thumbStart + thumb.thumbSize / 2));
    ASSERT_TRUE(XUserInput::moveTo(grip));
    const int before = handledPointer.releases;
    ASSERT_TRUE(XUserInput::press(leftButton));
    for (int step = 1; step <= 6; ++step)
        ASSERT_TRUE(XUserInput::moveTo(grip.translated(0, 10 * step)));
    ASSERT_TRUE(XUserInput::release(leftButton));
    ASSERT_TRUE(waitUntil([&] { return handledPointer.releases > before; }));
    ASSERT_GT(view.getViewport().getViewArea().getY(), 0) << "the drag scrolled the list";

    ASSERT_TRUE(XUserInput::tap("Down"));
    EXPECT_TRUE(waitUntil([&] { return processor->presetController->currentPresetIndex == first + 1; }))
        << "Down made the next preset current";
}

// A click on a section's triangle opens or closes the section and leaves the keyboard with the browser, as
// a click on its header row does: Down then makes the next preset current (one step, into a closed section
// too, which opens) and n asks for the Save form.
TEST_F(EditorFormsWindow, TheBrowsersKeysWorkAfterATriangleClick)
{
    struct Row
    {
        const char* what;
        const char* current;
        size_t section;
        bool opensIt;
        const char* next;
    };
    const Row rows[] = {
        { "closing the section of the current preset", "u-00", 0, false, "u-01" },
        { "opening a section above the current preset", "m-0", 0, true, "m-1" },
        { "closing the section of the current preset below another", "m-0", 1, false, "m-1" },
    };
    TKQPresetController& controller = *processor->presetController;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        controller.loadPreset(controller.findPresetIndex(row.current).value(), TKQPresetController::undoableLoad, true);
        // Opening the browser opens the current preset's section; the others stay closed.
        for (auto& section : controller.sections)
            section.expanded = false;
        openBrowser();
        TKQPresetView& view = *editor->parts().presetView;
        const auto& header = view.getPresetList()->getHeaders().at(row.section);
        ASSERT_EQ(header->isOpen(), !row.opensIt);
        ASSERT_TRUE(click(centreOf(header->getToggleButton()), leftButton));
        ASSERT_TRUE(waitUntil([&] { return view.getPresetList()->getHeaders().at(row.section)->isOpen() == row.opensIt; }))
            << "the triangle toggled the section";
        EXPECT_TRUE(view.hasKeyboardFocus(true)) << "the browser kept the keyboard";

        ASSERT_TRUE(XUserInput::tap("Down"));
        const unsigned int next = controller.findPresetIndex(row.next).value();
        EXPECT_TRUE(waitUntil([&] { return controller.currentPresetIndex == next; })) << "Down made the next preset current";
        EXPECT_EQ(controller.currentPresetIndex, next) << "and no further";
        ASSERT_TRUE(XUserInput::tap("n"));
        EXPECT_TRUE(waitUntil([&] { return editor->currentModalState() == TKQAudioProcessorEditor::PresetForm; }))
            << "n asked for the Save form";
        editor->setModalState(TKQAudioProcessorEditor::Closed, false, {});
        ASSERT_TRUE(waitUntil([&] { return editor->currentModalState() == TKQAudioProcessorEditor::Closed; }));
    }
}

// Typed and pasted text lands where the caret was, however the keyboard went away and came back: another
// program had it, or the press on an item of the field's own menu took it; a click still puts the caret where it
// clicks. The Save form saves what the user sees.
TEST_F(EditorFormsWindow, TextLandsWhereTheCaretWasWhenTheKeyboardComesBack)
{
    editor->setModalState(TKQAudioProcessorEditor::PresetForm, true, { true, { { 0, 0 } } });
    auto& save = dynamic_cast<TKQPresetSaveModal&>(*form());
    TKQTextEditor& name = *save.nameField->editor;
    TKQTextEditor& notes = *save.notesField->editor;
    ASSERT_TRUE(waitUntil([&] { return name.hasKeyboardFocus(false); })) << "the name field has the keyboard";
    ASSERT_TRUE(type("hello"));
    ASSERT_TRUE(waitUntil([&] { return name.text == "hello"; })) << name.text;

    // The user switches to another program and back.
    ASSERT_TRUE(XUserInput::focusNoWindow());
    ASSERT_TRUE(waitUntil([&] { return !editor->getPeer()->isFocused() && !name.hasKeyboardFocus(false); }))
        << "the window lost the keyboard";
    ASSERT_TRUE(XUserInput::focusWindow(editor->getPeer()->getNativeHandle()));
    ASSERT_TRUE(waitUntil([&] { return name.hasKeyboardFocus(false); })) << "the field has the keyboard again";
    ASSERT_TRUE(type(" world"));
    EXPECT_TRUE(waitUntil([&] { return name.text == "hello world"; })) << name.text;

    const juce::Rectangle<int> field = name.getScreenBounds();
    ASSERT_TRUE(click({ field.getX() + 4, field.getCentreY() }, leftButton));
    EXPECT_EQ(name.caretPosition, 0) << "a click before the text puts the caret at its start";
    ASSERT_TRUE(type("my "));
    EXPECT_TRUE(waitUntil([&] { return name.text == "my hello world"; })) << name.text;

    ASSERT_TRUE(XUserInput::tap("Tab"));
    ASSERT_TRUE(waitUntil([&] { return notes.hasKeyboardFocus(false); })) << "Tab moves to the notes";
    ASSERT_TRUE(type("abc"));
    ASSERT_TRUE(waitUntil([&] { return notes.text == "abc"; })) << notes.text;
    juce::SystemClipboard::copyTextToClipboard("XYZ");
    ASSERT_TRUE(click(centreOf(notes), rightButton));
    ASSERT_TRUE(waitUntil([&] { return aMenuIsOpen(); }));
    ASSERT_TRUE(choose("Paste"));
    EXPECT_TRUE(waitUntil([&] { return notes.text == "abcXYZ"; })) << notes.text;

    // The window gets the keyboard back from the menu's, as a window manager gives it.
    ASSERT_TRUE(XUserInput::focusWindow(editor->getPeer()->getNativeHandle()));
    ASSERT_TRUE(waitUntil([&] { return notes.hasKeyboardFocus(false); })) << "the notes have the keyboard again";
    ASSERT_TRUE(type("def"));
    EXPECT_TRUE(waitUntil([&] { return notes.text == "abcXYZdef"; })) << notes.text;
    ASSERT_TRUE(XUserInput::tap("Return"));
    ASSERT_TRUE(waitUntil([&] { return editor->currentModalState() != TKQAudioProcessorEditor::PresetForm; }))
        << "Return saves";
    const auto& presets = processor->presetController->presets;
    const auto saved = std::find_if(presets.begin(), presets.end(), [](const auto& p) { return p.name == "my hello world"; });
    ASSERT_NE(saved, presets.end()) << "a preset named as typed";
    EXPECT_EQ(saved->note, "abcXYZdef");
}

namespace
{
// The configuration folder is a plain file: no preference can be kept.
class EditorStoreNoticeWindow : public EditorFormsWindow
{
protected:
    void SetUp() override
    {
        HostileEntries::writeFile(home.folder / "config", "not a folder");
        EditorFormsWindow::SetUp();
    }
};
} // namespace

// A preference file that cannot keep what the window sets (a host shows no stderr): the window tells it
// in a notice naming the file and the reason, OK closes it, and it is told once in the run.
TEST_F(EditorStoreNoticeWindow, APreferenceFileThatCannotBeKeptIsToldOnceInTheWindow)
{
    ASSERT_TRUE(waitUntil([&] { return editor->currentModalState() == TKQAudioProcessorEditor::Notice; }));
    auto* notice = dynamic_cast<TKQNoticeForm*>(editor->parts().modalViewer->content.get());
    ASSERT_NE(notice, nullptr);
    const std::string message = notice->message->paragraph->text();
    EXPECT_NE(message.find((home.folder / "config" / "Quorvane").string()), std::string::npos) << message;
    EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;

    ASSERT_TRUE(click(centreOf(*notice->okButton), leftButton));
    ASSERT_TRUE(waitUntil([&] { return editor->currentModalState() == TKQAudioProcessorEditor::Closed; }));
    EXPECT_EQ(TKQPreferenceStore::shared().takeProblemToTell(), std::nullopt) << "told once in the run";
}
