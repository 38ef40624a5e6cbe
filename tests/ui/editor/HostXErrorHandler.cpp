// JUCE installs an X error handler only in a standalone application; a plug-in relies on its host's. This is
// such a host's handler, one that ignores errors (kept apart: Xlib's macros clash with GoogleTest's names).
#include "HostXErrorHandler.h"

#include <X11/Xlib.h>

namespace
{
XErrorHandler previousHandler = nullptr;

int ignoreError(Display*, XErrorEvent*) { return 0; }
}

void installHostXErrorHandler() { previousHandler = XSetErrorHandler(ignoreError); }

void removeHostXErrorHandler() { XSetErrorHandler(previousHandler); }
