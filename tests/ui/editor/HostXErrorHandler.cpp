// JUCE installs an X error handler only in a standalone application; a plug-in relies on its host's. This is
// such a host's handler, one that counts errors (kept apart: Xlib's macros clash with GoogleTest's names).
#include "HostXErrorHandler.h"

#include "ui/editor/frame/TKQGLProbe.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
XErrorHandler previousHandler = nullptr;
int errorsSeen = 0;

int countError(Display*, XErrorEvent*)
{
    ++errorsSeen;
    return 0;
}
}

void installHostXErrorHandler()
{
    errorsSeen = 0;
    previousHandler = XSetErrorHandler(countError);
}

void removeHostXErrorHandler() { XSetErrorHandler(previousHandler); }

int hostXErrorsSeen() { return errorsSeen; }

bool hostXErrorHandlerInForce()
{
    const XErrorHandler current = XSetErrorHandler(countError);
    XSetErrorHandler(current);
    return current == countError;
}

int probeOpenGLOnOwnDisplay()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return -1;
    // The probe calls Xlib through JUCE's table, which a JUCE window system fills; here no window exists.
    juce::X11Symbols::getInstance()->loadAllSymbols();
    const bool usable = displayOffersGLCoreContext(display);
    XCloseDisplay(display);
    return usable ? 1 : 0;
}
