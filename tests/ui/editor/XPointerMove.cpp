/*
 * Opens a connection of its own per call, and XSync holds the return until the server has handled
 * the warp.
 */
#include "XPointerMove.h"

#include <X11/Xlib.h>

bool movePointerTo(int screenX, int screenY)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, screenX, screenY);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
