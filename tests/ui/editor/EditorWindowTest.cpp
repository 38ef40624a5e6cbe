/*
 * Checks the plug-in window on the message thread alone: a test sets up state, opens the window,
 * makes a change by a direct call and reads the result from the parts it should reach. The fixture
 * owns the processor and the editor; state that has to be there when the window opens is written
 * to the processor, the preferences or the preset library first. No message loop runs, so timer
 * ticks and pending updates are called by hand, and what a render thread would take up is read
 * from the painters' pending data, the sketch host's atomics and the background layouts' data.
 */
#include "ui/editor/TKQAudioProcessorEditor.h"

#include "product/ProductDSPDefinition.h"
#include "ui/controls/parameter/TKQControlPainter.h"
#include "ui/editor/forms/TKQPresetModal.h"
#include "ui/editor/menus/TKQMenuIds.h"
#include "ui/editor/preferences/TKQUserPrefs.h"
#include "ui/presets/BrowserPlace.h"
#include "ui/sk/PixelCheck.h"

#include "base/SandboxedHome.h"
#include "plugin/UserLibraryText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Two user presets with one name: only their uuids tell them apart.
constexpr const char* twinPresets = R"({"TS3X": {"sections": [
    {"section": "User", "presets": [
        {"name": "Twin", "uuid": "t-1", "values": {"0": 1, "1": 0, "2": 0, "3": 0, "4": 1}},
        {"name": "Twin", "uuid": "t-2", "values": {"0": 1, "1": 3, "2": 1, "3": 1, "4": 2}}]}]}})";

// A processor and its window in a home and preference folder of their own, on a test thread that is also
// the message thread. There is no display: the window is never put on screen, so its OpenGL context
// waits and the render thread never starts.
class EditorWindow : public ::testing::Test
{
protected:
    // The folder under the sandbox that stands for the user's home; writeUserPresets puts the
    // preset library below it, so it has to exist before a test body runs.
    void SetUp() override
    {
        std::filesystem::create_directories(home.folder / "home");
    }

    void TearDown() override
    {
        // The editor goes first: it holds a reference to the processor, and its destructor still
        // writes to it (it disarms MIDI learn and detaches the notice rings).
        editor.reset();
        processor.reset();
    }

    // Writes the preset library as the user would have it on disk. Call it before the window
    // opens; a test that makes its own processor writes the file first and then calls
    // reloadPresets.
    void writeUserPresets(const std::string& text) const
    {
        const auto presets = home.folder / "home" / "Music" / "Quorvane";
        std::filesystem::create_directories(presets);
        // The stream is a temporary, closed at the end of this statement, so the text is
        // completely on disk before anything reads it.
        std::ofstream(presets / "QvnUserPresets.json") << text;
    }

    // Opens a window on the fixture's processor, making one only if the test has not. A test can
    // therefore prepare the processor first, or close the editor and open a second one on the same
    // state.
    void open()
    {
        if (processor == nullptr)
            processor = std::make_unique<juce::TKQAudioProcessor>();
        // The new editor is built before the assignment destroys an old one, so a test that
        // reopens the window resets the editor first; otherwise two windows would share the
        // processor for a moment.
        editor = std::make_unique<TKQAudioProcessorEditor>(*processor);
    }

    // As the host sets plain values, then as the timer shows them.
    void setPlain(size_t index, float plain)
    {
        auto* parameter = processor->parameters[index];
        // Read before setValue overwrites it: the editor is told both values, as it would be for a
        // real change.
        const float previous = parameter->getValue();
        // Parameters take a value from 0 to 1, so the plain value is divided by the parameter's
        // maximum: plain 1 of a parameter whose maximum is 4 is set as 0.25.
        parameter->setValue(plain / paramSpecs[index].maxValue);
        // Handed straight to the editor, so the effects can be checked without a timer tick.
        // AHostChangeIsShownAtTheNextTickOnceWithThePreviousValueShown covers the way through the
        // timer.
        editor->parameterValueChanged(static_cast<uint32_t>(index), parameter->getValue(), previous);
    }

    // The indices of the dimmed controls as a set, so one comparison checks both that the expected
    // ones are dimmed and that no other is.
    std::set<int> dimmedControls() const
    {
        std::set<int> dimmed;
        for (int i = 0; i < 5; ++i)
            if (editor->getControls().at(static_cast<size_t>(i))->isDimmed())
                dimmed.insert(i);
        return dimmed;
    }

    std::set<int> obscuredControls() const
    {
        // Read from the painter's pending data, the values set on the message thread for the next
        // paint; no frame is needed for them to be current.
        std::set<int> obscured;
        for (int i = 0; i < 5; ++i)
            if (editor->getControls().at(static_cast<size_t>(i))->getPainter()->pending().obscured)
                obscured.insert(i);
        return obscured;
    }

    // Members are destroyed in reverse order, so JUCE has to be the first: it is running before
    // any component is made and shuts down after the last one has gone. The home likewise exists
    // before the processor and outlives it.
    juce::ScopedJuceInitialiser_GUI messageThread;
    SandboxedHome home { "qvn-editorwindow" };
    std::unique_ptr<juce::TKQAudioProcessor> processor;
    std::unique_ptr<TKQAudioProcessorEditor> editor;
};

// The user's locale for the life of the object: LANG as given, LC_ALL and LC_MESSAGES unset; the earlier
// values come back when it ends.
class ScopedLocale
{
public:
    explicit ScopedLocale(const char* lang)
    {
        // LC_ALL and LC_MESSAGES take precedence over LANG for messages, so they have to be out of
        // the way or the given language would have no effect on a machine that sets them.
        for (const char* name : names)
        {
            const char* value = std::getenv(name);
            // Copied into a string at once, since the pointer from getenv need not survive the
            // unsetenv that follows. An empty optional marks a variable that was not set, which
            // differs from one set to an empty text.
            saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        setenv("LANG", lang, 1);
    }

    // Puts each variable back as it was found: one that had a value, even an empty one, is set
    // again, and one that did not exist is removed rather than left empty.
    ~ScopedLocale()
    {
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
    }

    // A copy would restore the variables a second time, possibly after something else had changed
    // them.
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    // String literals last for the whole program, so the saved list can keep bare pointers to
    // these names.
    static constexpr const char* names[] = { "LC_ALL", "LC_MESSAGES", "LANG" };
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

// Records what reached it, standing in for an earlier consumer of the processor's rings.
struct NoticeRecorder : juce::TKQEditorNotices
{
    // Every kind of notice adds to the one counter, so a count of zero means that nothing at all
    // came through.
    void transportChanged(bool) override { ++calls; }
    void hostPositionChanged(double, double) override { ++calls; }
    void processorReset() override { ++calls; }
    void hostTempoChanged(double) override { ++calls; }
    int calls = 0;
};
} // namespace

// Checks a fresh window at 100 %: where each control sits, what is hidden, and the starting state
// of the history, the tempo and the notices.
TEST_F(EditorWindow, ConstructionPlacesEveryControlAndOpensClosed)
{
    open();
    ASSERT_EQ(editor->getControls().size(), 5u);
    struct Placement
    {
        juce::Component* container;
        juce::Rectangle<int> bounds;
    };
    // Indexed by parameter, not by place on screen: the rows are 65 high, and noise shaping
    // (parameter 4, top at 130) lies above auto blanking (parameter 3, top at 195).
    const Placement expected[] {
        { &editor->parts().sidebar, { 5, 155, 52, 52 } },   // power
        { &editor->parts().mainPane, { 0, 0, 211, 65 } },   // bit depth
        { &editor->parts().mainPane, { 0, 65, 211, 65 } },  // dither amount
        { &editor->parts().mainPane, { 0, 195, 211, 65 } }, // auto blanking
        { &editor->parts().mainPane, { 0, 130, 211, 65 } }, // noise shaping
    };
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const auto& control = editor->getControls()[i];
        EXPECT_EQ(control->getParameterIndex(), i);
        EXPECT_EQ(control->getParentComponent(), expected[i].container);
        EXPECT_EQ(control->getBounds(), expected[i].bounds);
        EXPECT_TRUE(control->isVisible());
    }

    // The content root is the window's only child: no JUCE splash screen over the bottom-right corner,
    // where it would take the clicks meant for the zoom buttons.
    EXPECT_EQ(editor->getChildren(), juce::Array<juce::Component*> { &editor->parts().contentRoot });
    EXPECT_EQ(editor->getWidth(), 453);
    EXPECT_EQ(editor->getHeight(), 312);
    EXPECT_EQ(editor->parts().contentRoot.getBounds(), juce::Rectangle<int>(0, 0, 453, 312));
    // The render thread only paints the background layouts: their bounds are set here, before any frame.
    EXPECT_EQ(editor->parts().backgroundLayout.getBounds(), juce::Rectangle<int>(0, 0, 453, 312));
    EXPECT_EQ(editor->parts().advancedBackgroundLayout.getBounds(), juce::Rectangle<int>(0, 0, 453, 312));
    EXPECT_FALSE(editor->parts().presetView->isVisible());
    EXPECT_FALSE(editor->parts().modalViewer->isVisible());
    EXPECT_FALSE(editor->parts().advancedPane.isVisible());
    EXPECT_EQ(editor->currentModalState(), TKQAudioProcessorEditor::Closed);
    EXPECT_EQ(editor->modalHistoryDepth(), 0u);

    // This product has no advanced pane: it ends closed, and the state says so under both names.
    EXPECT_FALSE(editor->isAdvancedPaneOpen());
    EXPECT_FALSE(processor->pluginState.getBoolAttribute("AdvancedPaneOpen"));
    const auto state = processor->pluginState.copyElement();
    EXPECT_EQ(state->getStringAttribute("AdvancedPaneOpen"), "0");
    EXPECT_EQ(state->getStringAttribute("AdvancedPaneIsOpen"), "0");

    // The tempo shown as long as no notice has brought another one from the host.
    EXPECT_EQ(editor->getHostTempo(), 120.0);
    EXPECT_EQ(editor->getSketchHost().controlsByIndex.size(), 5u);
    EXPECT_TRUE(processor->timerRing.isAttached());
}

// Notices left in the rings from before the window existed are discarded when it opens, not
// replayed into it. A tempo of 90 goes into one ring and a reset into the other; the window must
// still show 120 and the recorder must receive nothing.
TEST_F(EditorWindow, NoticesQueuedBeforeTheWindowAreNotShown)
{
    processor = std::make_unique<juce::TKQAudioProcessor>();
    NoticeRecorder earlier;
    processor->timerRing.drain(&earlier);
    processor->renderRing.drain(&earlier);
    // Asserted because a refused push would leave the ring empty, and the rest of the test would
    // then pass without testing anything.
    ASSERT_TRUE(processor->timerRing.push([](juce::TKQEditorNotices* n) { n->hostTempoChanged(90.0); }));
    ASSERT_TRUE(processor->renderRing.push([](juce::TKQEditorNotices* n) { n->processorReset(); }));

    open();
    // Drains the render ring by hand, as there is no render thread: had opening the window left
    // the queued reset in it, the recorder would now count one call.
    processor->renderRing.drain(&earlier);
    EXPECT_EQ(earlier.calls, 0);
    EXPECT_EQ(editor->getHostTempo(), 120.0);
}

// The processor outlives its window, so closing has to undo what the window armed there: otherwise
// the next controller could still be mapped to parameter 2 with no window open to show it.
TEST_F(EditorWindow, TeardownDisarmsMidiLearnAndDetachesTheNotices)
{
    open();
    editor->toggleMidiLearnOverlay();
    // The target and the sketch's flag are set directly, so teardown has something to clear in the
    // processor besides the overlay's own switch.
    processor->midiLearnTarget.store(2);
    editor->getSketchHost().midiLearnActive.store(true);
    ASSERT_TRUE(processor->midiLearnActive.load());
    ASSERT_TRUE(editor->getControls()[2]->midiLearnActive);

    editor.reset();
    EXPECT_FALSE(processor->midiLearnActive.load());
    EXPECT_EQ(processor->midiLearnTarget.load(), -1);
    EXPECT_FALSE(processor->timerRing.isAttached());
    EXPECT_FALSE(processor->renderRing.isAttached());
}

// Arm learning, focus a control, move a controller: the audio thread maps it to that control's parameter.
TEST_F(EditorWindow, MidiLearnMapsTheNextControllerToTheFocusedControl)
{
    processor = std::make_unique<juce::TKQAudioProcessor>();
    processor->setRateAndBufferSizeDetails(48000.0, 64);
    processor->prepareToPlay(48000.0, 64);
    open();
    // Runs one silent stereo block of 64 samples with the given messages at its first sample, on
    // this thread. The block size matches the one given to prepareToPlay.
    const auto block = [this](std::initializer_list<juce::MidiMessage> messages) {
        juce::AudioBuffer<float> buffer(2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& message : messages)
            midi.addEvent(message, 0);
        processor->processBlock(buffer, midi);
    };

    editor->toggleMidiLearnOverlay();
    // The focus change alone sets the target in the processor; the mapping is made later, when a
    // block carrying a controller message is processed.
    editor->globalFocusChanged(editor->getControls()[2].get());
    EXPECT_EQ(processor->focusedControlIndex.load(), 2);
    EXPECT_EQ(processor->midiLearnTarget.load(), 2);
    // Channel 1, controller 7, value 100. The map's key holds only the kind of message and the
    // number 7; neither the channel nor the value is part of it.
    block({ juce::MidiMessage::controllerEvent(1, 7, 100) });
    EXPECT_EQ(processor->midiMap, (juce::TKQMidiMap { { { juce::controllerMessage, 7 }, 2u } }));

    // With the focus on nothing of the window there is nothing to learn to.
    editor->globalFocusChanged(nullptr);
    EXPECT_EQ(processor->midiLearnTarget.load(), -1);
    // Controller 8 arrives while learning is still armed but has no target: the map keeps its one
    // entry for controller 7.
    block({ juce::MidiMessage::controllerEvent(1, 8, 100) });
    EXPECT_EQ(processor->midiMap.size(), 1u);
}

// One preference, with 1 for entry by double click, decides whether a plain click takes the
// keyboard focus. It has to reach the window, the controls and the sketch together, or they would
// answer a click differently.
TEST_F(EditorWindow, TheKeyEntryPreferenceReachesTheWindowEveryControlAndTheSketch)
{
    open();
    for (const int32_t value : { 1, 0 })
    {
        SCOPED_TRACE(value);
        // Cleared in each round, so that the flag found set below comes from this round's call and
        // not from an earlier one.
        editor->getSketchHost().doubleClickKeyEntry.changed.store(false);
        editor->setKeyEntryPreference(value);
        // The two are opposites: with double-click entry on (1) a click leaves the focus where it
        // is, with 0 it takes it.
        const bool clickFocuses = value != 1;
        EXPECT_EQ(static_cast<int32_t>(TKQUserPrefs().doubleClickKeyEntry.getValue()), value);
        EXPECT_EQ(editor->getWantsKeyboardFocus(), clickFocuses);
        for (auto& control : editor->getControls())
            EXPECT_EQ(control->getMouseClickGrabsKeyboardFocus(), clickFocuses);
        EXPECT_EQ(editor->getSketchHost().doubleClickKeyEntry.value.load(), !clickFocuses);
        EXPECT_TRUE(editor->getSketchHost().doubleClickKeyEntry.changed.load());
        EXPECT_EQ(editor->getSketchHost().getMouseClickGrabsKeyboardFocus(), clickFocuses);
    }
}

TEST_F(EditorWindow, AnOpenMenuTakesTheWindowsClicksAndARepeatedHostScaleChangesNothing)
{
    open();
    EXPECT_TRUE(editor->hitTest(100, 30)) << "the bit depth control";
    editor->setPopupMenuOpen(true);
    // The same point as before, over a visible control: while a menu is open the window denies
    // being hit there, and closing the menu restores the answer.
    EXPECT_FALSE(editor->hitTest(100, 30));
    editor->setPopupMenuOpen(false);
    EXPECT_TRUE(editor->hitTest(100, 30));

    editor->setScaleFactor(1.5f);
    EXPECT_EQ(editor->getHostScaleFactor(), 1.5f);
    EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(1.5f));
    // The same factor again is not passed on (JUCE would apply its transform anew).
    editor->setTransform({});
    // The transform was just set back to identity, so a factor applied again would show up as a
    // scale of 1.5.
    editor->setScaleFactor(1.5f);
    EXPECT_TRUE(editor->getTransform().isIdentity());
}

// The processor lives on between the two windows. What was changed in its state and in the stored
// preferences while the first was open must be what the second one starts from.
TEST_F(EditorWindow, ASecondWindowSharesTheDrawingAndRereadsTheState)
{
    open();
    ASSERT_NE(processor->drawingData, nullptr);
    // Copied by value, so the comparison after the reopening is with the contents as the first
    // window left them.
    const auto drawing = *processor->drawingData;
    processor->pluginState.setParameterLockStates({ false, false, true, false, false });
    // Controller 7 is mapped to parameter 1 and note 60 to parameter 4: one entry of each kind, so
    // both have to survive the way through the state.
    const juce::TKQMidiMap map { { { juce::controllerMessage, 7 }, 1u }, { { juce::noteMessage, 60 }, 4u } };
    processor->pluginState.setMidiMap(map);
    TKQUserPrefs().granularity.set(TKQUserPrefs::Granularity::coarse);
    editor.reset();

    open();
    EXPECT_EQ(*processor->drawingData, drawing);
    EXPECT_TRUE(editor->getControls()[2]->isLocked());
    EXPECT_FALSE(editor->getControls()[1]->isLocked());
    EXPECT_EQ(editor->getMidiMap(), map);
    EXPECT_EQ(editor->getPreferences().granularity.getValue(), TKQUserPrefs::Granularity::coarse);
    for (auto& control : editor->getControls())
        EXPECT_TRUE(control->coarseGranularity.load());
}

TEST_F(EditorWindow, AStateThatOnlyHasTheOlderPaneAttributeStillOpensClosed)
{
    processor = std::make_unique<juce::TKQAudioProcessor>();
    processor->pluginState.setAttribute("AdvancedPaneIsOpen", "1");
    // Makes sure that the older attribute is the only one there. With the newer name present as
    // well, the test would not show what a state with just the older one leads to.
    ASSERT_EQ(processor->pluginState.copyElement()->hasAttribute("AdvancedPaneOpen"), false);

    open();
    EXPECT_FALSE(editor->isAdvancedPaneOpen());
    EXPECT_FALSE(editor->parts().advancedPane.isVisible());
    const auto state = processor->pluginState.copyElement();
    EXPECT_EQ(state->getStringAttribute("AdvancedPaneOpen"), "0");
    EXPECT_EQ(state->getStringAttribute("AdvancedPaneIsOpen"), "0");
}

// A host window that gives its editor at most 600 x 400, whatever the editor asks for.
struct SizeCappingHost : juce::Component
{
    // JUCE calls this when the editor resizes itself, so the size is already altered by the time
    // the editor's own request returns. The inner setSize can bring a second call, which finds the
    // size within the limits and ends there.
    void childBoundsChanged(juce::Component* child) override
    {
        if (child->getWidth() > 600 || child->getHeight() > 400)
            child->setSize(std::min(child->getWidth(), 600), std::min(child->getHeight(), 400));
    }
};

// At 200 % the window asks for 906 x 624 and is given 600 x 400. The window then has to work with
// the scale it really got, while the preference and the shared look-and-feel stay at 100.
TEST_F(EditorWindow, AHostThatAltersTheSizeDecidesTheScaleAndThePreferenceStays)
{
    open();
    SizeCappingHost host;
    host.setSize(1000, 800);
    host.addAndMakeVisible(*editor);
    // A mark that differs from what the window wrote on opening ("0"): if a refused resize went on
    // to store the pane state, the mark would be overwritten.
    processor->pluginState.setAttribute("AdvancedPaneOpen", "1");

    editor->setUIScalePercent(200.0f);
    EXPECT_EQ(editor->getWidth(), 600);
    EXPECT_EQ(editor->getHeight(), 400);
    // The scale comes from the width granted: 600 / 453 is about 1.32, whereas the height would
    // give 400 / 312, about 1.28. The content's transform and the sketch must use the same number.
    EXPECT_EQ(editor->currentUIScale(), 600.0f / 453.0f);
    EXPECT_EQ(editor->getRequestedSize()[0], 600);
    EXPECT_EQ(editor->getRequestedSize()[1], 400);
    EXPECT_EQ(editor->parts().contentRoot.getTransform(), juce::AffineTransform::scale(600.0f / 453.0f));
    EXPECT_EQ(editor->getSketchHost().uiScale.load(), 600.0f / 453.0f);
    EXPECT_EQ(TKQUserPrefs().uiScale.getValue(), 100) << "a size the host refused is not stored";
    EXPECT_EQ(juce::TKQLookAndFeel::getSharedInstance()->scalePercent.load(), 100);

    // Re-applying a stored size the host refuses leaves the pane state as it was.
    editor->getPreferences().uiScale.set(200);
    editor->setAdvancedPaneOpen(false, true);
    EXPECT_FALSE(editor->isAdvancedPaneOpen());
    EXPECT_EQ(processor->pluginState.copyElement()->getStringAttribute("AdvancedPaneOpen"), "1");

    // A size within the host's limits is taken and stored.
    editor->setUIScalePercent(120.0f);
    // 453 x 1.2 is 543.6, cut to 543. The height of 373 agrees with that cut width, 543 x 312 /
    // 453 = 373.99, and not with 312 x 1.2 = 374.4. Both lie within the host's 600 x 400.
    EXPECT_EQ(editor->getWidth(), 543);
    EXPECT_EQ(editor->getHeight(), 373);
    EXPECT_EQ(TKQUserPrefs().uiScale.getValue(), 120);
    // The host is a local and ends before the fixture's editor, so the editor is taken out of it
    // first.
    host.removeChildComponent(editor.get());
}

// A stored size below every offered one opens at the smallest offered; the preference keeps what was stored.
TEST_F(EditorWindow, AStoredSizeBelowTheOfferedOnesOpensAtTheSmallest)
{
    TKQUserPrefs().uiScale.set(10);
    open();
    // The smallest offered size is 80 %: 453 x 0.8 = 362.4 and 312 x 0.8 = 249.6, both cut to
    // whole pixels.
    EXPECT_EQ(editor->getWidth(), 362);
    EXPECT_EQ(editor->getHeight(), 249);
    EXPECT_EQ(juce::TKQLookAndFeel::getSharedInstance()->scalePercent.load(), 80);
    EXPECT_EQ(TKQUserPrefs().uiScale.getValue(), 10);
}

// A host change between two ticks reaches the sketch once, as the new value and the one the window
// showed before.
TEST_F(EditorWindow, AHostChangeIsShownAtTheNextTickOnceWithThePreviousValueShown)
{
    open();
    auto* bitDepth = processor->parameters[1];
    // Unpacks what the sketch is given: one 64-bit atomic holds the new value's bits in its low
    // half and the previous value's in its high half, so a reader can never pair a new value with
    // the wrong previous one. The bits are copied with memcpy because they are floats, not numbers
    // to convert.
    const auto sketchPair = [this] {
        const uint64_t pair = editor->getSketchHost().parameterValues[1].load();
        const auto low = static_cast<uint32_t>(pair);
        const auto high = static_cast<uint32_t>(pair >> 32);
        float value = 0.0f;
        float previous = 0.0f;
        std::memcpy(&value, &low, sizeof value);
        std::memcpy(&previous, &high, sizeof previous);
        return std::pair { value, previous };
    };
    // The first tick brings the window level with the parameter. Without it, the change checked
    // below could be the one from opening.
    editor->timerCallback();
    const float shown = bitDepth->getValue();
    editor->getSketchHost().parameterValuesChanged.store(false);

    const float steps[] { 2.0f, 5.0f, 0.0f };
    float before = shown;
    for (const float plain : steps)
    {
        SCOPED_TRACE(plain);
        // Goes the host's way, unlike setPlain: the change is only noted here and waits for the
        // next tick, which the check before the tick relies on.
        bitDepth->setValueNotifyingHost(plain / paramSpecs[1].maxValue);
        EXPECT_EQ(sketchPair().first, before) << "nothing is shown before the tick";
        editor->timerCallback();
        EXPECT_EQ(sketchPair(), std::pair(bitDepth->getValue(), before));
        // Reads the flag and clears it in one step, so the second tick below starts with it down
        // and any new signal is its own.
        EXPECT_TRUE(editor->getSketchHost().parameterValuesChanged.exchange(false));
        EXPECT_EQ(editor->getControls()[1]->getPainter()->pending().value, bitDepth->getValue());

        // A tick with no new change: it must not announce the value again.
        editor->timerCallback();
        EXPECT_FALSE(editor->getSketchHost().parameterValuesChanged.load()) << "shown once";
        before = bitDepth->getValue();
    }
}

TEST_F(EditorWindow, ValuesDimTheControlsAndDisableTheSketchElementsTheyGovern)
{
    open();
    // A start where nothing is dimmed: power on, 16 bits, some dither.
    setPlain(0, 1);
    setPlain(1, 2);
    setPlain(2, 2);
    ASSERT_EQ(dimmedControls(), std::set<int> {});

    struct Case
    {
        size_t parameter;
        float plain;
        std::set<int> dimmed;
        bool elementsDisabled;
    };
    // The cases run in order and each builds on the values the earlier ones left. Dither goes to 0
    // and then power goes off; setting dither to 2 while power is off changes nothing visible, and
    // only power coming back clears the dimming. Power itself is never dimmed, and it alone
    // disables the sketch's elements.
    const Case cases[] {
        { 0, 0, { 1, 2, 3, 4 }, true }, // power off
        { 0, 1, {}, false },
        { 1, 5, { 2, 3, 4 }, false }, // the two highest bit depths
        { 1, 6, { 2, 3, 4 }, false },
        { 1, 4, {}, false },
        { 2, 0, { 3, 4 }, false }, // no dither
        { 0, 0, { 1, 2, 3, 4 }, true },
        { 2, 2, { 1, 2, 3, 4 }, true },
        { 0, 1, {}, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << c.parameter << " at " << c.plain);
        setPlain(c.parameter, c.plain);
        EXPECT_EQ(dimmedControls(), c.dimmed);
        for (int element : { 2, 0, 1 })
            EXPECT_EQ(editor->getSketchHost().elementDisabling[element][0], c.elementsDisabled) << "element " << element;
        // With elements 0, 1 and 2 looked up above, a size of three leaves no room for an entry of
        // any other element.
        EXPECT_EQ(editor->getSketchHost().elementDisabling.size(), 3u);
    }
}

TEST_F(EditorWindow, LocksStickOnlyToLockableControlsAndSurviveAReset)
{
    // The library's only preset is also its favourite. Its bit depth of 0 and its 1 for parameter
    // 4 both differ from the 3 set before the reset, so a value kept and a value taken can be told
    // apart.
    writeUserPresets(R"({"TS3X": {"favorite": "t-1", "sections": [{"section": "User", "presets": [
        {"name": "Twin", "uuid": "t-1", "values": {"0": 1, "1": 0, "2": 0, "3": 0, "4": 1}}]}]}})");
    open();
    // Locks are asked for on power and bit depth, but power cannot be locked: both the control and
    // the stored state keep only the one on bit depth.
    editor->applyParameterLockStates({ true, true, false, false, false });
    EXPECT_FALSE(editor->getControls()[0]->isLocked());
    EXPECT_TRUE(editor->getControls()[1]->isLocked());
    const std::array<bool, 5> stored { false, true, false, false, false };
    EXPECT_EQ(processor->pluginState.getParameterLockStates(), stored);

    editor->toggleParameterLock(0);
    EXPECT_EQ(processor->pluginState.getParameterLockStates(), stored);
    // Toggled twice, a lockable control ends as it began, and the stored state with it.
    editor->toggleParameterLock(3);
    editor->toggleParameterLock(3);
    EXPECT_EQ(processor->pluginState.getParameterLockStates(), stored);

    // "Reset All to Default": the locked bit depth keeps its value, the others take the default preset's,
    // every lock goes.
    setPlain(1, 3);
    setPlain(4, 3);
    // The locks have to be honoured before they are cleared: bit depth stays at 3 because of its
    // lock, and yet no lock is left afterwards.
    editor->resetAllToDefault();
    EXPECT_EQ(processor->parameters[1]->value.load(), 3.0f);
    EXPECT_EQ(processor->parameters[4]->value.load(), 1.0f);
    EXPECT_EQ(processor->pluginState.getParameterLockStates(), (std::array<bool, 5> {}));
    EXPECT_FALSE(editor->getControls()[1]->isLocked());
}

// Walks one window through a sequence of states. Entering a new state with history adds a level,
// popping returns to the level below, and with no level left the window is closed.
TEST_F(EditorWindow, ModalStatesFollowTheirHistory)
{
    open();
    using E = TKQAudioProcessorEditor;
    TKQModalSettings save;
    save.closable = true;
    save.values[0] = 0; // the Save form
    TKQModalSettings broken;
    broken.closable = true; // no form kind: nothing can be built

    // One action and everything that must hold after it. The steps share the window, so each one
    // starts from the state the step before it reached.
    struct Step
    {
        const char* what;
        std::function<void(E&)> run;
        E::TKQModalState state;
        size_t history;
        bool browserShown;
        bool viewerShown;
        std::set<int> obscured;
    };
    const std::set<int> all { 0, 1, 2, 3, 4 };
    // The browser covers the main area but leaves the sidebar with the power control (0) in view;
    // a form covers all five.
    const std::set<int> mainArea { 1, 2, 3, 4 };
    // Opening the browser gives depth 1, and asking for it again adds nothing. A form on top gives
    // 2, and one that cannot be built leaves the form already there. Two pops lead back through
    // the browser to closed. A form opened without history stays at depth 0, so popping it closes
    // the window's modal state outright.
    const Step steps[] {
        { "open the browser", [](E& e) { e.setModalState(E::PresetBrowser, true, {}); }, E::PresetBrowser, 1, true, false, mainArea },
        { "the same again", [](E& e) { e.setModalState(E::PresetBrowser, true, {}); }, E::PresetBrowser, 1, true, false, mainArea },
        { "a form from the browser", [&](E& e) { e.showModal(E::PresetForm, save); }, E::PresetForm, 2, false, true, all },
        { "a form that cannot be built", [&](E& e) { e.showModal(E::PresetForm, broken); }, E::PresetForm, 2, false, true, all },
        { "close the form", [](E& e) { e.popModalState(); }, E::PresetBrowser, 1, true, false, mainArea },
        { "close the browser", [](E& e) { e.popModalState(); }, E::Closed, 0, false, false, {} },
        { "a form from a menu", [&](E& e) { e.showModal(E::PresetForm, save); }, E::PresetForm, 1, false, true, all },
        { "the form closes one level", [](E& e) { e.popModalStates(1); }, E::Closed, 0, false, false, {} },
        { "a form without history", [&](E& e) { e.setModalState(E::PresetForm, false, save); }, E::PresetForm, 0, false, true, all },
        { "pop with nothing to return to", [](E& e) { e.popModalState(); }, E::Closed, 0, false, false, {} },
        { "an unknown state is recorded", [](E& e) { e.setModalState(static_cast<E::TKQModalState>(7), true, {}); }, static_cast<E::TKQModalState>(7), 1, false, false, {} },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.run(*editor);
        EXPECT_EQ(editor->currentModalState(), step.state);
        EXPECT_EQ(editor->modalHistoryDepth(), step.history);
        EXPECT_EQ(editor->parts().presetView->isVisible(), step.browserShown);
        EXPECT_EQ(editor->parts().modalViewer->isVisible(), step.viewerShown);
        EXPECT_EQ(obscuredControls(), step.obscured);
        if (step.viewerShown)
        {
            // Visible is not enough: the viewer has to hold a preset form, also after the step
            // whose form could not be built.
            EXPECT_NE(dynamic_cast<TKQPresetModal*>(editor->parts().modalViewer->content.get()), nullptr);
        }
    }
}

// With two presets of one name, looking the recorded one up by name could give the first, t-1. The
// processor's values are those of t-2, so a wrong match would also show up as modified.
TEST_F(EditorWindow, TheRecordedPresetIsFoundByItsUuid)
{
    writeUserPresets(twinPresets);
    processor = std::make_unique<juce::TKQAudioProcessor>();
    processor->pluginState.setLastPresetRecorded("t-2");
    processor->presetController->reloadPresets();
    // The values of t-2 in parameter order, set before the window opens so that it finds the
    // preset unedited.
    const float values[] { 1, 3, 1, 1, 2 };
    for (size_t i = 0; i < 5; ++i)
        processor->parameters[i]->setValue(values[i] / paramSpecs[i].maxValue);

    open();
    const auto& controller = *processor->presetController;
    ASSERT_TRUE(controller.hasCurrentPreset);
    EXPECT_EQ(controller.presets.at(controller.currentPresetIndex).uuid, "t-2");
    EXPECT_FALSE(controller.modified);
    EXPECT_FALSE(editor->parts().mainToolbar->modified.value());
}

TEST_F(EditorWindow, ValuesAwayFromTheRecordedPresetShowModifiedAtOnce)
{
    writeUserPresets(twinPresets);
    processor = std::make_unique<juce::TKQAudioProcessor>();
    processor->pluginState.setLastPresetRecorded("t-2");
    processor->presetController->reloadPresets();
    // The preset t-2 holds 2 for parameter 4, so this 4 is already an edit when the window opens.
    // It must show from the start, without waiting for a further change.
    processor->parameters[4]->setValue(4.0f / paramSpecs[4].maxValue);

    open();
    EXPECT_TRUE(processor->presetController->modified);
    EXPECT_TRUE(editor->parts().mainToolbar->modified.value());
}

namespace
{
// The preset name in the main toolbar as the render thread paints it.
std::vector<uint32_t> presetNamePixels(TKQAudioProcessorEditor& editor)
{
    TKQTextButton& name = *editor.parts().mainToolbar->buttons.at(7);
    // Nothing has laid the button out for painting, as no frame is ever drawn here, so its painter
    // gets its bounds by hand, with the origin at the raster's corner.
    name.scaffold->bounds = { 0, 0, name.getWidth(), name.getHeight() };
    TestRaster raster(name.getWidth(), name.getHeight());
    // Each round paints and then moves the button's animations on, which gives a change of look
    // time to finish. The canvas is cleared every time, so the pixels returned are those of the
    // last frame alone.
    for (int frame = 0; frame < 20; ++frame)
    {
        raster.canvas()->clear(SK_ColorTRANSPARENT);
        name.getPainter()->paint(raster.canvas());
        name.updateAnimations(false);
    }
    return raster.words();
}
} // namespace

// An edited value slants the preset's name (after its short wait); going back to the preset, or saving the
// edit into it, sets it upright again.
TEST_F(EditorWindow, TheNameSlantsWhileEditedAndStraightensOnResetOrSave)
{
    writeUserPresets(twinPresets);
    processor = std::make_unique<juce::TKQAudioProcessor>();
    processor->pluginState.setLastPresetRecorded("t-2");
    processor->presetController->reloadPresets();
    const float values[] { 1, 3, 1, 1, 2 };
    for (size_t i = 0; i < 5; ++i)
        processor->parameters[i]->setValue(values[i] / paramSpecs[i].maxValue);
    open();
    TKQMainToolbar& toolbar = *editor->parts().mainToolbar;
    // The look to compare with, taken while the values still match the preset; the slanted and the
    // straightened name are both judged against it.
    const std::vector<uint32_t> upright = presetNamePixels(*editor);
    ASSERT_FALSE(toolbar.shownModified);

    const auto edit = [&] {
        setPlain(1, 5.0f);
        ASSERT_TRUE(processor->presetController->modified);
        // The toolbar shows an edit only when its timer fires. No message loop runs here to fire
        // it, so the test does.
        toolbar.refreshTimer.timerCallback(); // the wait ends
        ASSERT_TRUE(toolbar.shownModified);
        EXPECT_NE(presetNamePixels(*editor), upright) << "an edited preset's name looks different";
    };
    edit();
    TKQAudioProcessorEditor::handleMenuResult(menuItemId(TKQMenuCommand::reloadRecordedPreset), editor.get(), {});
    // Checked without another timer call: only the way into the edited look waits, the way back
    // happens at once.
    EXPECT_FALSE(toolbar.shownModified);
    EXPECT_EQ(presetNamePixels(*editor), upright) << "back to the preset";

    edit();
    // Plain values, read from the parameters' value and not from getValue(), which gives 0 to 1.
    // Bit depth is 5 here, where the preset still has 3.
    TKQPresetController::PresetValues edited {};
    for (size_t i = 0; i < 5; ++i)
        edited[i] = processor->parameters[i]->value.load();
    // Now the preset changes and the parameters stay: the edit is gone because the preset with
    // uuid t-2 has taken the same values.
    ASSERT_TRUE(processor->presetController->updatePreset("t-2", {}, edited));
    EXPECT_FALSE(toolbar.shownModified);
    EXPECT_EQ(presetNamePixels(*editor), upright) << "saved into the preset";
}

// No Linux host names its language: with the Language preference at "None" the user's locale decides, for
// the controls, the background and the sketch alike; a chosen language still wins.
TEST_F(EditorWindow, AFrenchLocaleShowsFrenchWhileTheLanguageIsNone)
{
    // Set before the window opens, and still in force for every check in this test.
    const ScopedLocale french("fr_FR.UTF-8");
    open();
    // The test depends on no language being chosen: a stored one would win and the locale would
    // not be consulted.
    ASSERT_EQ(TKQUserPrefs().language.getValue(), TKQLanguage::None);
    EXPECT_EQ(editor->getLanguage(), TKQLanguage::French);
    for (auto& control : editor->getControls())
        EXPECT_EQ(control->getPainter()->pending().language, static_cast<int32_t>(TKQLanguage::French));
    EXPECT_EQ(editor->parts().backgroundLayout.dataMover.data.language, static_cast<int32_t>(TKQLanguage::French));
    EXPECT_EQ(editor->getSketchHost().language.value.load(), static_cast<int32_t>(TKQLanguage::French));

    editor->setLanguagePreference(TKQLanguage::Italian);
    EXPECT_EQ(editor->getLanguage(), TKQLanguage::Italian);
}

// A paste sets several parameters in one go, and a single undo has to bring them all back; one
// step per parameter would leave a half-undone mix.
TEST_F(EditorWindow, APasteIsOneUndoStep)
{
    open();
    auto& undo = processor->undoManager;
    const uint32_t before = undo.index;
    // The temporary array lives until the end of the whole statement, so the pointer handed to
    // parametersToUrl stays valid while the text is made.
    editor->pasteParametersFromText(TKQAudioProcessorEditor::parametersToUrl(std::array<float, 5> { 1, 2, 0, 0, 3 }.data()));
    EXPECT_EQ(processor->parameters[1]->value.load(), 2.0f);
    EXPECT_EQ(processor->parameters[4]->value.load(), 3.0f);
    EXPECT_EQ(undo.index, before + 1);

    ASSERT_TRUE(undo.undo());
    // The values from before the paste: 6 for bit depth and 0 for noise shaping.
    EXPECT_EQ(processor->parameters[1]->value.load(), 6.0f);
    EXPECT_EQ(processor->parameters[4]->value.load(), 0.0f);
    // Older steps may remain, but none above the index noted before the paste, so the paste has
    // left no second step behind.
    EXPECT_FALSE(undo.canUndo() && undo.index > before);
}

// Scrolled to the middle of 10,000 presets, far from the current one, with other sections open than the
// reload opened, the browser keeps the rows it shows and its open sections through a zoom and through
// every look-and-feel change alike: the dark-mode preference, and a system that turns dark or light while
// the preference is Auto.
TEST_F(EditorWindow, TheBrowserKeepsItsPlaceThroughZoomsAndThemeChanges)
{
    writeUserPresets(userLibraryText(10000, 1000));
    open();
    editor->setModalState(TKQAudioProcessorEditor::PresetBrowser, true, {});
    TKQPresetView& view = *editor->parts().presetView;
    // The view builds its list in an asynchronous update. No message loop delivers it here, so it
    // is run now; the list is needed in the next line.
    view.handleUpdateNowIfNeeded();
    ASSERT_NE(view.getPresetList(), nullptr);
    // Toggles sections 1, 4, 7 and so on, so the open ones no longer match what a rebuilt list
    // would open by itself.
    for (const auto& header : view.getPresetList()->getHeaders())
        if (header->getSectionIndex() % 3 == 1)
            header->toggleOpen();
    auto& content = *view.getViewport().getViewedComponent();
    // The content moves up inside the viewport, so the scroll position has to be turned into the
    // content's own top-left, which is negative or zero: half the content's height ends up at the
    // top of the view.
    content.setTopLeftPosition(view.getViewport().viewportPosToCompPos({ 0, content.getHeight() / 2 }));
    // The place is noted only once the rows near the view are laid out; a layout still to come
    // could shift them and make the comparison fail for no change of place.
    ASSERT_TRUE(BrowserPlace::settle(*view.getPresetList()));
    const BrowserPlace before = BrowserPlace::of(view, *processor->presetController);
    ASSERT_GT(before.viewTop, 10000) << "scrolled far from the current preset's page";

    struct Change
    {
        const char* what;
        std::function<void()> make;
        int theme;
    };
    // Each change starts from the theme the one before it left. Auto takes the system's setting as
    // last told, so the system is made dark before the preference goes to 2. The last zoom still
    // expects theme 1, as the system stayed dark.
    const Change changes[] = {
        { "zoom to 200 %", [&] { editor->setUIScalePercent(200.0f); }, 0 },
        { "dark mode on", [&] { editor->setDarkModePreference(1); }, 1 },
        { "dark mode off", [&] { editor->setDarkModePreference(0); }, 0 },
        { "Auto while the system is dark", [&] { editor->followSystemDarkMode(true); editor->setDarkModePreference(2); }, 1 },
        { "the system turns light", [&] { editor->followSystemDarkMode(false); }, 0 },
        { "the system turns dark", [&] { editor->followSystemDarkMode(true); }, 1 },
        { "zoom back to 100 %", [&] { editor->setUIScalePercent(100.0f); }, 1 },
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        change.make();
        ASSERT_EQ(editor->currentTheme(), change.theme);
        // Compared at once and again after settling: a jump could come from the change itself or
        // from the rows that are laid out after it.
        EXPECT_EQ(BrowserPlace::of(view, *processor->presetController), before);
        ASSERT_TRUE(BrowserPlace::settle(*view.getPresetList()));
        EXPECT_EQ(BrowserPlace::of(view, *processor->presetController), before) << "after the rows near the view were laid out";
    }
    editor->setDarkModePreference(0);
}

TEST_F(EditorWindow, PreferenceChangesReachEveryControlTheSketchAndTheBackground)
{
    open();
    // Each check of a stored preference reads the store afresh (TKQUserPrefs()).
    editor->setDarkModePreference(1);
    EXPECT_EQ(TKQUserPrefs().darkMode.getValue(), TKQUserPrefs::DarkMode::on);
    EXPECT_EQ(editor->getSketchHost().colourScheme.value.load(), 1);
    EXPECT_TRUE(editor->getSketchHost().colourScheme.changed.load());
    for (auto* layout : { &editor->parts().backgroundLayout, &editor->parts().advancedBackgroundLayout })
        EXPECT_EQ(layout->dataMover.data.theme, 1);
    for (auto& control : editor->getControls())
        EXPECT_EQ(control->getPainter()->pending().theme, 1);
    EXPECT_TRUE(editor->takeBackgroundRepaintRequest());

    editor->setLanguagePreference(TKQLanguage::French);
    EXPECT_EQ(TKQUserPrefs().language.getValue(), TKQLanguage::French);
    EXPECT_EQ(editor->getLanguage(), TKQLanguage::French);
    EXPECT_EQ(editor->getSketchHost().language.value.load(), static_cast<int32_t>(TKQLanguage::French));
    for (auto* layout : { &editor->parts().backgroundLayout, &editor->parts().advancedBackgroundLayout })
    {
        EXPECT_EQ(layout->dataMover.data.language, static_cast<int32_t>(TKQLanguage::French));
        // The theme is checked again after the language change: both travel in the same data, and
        // setting one must not put the other back to its default.
        EXPECT_EQ(layout->dataMover.data.theme, 1);
    }
    for (auto& control : editor->getControls())
    {
        EXPECT_EQ(control->getPainter()->pending().language, static_cast<int32_t>(TKQLanguage::French));
        EXPECT_EQ(control->getPainter()->pending().theme, 1);
    }
    EXPECT_TRUE(editor->takeBackgroundRepaintRequest());

    editor->setGranularityPreference(1);
    EXPECT_EQ(TKQUserPrefs().granularity.getValue(), TKQUserPrefs::Granularity::coarse);
    EXPECT_TRUE(editor->getSketchHost().coarseGranularity.load());
    for (auto& control : editor->getControls())
        EXPECT_TRUE(control->coarseGranularity.load());

    // Auto follows the system's setting as last read.
    editor->followSystemDarkMode(false);
    // The window is dark at this point, so the move to theme 0 can only come from Auto taking up
    // the light system setting.
    editor->setDarkModePreference(2);
    EXPECT_EQ(editor->currentTheme(), 0);
    EXPECT_EQ(editor->parts().backgroundLayout.dataMover.data.theme, 0);
}
