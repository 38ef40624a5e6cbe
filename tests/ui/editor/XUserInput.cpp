/*
 * Sends pointer, button, key and focus requests to the X server, each call over a short-lived
 * connection that withDisplay opens and closes. Nothing is kept here between calls, so a caller
 * that presses a button has to release it with a later call.
 */
#include "XUserInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <functional>

namespace
{
// Skips send when XTEST is missing. The result tells whether the requests could be sent, not what
// they led to.
bool withDisplay(const std::function<void(Display*)>& send)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    const bool available = XTestQueryExtension(display, &event, &error, &major, &minor) != 0;
    if (available)
    {
        send(display);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return available;
}

// Sends the bare keycode and presses no modifier, so a keysym that needs Shift arrives as its
// key's plain symbol.
void fakeKey(Display* display, KeySym keysym, bool down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, CurrentTime);
}
} // namespace

namespace XUserInput
{
bool moveTo(juce::Point<int> screen)
{
    // Screen -1 is the one the pointer is on; the last argument is a delay, and CurrentTime (0)
    // means none.
    return withDisplay([&](Display* display) { XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime); });
}

bool press(int button)
{
    return withDisplay([&](Display* display) { XTestFakeButtonEvent(display, static_cast<unsigned int>(button), True, CurrentTime); });
}

bool release(int button)
{
    return withDisplay([&](Display* display) { XTestFakeButtonEvent(display, static_cast<unsigned int>(button), False, CurrentTime); });
}

bool clickAt(juce::Point<int> screen, int button)
{
    // One connection keeps the three events in order, so the press lands at the new position.
    return withDisplay([&](Display* display) {
        XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime);
        XTestFakeButtonEvent(display, static_cast<unsigned int>(button), True, CurrentTime);
        XTestFakeButtonEvent(display, static_cast<unsigned int>(button), False, CurrentTime);
    });
}

bool tap(const char* keysymName)
{
    const KeySym keysym = XStringToKeysym(keysymName);
    if (keysym == NoSymbol)
        return false;
    return withDisplay([&](Display* display) {
        fakeKey(display, keysym, true);
        fakeKey(display, keysym, false);
    });
}

bool focusWindow(void* nativeHandle)
{
    return withDisplay([&](Display* display) {
        XSetInputFocus(display, static_cast<Window>(reinterpret_cast<uintptr_t>(nativeHandle)), RevertToParent, CurrentTime);
    });
}

bool focusNoWindow()
{
    // With the focus on None the server discards key events until a focus is set again.
    return withDisplay([](Display* display) { XSetInputFocus(display, None, RevertToNone, CurrentTime); });
}
}
