#include "ui/render/BareXServer.h"

#include <X11/Xlib.h>

bool prepareBareXServerForJuceWindows()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    // The atoms JUCE takes only when they exist; they live as long as the server, which
    // with-xvfb.sh keeps from resetting.
    char* names[] = { const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_TAKE_FOCUS"),
                      const_cast<char*>("WM_DELETE_WINDOW"), const_cast<char*>("_NET_WM_PING"),
                      const_cast<char*>("WM_CHANGE_STATE"), const_cast<char*>("WM_STATE"),
                      const_cast<char*>("_NET_WM_WINDOW_TYPE"), const_cast<char*>("_NET_WM_STATE"),
                      const_cast<char*>("_NET_WM_STATE_HIDDEN") };
    Atom atoms[sizeof(names) / sizeof(names[0])];
    XInternAtoms(display, names, static_cast<int>(sizeof(names) / sizeof(names[0])), False, atoms);
    XCloseDisplay(display);
    return true;
}
