// The editor in a window on a display with software OpenGL: its first frame, its size for a scale, the
// Tab order through JUCE's own key dispatch, and what the host learns of a control. Without usable OpenGL
// (the EditorWithoutGL cases, run with the GL version held below 3.2) the context goes and the background
// layouts are left for JUCE to paint.

#include "ui/editor/TKQAudioProcessorEditor.h"
#include "ui/editor/TKQUserPrefs.h"

#include "HostXErrorHandler.h"
#include "e2e/BareXServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace juce
{
// JUCE's own step of its message loop (the loops that run it are left out of this build).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Bounded poll of the message loop.
template <typename Condition>
bool waitUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}

// One processor and its open editor on the desktop, with preferences and presets in a home of their own.
struct EditorOnDesktop : ::testing::Test
{
    void SetUp() override
    {
        if (!displayReady)
        {
            if (std::getenv("QVN_REQUIRE_GL") != nullptr)
                FAIL() << "no display";
            GTEST_SKIP() << "no display: run under tests/e2e/with-xvfb.sh";
        }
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

    TKQControl* control(size_t parameter) const { return editor->controls.at(parameter).get(); }

    // Before JUCE opens the display.
    const bool displayReady = prepareBareXServerForJuceWindows();
    juce::ScopedJuceInitialiser_GUI gui;
    std::filesystem::path home;
    juce::Component window;
    std::unique_ptr<juce::TKQAudioProcessor> processor;
    std::unique_ptr<TKQAudioProcessorEditor> editor;
};

using EditorOnScreen = EditorOnDesktop;

// A host's X error handler that ignores errors lets JUCE go on from the refused 3.2 context to an older one.
struct EditorWithoutGL : EditorOnDesktop
{
    void SetUp() override
    {
        if (std::getenv("MESA_GL_VERSION_OVERRIDE") == nullptr)
            GTEST_SKIP() << "needs the OpenGL version held below 3.2 (qvn_editor_without_gl_tests)";
        installHostXErrorHandler();
        EditorOnDesktop::SetUp();
    }

    void TearDown() override
    {
        EditorOnDesktop::TearDown();
        removeHostXErrorHandler();
    }
};

TEST_F(EditorOnScreen, ShowsItsFirstFrameAtTheStoredScaleAndStoresAScaleTheWindowTook)
{
    EXPECT_EQ(editor->getWidth(), 453);
    EXPECT_EQ(editor->getHeight(), 312);
    ASSERT_TRUE(waitUntil([this] { return editor->glState.load() == 2; })) << "no frame completed";

    editor->setUIScalePercent(200.0f);
    EXPECT_EQ(editor->getWidth(), 906);
    EXPECT_EQ(editor->getHeight(), 624);
    EXPECT_EQ(editor->uiScale.load(), 2.0f);
    EXPECT_EQ(TKQUserPrefs().uiScale.getValue(), 200);
    EXPECT_EQ(editor->contentRoot.getTransform(), juce::AffineTransform::scale(2.0f));

    editor->setUIScalePercent(120.4f);
    EXPECT_EQ(editor->getWidth(), 543);
    EXPECT_EQ(editor->getHeight(), 373);
    EXPECT_EQ(TKQUserPrefs().uiScale.getValue(), 120);
    EXPECT_TRUE(waitUntil([this] { return editor->glState.load() == 2 && editor->openGLContext.isAttached(); }));
}

TEST_F(EditorOnScreen, TabFromTheWindowWalksTheControlsInRowOrder)
{
    ASSERT_TRUE(waitUntil([this] { return editor->glState.load() == 2; })) << "no frame completed";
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

TEST_F(EditorWithoutGL, OnlyTheBackgroundIsLeftAndNothingFails)
{
    ASSERT_TRUE(waitUntil([this] { return editor->glState.load() == 1; })) << "OpenGL was not found unusable";
    ASSERT_TRUE(waitUntil([this] { return !editor->openGLContext.isAttached(); })) << "the context stayed";
    EXPECT_EQ(editor->contentRoot.getIndexOfChildComponent(&editor->advancedBackgroundLayout), 0);
    EXPECT_EQ(editor->contentRoot.getIndexOfChildComponent(&editor->backgroundLayout), 1);
    EXPECT_FALSE(editor->mainPane.isOpaque());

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
    EXPECT_FALSE(editor->openGLContext.isAttached());
}
}
