// JUCE only looks up the window-manager atoms, and sends property changes with atom 0 when a bare X
// server (no window manager) has never heard of them. A test that opens windows makes them first,
// before JUCE connects; without a display nothing happens.
#include <X11/Xlib.h>

#include <initializer_list>

void internWindowManagerAtoms()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom(display, name, False);
    XCloseDisplay(display);
}
