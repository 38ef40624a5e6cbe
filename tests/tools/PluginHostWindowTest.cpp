// qvn_plugin_host's window on a real X server (label gl): a stop signal closes it even while
// standard input, which it reads to notice its end, never runs dry; the end of standard input closes
// it with a word why; an X server that goes away is a fault unless a stop signal came first (Ctrl-C
// under xvfb-run ends both).
#include "ToolRun.h"
#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <memory>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

// Seen once is enough: while the editor settles its window may be replaced, and a second look
// could fall between the two.
bool waitForWindow(const char* displayName, const std::string& title)
{
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(displayName), XCloseDisplay);
    if (display == nullptr)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool shown = false;
    while (!(shown = topLevelNamed(display.get(), title)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return shown;
}

// An Xvfb of the test's own, which the test ends under a connected host. Xvfb reports its display
// through -displayfd once it accepts clients.
class OwnXServer
{
public:
    OwnXServer()
    {
        int reported[2];
        if (::pipe(reported) != 0)
            throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, reported[1], 3);
        posix_spawn_file_actions_addclose(&actions, reported[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] { "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "+extension", "GLX",
                             "-nolisten", "tcp", "-noreset", nullptr };
        const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(reported[1]);
        // The display's number, then a newline.
        bool reportedWhole = false;
        for (char c = 0; spawned == 0 && !reportedWhole;)
        {
            pollfd ready { reported[0], POLLIN, 0 };
            if (::poll(&ready, 1, 60'000) <= 0 || ::read(reported[0], &c, 1) != 1)
                break;
            reportedWhole = c == '\n';
            if (!reportedWhole)
                name.push_back(c);
        }
        ::close(reported[0]);
        if (!reportedWhole)
            throw std::runtime_error("Xvfb reported no display");
    }

    ~OwnXServer() { end(); }

    void end()
    {
        if (pid == 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = 0;
    }

    std::string name { ":" }; // then the number Xvfb reports

private:
    pid_t pid = 0;
};

TEST(PluginHostWindow, AStopSignalClosesItWhileStandardInputNeverRunsDry)
{
    ToolTestFiles files;
    const RunningTool tool = startTool(QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "window" }, files.folder(), {}, "/dev/zero");
    EXPECT_TRUE(waitForWindow(nullptr, "Qvn Tessaline 3 (VST3)"));
    ASSERT_EQ(::kill(tool.pid, SIGTERM), 0);
    // One still running after the bound is killed, and its status tells.
    const ToolResult result = finishTool(tool, std::chrono::seconds(30));
    EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.err;
}

// Run from a script, standard input is /dev/null: the window closes at once, and says why.
TEST(PluginHostWindow, TheEndOfStandardInputClosesItWithAWordWhy)
{
    ToolTestFiles files;
    const ToolResult result = finishTool(startTool(QVN_PLUGIN_HOST, { QVN_LV2_BUNDLE, "window" }, files.folder(), {}, "/dev/null"),
                                         std::chrono::seconds(60));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "qvn_plugin_host: standard input ended, so the window closes (a script keeps it open with an "
                          "input that stays open: sleep 60 | qvn_plugin_host ... window)\n");
}

// The host is held still while the signal arrives and the server ends, so that it meets both at once,
// as under xvfb-run when Ctrl-C reaches the whole process group.
struct DisplayLossCase
{
    const char* name;
    int signal; // 0: the server ends alone
    int exitStatus;
    const char* stderrText;
};

TEST(PluginHostWindow, AServerThatEndsIsAFaultUnlessAStopSignalCameFirst)
{
    const DisplayLossCase cases[] {
        { "ServerEndsAlone", 0, 1, "qvn_plugin_host: lost the connection to the X display\n" },
        { "InterruptThenServerEnds", SIGINT, 128 + SIGINT, "" },
        { "TerminateThenServerEnds", SIGTERM, 128 + SIGTERM, "" },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        OwnXServer server;
        ToolTestFiles files;
        const RunningTool tool = startTool(QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "window" }, files.folder(),
                                           { "DISPLAY=" + server.name }, "/dev/zero");
        EXPECT_TRUE(waitForWindow(server.name.c_str(), "Qvn Tessaline 3 (VST3)"));
        ASSERT_EQ(::kill(tool.pid, SIGSTOP), 0);
        if (row.signal != 0)
        {
            ASSERT_EQ(::kill(tool.pid, row.signal), 0);
        }
        server.end();
        ASSERT_EQ(::kill(tool.pid, SIGCONT), 0);
        const ToolResult result = finishTool(tool, std::chrono::seconds(60));
        EXPECT_EQ(result.exitStatus, row.exitStatus) << result.err;
        EXPECT_EQ(result.err, row.stderrText);
    }
}
} // namespace
