// An X event that a round trip on JUCE's connection has already read into Xlib's queue: JUCE looks at
// its connection only when the socket is readable, so without the open editor's tick handing the queue
// over, such an event waits for the next X traffic, however long that takes.

#include "ui/editor/TKQAudioProcessorEditor.h"

#include "XQueuedCloseRequest.h"

#include "ui/render/BareXServer.h"
#include "base/MessageLoopPoll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
// A host's window that records the window manager's request to close it.
struct ClosableWindow : juce::Component
{
    void userTriedToCloseWindow() override { closeRequested = true; }
    bool closeRequested = false;
};

TEST(EditorXEventQueue, AnEventAlreadyReadIntoXlibsQueueIsHandledWithoutFurtherXTraffic)
{
    QVN_REQUIRE_DISPLAY(prepareBareXServerForJuceWindows());
    std::string pattern = (std::filesystem::temp_directory_path() / "qvn-xeventqueue-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    {
        juce::ScopedJuceInitialiser_GUI gui;
        auto processor = std::make_unique<juce::TKQAudioProcessor>();
        auto editor = std::make_unique<TKQAudioProcessorEditor>(*processor);
        ClosableWindow window;
        window.setSize(600, 400);
        window.addAndMakeVisible(*editor);
        window.addToDesktop(juce::ComponentPeer::windowHasCloseButton);
        window.setVisible(true);
        ASSERT_TRUE(waitUntil([&] { return editor->openGLState() == 2; }))
            << "no frame completed";
        ASSERT_TRUE(queueCloseRequestInXlib(window)) << "the close request did not reach Xlib's queue";
        ASSERT_FALSE(window.closeRequested);

        EXPECT_TRUE(waitUntil([&] { return window.closeRequested; }))
            << "the close request stayed in Xlib's queue";
        window.removeFromDesktop();
        editor.reset();
        processor.reset();
    }
    std::filesystem::remove_all(home);
}
} // namespace
