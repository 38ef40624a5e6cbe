// The editor in a window on a display with software OpenGL: its first frame, its size for a scale, the
// Tab order through JUCE's own key dispatch, and what the host learns of a control. Without usable OpenGL
// (the EditorWithoutGL cases, on a server without GLX and with the GL version held below 3.2) no context is
// attached and the background layouts are left for JUCE to paint.

#include "product/TKParamCodes.h"
#include "ui/editor/TKQAudioProcessorEditor.h"
#include "ui/editor/forms/TKQPresetModalKinds.h"
#include "ui/editor/preferences/TKQUserPrefs.h"
#include "ui/sketch/SkiaCanvasWithBackingTexture.h"

#include "OpenGLEnvironment.h"
#include "XPointerMove.h"
#include "ui/render/BareXServer.h"
#include "base/MessageLoopPoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace
{
// One processor and its open editor on the desktop, with preferences and presets in a home of their own.
struct EditorOnDesktop : ::testing::Test
{
    void SetUp() override
    {
        QVN_REQUIRE_DISPLAY(displayReady);
        std::string pattern = (std::filesystem::temp_directory_path() / "qvn-editoronscreen-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        processor = std::make_unique<juce::TKQAudioProcessor>();
        editor = std::make_unique<TKQAudioProcessorEditor>(*processor);
        // Inside a window of the host's, as a plug-in's editor is (JUCE moves the focus by Tab only between
        // components that have a parent).
        window.setSize(1000, 700);
        window.addAndMakeVisible(*editor);
        window.addToDesktop(0);
        window.setVisible(true);
    }

    void TearDown() override
    {
        window.removeFromDesktop();
        editor.reset();
        processor.reset();
        if (!home.empty())
            std::filesystem::remove_all(home);
    }

    TKQControl* control(size_t parameter) const { return editor->getControls().at(parameter).get(); }

    // Before JUCE opens the display.
    const bool displayReady = prepareBareXServerForJuceWindows();
    juce::ScopedJuceInitialiser_GUI gui;
    std::filesystem::path home;
    juce::Component window;
    std::unique_ptr<juce::TKQAudioProcessor> processor;
    std::unique_ptr<TKQAudioProcessorEditor> editor;
};

using EditorOnScreen = EditorOnDesktop;

// On a display without usable OpenGL (the parameter names which, OpenGLEnvironment.h) and, as in a plug-in
// host that has none, without an X error handler: an X error the editor raised would end the test program.
struct EditorWithoutGL : EditorOnDesktop, ::testing::WithParamInterface<const char*>
{
    void SetUp() override
    {
        if (!runsOn(GetParam()))
            GTEST_SKIP() << "needs the display " << GetParam() << " (" << openGLEnvironmentVariable << ")";
        EditorOnDesktop::SetUp();
    }
};

TEST_F(EditorOnScreen, ShowsItsFirstFrameAtTheStoredScaleAndStoresAScaleTheWindowTook)
{
    EXPECT_EQ(editor->getWidth(), 453);
    EXPECT_EQ(editor->getHeight(), 312);
    ASSERT_TRUE(waitUntil([this] { return editor->openGLState() == 2; })) << "no frame completed";

    editor->setUIScalePercent(200.0f);
    EXPECT_EQ(editor->getWidth(), 906);
    EXPECT_EQ(editor->getHeight(), 624);
    EXPECT_EQ(editor->currentUIScale(), 2.0f);
    EXPECT_EQ(TKQUserPrefs().uiScale.getValue(), 200);
    EXPECT_EQ(editor->parts().contentRoot.getTransform(), juce::AffineTransform::scale(2.0f));

    editor->setUIScalePercent(120.4f);
    EXPECT_EQ(editor->getWidth(), 543);
    EXPECT_EQ(editor->getHeight(), 373);
    EXPECT_EQ(TKQUserPrefs().uiScale.getValue(), 120);
    EXPECT_TRUE(waitUntil([this] { return editor->openGLState() == 2 && editor->getOpenGLContext().isAttached(); }));
}

// A stored size too large for the 1280 x 1024 screen opens at the largest offered size that fits.
TEST_F(EditorOnScreen, AStoredSizeLargerThanTheScreenOpensAtTheLargestOfferedThatFits)
{
    // Deleted in its window, as a host does: taken out first, it would leave the window's peer a freed GL listener.
    editor.reset();
    TKQUserPrefs().uiScale.set(300);
    editor = std::make_unique<TKQAudioProcessorEditor>(*processor);
    window.addAndMakeVisible(*editor);
    EXPECT_EQ(editor->getWidth(), 906);
    EXPECT_EQ(editor->getHeight(), 624);
    EXPECT_EQ(TKQUserPrefs().uiScale.getValue(), 300) << "the stored size is the user's";
}

// Each zoom of the open window reaches the sketch: every element it shows gets a canvas covering its area
// at the new scale and is drawn into it, as in a window opened at that scale.
TEST_F(EditorOnScreen, TheSketchFollowsEachZoomOfTheOpenWindow)
{
    ASSERT_TRUE(waitUntil([this] {
        std::lock_guard<std::recursive_mutex> lock(editor->getSketchHost().sketchMutex);
        return editor->getSketchHost().getSketch() != nullptr && editor->openGLState() == 2;
    })) << "no sketch was drawn";

    // Render thread: whether the sketch's elements are drawn at the display's scale times the window's.
    const auto drawnAtWindowScale = [this] {
        bool matches = false;
        editor->getOpenGLContext().executeOnGLThread(
            [&](juce::OpenGLContext& context) {
                const auto* sketch = editor->getSketchHost().getSketch();
                if (sketch == nullptr)
                    return;
                const float s = static_cast<float>(context.getRenderingScale()) * editor->currentUIScale();
                int drawn = 0;
                matches = true;
                for (const auto& element : sketch->visibleElements)
                {
                    const auto* canvas = element->backingCanvas.get();
                    const TKRect& r = element->record->bounds;
                    if (canvas == nullptr || canvas->texture == nullptr || !canvas->isValid())
                    {
                        matches = false;
                        continue;
                    }
                    const auto& texture = *canvas->texture;
                    const bool covers = texture.width >= r.width * s && texture.width <= r.width * s + 2
                                        && texture.height >= r.height * s && texture.height <= r.height * s + 2
                                        && std::abs(texture.offset[0] - std::floor(r.x * s)) < 0.5f
                                        && std::abs(texture.offset[1] - std::floor(r.y * s)) < 0.5f;
                    matches = matches && covers;
                    // Panel elements are drawn only into the open panel.
                    if (element->record->placement != TKElementPlacement::advancedPane)
                    {
                        matches = matches && !element->fullRedraw;
                        ++drawn;
                    }
                }
                matches = matches && drawn > 0;
            },
            true);
        return matches;
    };
    ASSERT_TRUE(waitUntil(drawnAtWindowScale)) << "the sketch was not drawn at 100 %";

    for (int percent : { 120, 140, 200, 80, 100 })
    {
        editor->setUIScalePercent(static_cast<float>(percent));
        ASSERT_NEAR(editor->currentUIScale() * 100.0f, static_cast<float>(percent), 0.5f);
        EXPECT_TRUE(waitUntil(drawnAtWindowScale)) << "the sketch was not drawn again at " << percent << " %";
    }
}

TEST_F(EditorOnScreen, TabFromTheWindowWalksTheControlsInRowOrder)
{
    ASSERT_TRUE(waitUntil([this] { return editor->openGLState() == 2; })) << "no frame completed";
    editor->grabKeyboardFocus();
    ASSERT_TRUE(waitUntil([this] { return editor->hasKeyboardFocus(false); }));

    // Bit depth, dither amount, noise shaping, auto blanking, power, and round again.
    for (size_t parameter : { 1, 2, 4, 3, 0, 1 })
    {
        editor->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::tabKey));
        EXPECT_TRUE(waitUntil([&] { return control(parameter)->hasKeyboardFocus(false); }))
            << "Tab did not reach the control of parameter " << parameter;
    }
    // JUCE tells focus listeners asynchronously: the processor learns which control has the focus.
    EXPECT_TRUE(waitUntil([this] { return processor->focusedControlIndex.load() == 1; }));
}

TEST_F(EditorOnScreen, TheHostLearnsNoControlWhileAltIsHeldAndTwoFilesAreRefused)
{
    const auto held = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    EXPECT_EQ(editor->getControlParameterIndex(*control(2)), -1);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ(editor->getControlParameterIndex(*control(2)), 2);
    EXPECT_EQ(editor->getControlParameterIndex(*editor), -1);
    juce::ModifierKeys::currentModifiers = held;

    EXPECT_FALSE(editor->isInterestedInFileDrag({ "/tmp/a.wav", "/tmp/b.wav" }));
}

// The processor was never prepared: six frames without a sketch, then the default configuration builds one.
TEST_F(EditorOnScreen, AProcessorNeverPreparedGetsTheDefaultSketch)
{
    ASSERT_TRUE(waitUntil([this] {
        std::lock_guard<std::recursive_mutex> lock(editor->getSketchHost().sketchMutex);
        return editor->getSketchHost().getSketch() != nullptr;
    })) << "no sketch was built";
    std::lock_guard<std::recursive_mutex> lock(editor->getSketchHost().sketchMutex);
    EXPECT_EQ(editor->getSketchHost().getAudioParams(), (TKSketchAudioParams { 256, 256, 48000.0, 48000.0, 2, 2, 0, 1, 1 }));
}

// The host takes the OpenGL context away and gives a new one: the sketch is drawn again, for the same
// configuration.
TEST_F(EditorOnScreen, ANewOpenGLContextDrawsTheSketchAgainForTheSameConfiguration)
{
    const auto configuration = [this] {
        std::lock_guard<std::recursive_mutex> lock(editor->getSketchHost().sketchMutex);
        return editor->getSketchHost().getSketch() != nullptr ? editor->getSketchHost().getAudioParams() : TKSketchAudioParams {};
    };
    ASSERT_TRUE(waitUntil([&] { return configuration().isUsable() && editor->openGLState() == 2; }))
        << "no sketch was built";
    const TKSketchAudioParams built = configuration();

    // The closing context released the sketch's GPU side and with it the configuration it was built for.
    editor->getOpenGLContext().detach();
    EXPECT_FALSE(configuration().isUsable());
    const int64_t detachedAt = editor->lastFrameStartNs();
    editor->getOpenGLContext().attachTo(*editor);
    EXPECT_TRUE(waitUntil([&] { return editor->lastFrameStartNs() > detachedAt && configuration() == built; }))
        << "the new context's frames did not build the sketch again for the same configuration";
}

// While a form covers the window the sketch takes no settings; they reach it once the form closes.
TEST_F(EditorOnScreen, TheSketchWaitsWhileAFormCoversTheWindow)
{
    ASSERT_TRUE(waitUntil([this] { return editor->openGLState() == 2; })) << "no frame completed";
    TKQModalSettings save;
    save.closable = true;
    save.values[0] = 0;
    editor->showModal(TKQAudioProcessorEditor::PresetForm, save);
    ASSERT_TRUE(editor->parts().modalViewer->shown.load());

    editor->getSketchHost().colourScheme.set(1);
    editor->requestBackgroundRepaint(); // asks for a frame
    ASSERT_TRUE(waitUntil([this] { return !editor->backgroundRepaintPending(); })) << "no frame under the form";
    EXPECT_TRUE(editor->getSketchHost().colourScheme.changed.load()) << "the sketch took a setting under the form";

    // A setting the sketch cannot take yet is no reason for frames: with no field's caret blinking, the
    // window goes quiet under the form.
    juce::Component::unfocusAllComponents();
    const auto quietFor = [this](std::chrono::milliseconds span) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return now - std::chrono::nanoseconds(editor->lastFrameStartNs()) > span;
    };
    EXPECT_TRUE(waitUntil([&] { return quietFor(std::chrono::milliseconds(250)); })) << "frames go on under the form";
    EXPECT_TRUE(editor->getSketchHost().colourScheme.changed.load());

    editor->popModalState();
    EXPECT_TRUE(waitUntil([this] { return !editor->getSketchHost().colourScheme.changed.load(); }))
        << "the setting did not reach the sketch after the form closed";
}

// The browser over nothing happening renders nothing, with sections scrolled out of its view (their
// buttons are never painted), before a save and after it (the form, the reload and the rebuilt list).
TEST_F(EditorOnScreen, TheBrowserGoesQuietAgainAfterASave)
{
    // A library of a few sections, which the browser reads when it opens.
    std::string library = R"({"TS3X": {"sections": [)";
    for (int s = 0; s < 3; ++s)
    {
        library += std::string(s ? "," : "") + R"({"section": "Section )" + std::to_string(s) + R"(", "presets": [)";
        for (int p = 0; p < 40; ++p)
            library += std::string(p ? "," : "") + R"({"name": "Preset )" + std::to_string(s * 40 + p) + R"(", "note": "a note", "uuid": "u-)"
                       + std::to_string(s * 40 + p) + R"(", "values": {"0": 1, "1": 2, "2": 2, "3": 1, "4": 0}})";
        library += "]}";
    }
    library += "]}}";
    std::filesystem::create_directories(home / "Music" / "Quorvane");
    std::ofstream(home / "Music" / "Quorvane" / "QvnUserPresets.json") << library;

    ASSERT_TRUE(waitUntil([this] { return editor->openGLState() == 2; })) << "no frame completed";
    const auto quietFor = [this](std::chrono::milliseconds span) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return now - std::chrono::nanoseconds(editor->lastFrameStartNs()) > span;
    };
    editor->showModal(TKQAudioProcessorEditor::PresetBrowser, {});
    ASSERT_TRUE(waitUntil([this] { return editor->parts().presetView->getPresetList() != nullptr; })) << "no list";
    ASSERT_TRUE(waitUntil([&] { return quietFor(std::chrono::milliseconds(250)); })) << "frames go on in the browser";

    TKQModalSettings save;
    save.closable = true;
    save.values[0] = 0;
    editor->showModal(TKQAudioProcessorEditor::PresetForm, save);
    auto* form = dynamic_cast<TKQPresetSaveModal*>(editor->parts().modalViewer->content.get());
    ASSERT_NE(form, nullptr);
    form->nameField->editor->insertTextAtCaret("Quiet");
    form->submit();
    ASSERT_EQ(editor->currentModalState(), TKQAudioProcessorEditor::PresetBrowser) << "the save did not return";
    const auto& presets = processor->presetController->presets;
    ASSERT_TRUE(std::any_of(presets.begin(), presets.end(), [](const auto& preset) { return preset.name == "Quiet"; }));

    EXPECT_TRUE(waitUntil([&] { return quietFor(std::chrono::milliseconds(250)); })) << "frames go on after the save";
}

// JUCE's tooltip window asks X where the pointer is many times a second: it is there only while the
// pointer is over a window of ours, and a tip still shows after its delay.
TEST_F(EditorOnScreen, ShowsTipsUnderThePointerAndDropsTheTooltipWindowOnceThePointerLeaves)
{
    ASSERT_TRUE(waitUntil([this] { return editor->openGLState() == 2; })) << "no frame completed";
    // JUCE shows tips only while the process is active.
    window.toFront(true);
    // The screen is 1280 x 1024, the host's window 1000 x 700 at its corner.
    const juce::Point<int> awayFromOurWindows { 1270, 1010 };
    ASSERT_TRUE(movePointerTo(awayFromOurWindows.x, awayFromOurWindows.y));
    EXPECT_TRUE(waitUntil([this] { return editor->parts().tooltipWindow == nullptr; }))
        << "the tooltip window stayed with the pointer away";

    TKQControl* withTip = control(0);
    const auto arrived = std::chrono::steady_clock::now();
    ASSERT_TRUE(movePointerTo(withTip->getScreenBounds().getCentreX(), withTip->getScreenBounds().getCentreY()));
    ASSERT_TRUE(waitUntil([this] { return editor->parts().tooltipWindow != nullptr && editor->parts().tooltipWindow->isVisible(); }))
        << "no tip showed over the control";
    EXPECT_GE(std::chrono::steady_clock::now() - arrived,
              std::chrono::milliseconds(TKQAudioProcessorEditor::tooltipDelayMs));
    EXPECT_FALSE(withTip->getTooltip().isEmpty());

    ASSERT_TRUE(movePointerTo(awayFromOurWindows.x, awayFromOurWindows.y));
    EXPECT_TRUE(waitUntil([this] { return editor->parts().tooltipWindow == nullptr; }))
        << "the tooltip window stayed after the pointer left";
}

TEST_P(EditorWithoutGL, OnlyTheBackgroundIsLeftAndNothingFails)
{
    ASSERT_TRUE(waitUntil([this] { return editor->showsBackgroundOnly(); })) << "OpenGL was not found unusable";
    EXPECT_EQ(editor->openGLState(), 1);
    EXPECT_FALSE(editor->getOpenGLContext().isAttached());
    EXPECT_EQ(editor->parts().contentRoot.getIndexOfChildComponent(&editor->parts().advancedBackgroundLayout), 0);
    EXPECT_EQ(editor->parts().contentRoot.getIndexOfChildComponent(&editor->parts().backgroundLayout), 1);
    EXPECT_FALSE(editor->parts().mainPane.isOpaque());

    // JUCE paints the window now: the background's artwork, not a single flat colour.
    const juce::Image snapshot = editor->createComponentSnapshot(editor->getLocalBounds());
    juce::Colour first = snapshot.getPixelAt(0, 0);
    int differing = 0;
    for (int y = 0; y < snapshot.getHeight(); y += 8)
        for (int x = 0; x < snapshot.getWidth(); x += 8)
            differing += snapshot.getPixelAt(x, y) != first ? 1 : 0;
    EXPECT_GT(differing, 50);

    // Later ticks leave OpenGL alone.
    editor->timerCallback();
    EXPECT_FALSE(editor->getOpenGLContext().isAttached());
}

// The controls are still there to be clicked, unseen: a tip of theirs would float over the bare panel.
TEST_P(EditorWithoutGL, TheUnseenControlsShowNoTips)
{
    ASSERT_TRUE(waitUntil([this] { return editor->showsBackgroundOnly(); })) << "OpenGL was not found unusable";
    window.toFront(true);
    TKQControl* withTip = control(0);
    ASSERT_TRUE(movePointerTo(withTip->getScreenBounds().getCentreX(), withTip->getScreenBounds().getCentreY()));
    ASSERT_TRUE(waitUntil([withTip] { return withTip->isMouseOver(); })) << "the pointer never reached the control";

    const auto tipShowing = [] {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* tip = dynamic_cast<juce::TooltipWindow*>(desktop.getComponent(i)); tip != nullptr && tip->isVisible())
                return true;
        return false;
    };
    // Twice the tip's delay with the pointer resting on the control.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * TKQAudioProcessorEditor::tooltipDelayMs);
    waitUntil([&] { return tipShowing() || std::chrono::steady_clock::now() > until; });
    EXPECT_FALSE(tipShowing());
    EXPECT_EQ(editor->parts().tooltipWindow, nullptr);
    EXPECT_TRUE(withTip->isMouseOver());
}

INSTANTIATE_TEST_SUITE_P(ServerWithoutGLX, EditorWithoutGL, ::testing::Values(serverWithoutGLX));
INSTANTIATE_TEST_SUITE_P(OpenGL31, EditorWithoutGL, ::testing::Values(openGL31));
}
