#include "HostDisplay.h"

#include "ScratchFolder.h"
#include "StopSignals.h"

#include <X11/Xlib.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include <unistd.h>

namespace
{
// The connection that keeps the atoms on the server, open for the rest of the process; kept even
// though nothing reads it, so that a leak check at exit sees the connection as still held.
[[gnu::used]] Display* connectionKeepingTheAtoms = nullptr;

// A plug-in's failed request is its own affair, as under any DAW.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Ctrl-C under xvfb-run reaches the X server and this process together, and the server's going may be
// seen before the signal is handled (on another thread, or still pending): a signal that follows within
// a moment still makes it part of stopping.
int stopSignalFollowing()
{
    for (int pause = 0; pause < 50 && stopSignal() == 0; ++pause)
        ::usleep(4000);
    return stopSignal();
}

// Xlib ends the process when this returns, without unwinding: clean up first. After a stop signal
// the display's going is part of stopping, not a fault.
int lostDisplay(Display*)
{
    // Each connection's thread meets the loss: the first reports it and ends the process.
    static std::atomic_flag reported = ATOMIC_FLAG_INIT;
    if (reported.test_and_set())
        for (;;)
            ::pause();
    const int signal = stopSignalFollowing();
    if (signal == 0)
        std::cerr << "qvn_plugin_host: lost the connection to the X display" << std::endl;
    removeAllScratchFolders();
    _exit(signal == 0 ? 1 : 128 + signal);
}

void createWindowManagerAtoms(Display* display)
{
    std::array names { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                       "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" };
    std::array<Atom, names.size()> atoms {};
    XInternAtoms(display, const_cast<char**>(names.data()), static_cast<int>(names.size()), False, atoms.data());
}
} // namespace

std::string prepareDisplayForWindows()
{
    constexpr const char* why = " (window needs one; xvfb-run gives one on a machine without)";
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return std::string("no display: DISPLAY is not set") + why;
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return std::string("no display: cannot open the X display \"") + name + "\"" + why;
    createWindowManagerAtoms(display);
    // Left open: a server without -noreset (plain xvfb-run) resets when its last client leaves,
    // and its atoms go with it before JUCE connects.
    connectionKeepingTheAtoms = display;
    XSync(display, False);
    XSetErrorHandler(ignoreXError);
    XSetIOErrorHandler(lostDisplay);
    // A write to a server that has gone would end the process by SIGPIPE, without a word and before a
    // stop signal could be seen: the failed write reaches lostDisplay instead.
    std::signal(SIGPIPE, SIG_IGN);
    return {};
}

void hideDisplayFromPlugins()
{
    // Without a colon the name parses as no display at all: Xlib fails at once, without connecting.
    setenv("DISPLAY", "none-for-headless-commands", 1);
}
