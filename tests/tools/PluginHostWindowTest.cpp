// qvn_plugin_host's window on a real X server (label gl): a stop signal closes it even while
// standard input, which it reads to notice its end, never runs dry.
#include "ToolRun.h"
#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <memory>
#include <thread>

namespace
{
// The window's WM_NAME as JUCE sets it (UTF-8 text, which XFetchName does not return), empty when
// it has none.
std::string titleOf(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &items, &remaining, &value) != Success
        || value == nullptr)
        return {};
    std::string title(reinterpret_cast<const char*>(value), format == 8 ? items : 0);
    XFree(value);
    return title;
}

// True when a top-level window of the server has the title (no window manager reparents it here).
bool topLevelNamedUnchecked(Display* display, const std::string& title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
        found = titleOf(display, children[i]) == title;
    if (children != nullptr)
        XFree(children);
    return found;
}

// Windows of other clients may go between the listing and the property request: such a BadWindow
// only means that window is not the one looked for.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

bool topLevelNamed(Display* display, const std::string& title)
{
    XSync(display, False);
    const auto previousHandler = XSetErrorHandler(ignoreXError);
    const bool found = topLevelNamedUnchecked(display, title);
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    return found;
}

TEST(PluginHostWindow, AStopSignalClosesItWhileStandardInputNeverRunsDry)
{
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_NE(display, nullptr);
    ToolTestFiles files;
    const RunningTool tool = startTool(QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "window" }, files.folder(), {}, "/dev/zero");
    // Seen once is enough: while the editor settles its window may be replaced, and a second look
    // could fall between the two.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool shown = false;
    while (!(shown = topLevelNamed(display.get(), "Qvn Tessaline 3 (VST3)")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(shown);
    ASSERT_EQ(::kill(tool.pid, SIGTERM), 0);
    // One still running after the bound is killed, and its status tells.
    const ToolResult result = finishTool(tool, std::chrono::seconds(30));
    EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.err;
}
} // namespace
