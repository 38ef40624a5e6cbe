/*
 * Sends the close request over a second connection and syncs that one first, then JUCE's, so the
 * event is in Xlib's queue by the time the queue's length is read.
 */
#include "XQueuedCloseRequest.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

bool queueCloseRequestInXlib(juce::Component& window)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* peer = window.getPeer();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || peer == nullptr)
        return false;
    const auto windowId = (::Window)peer->getNativeHandle();

    ::Display* other = XOpenDisplay(nullptr);
    if (other == nullptr)
        return false;
    XEvent message {};
    message.xclient.type = ClientMessage;
    message.xclient.window = windowId;
    message.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    // With NoEventMask the server hands the event to the client that created the window, whatever
    // events that client selected.
    XSendEvent(other, windowId, False, NoEventMask, &message);
    // Once the server answered this, it has sent the request on JUCE's connection, before any later reply.
    XSync(other, False);
    XCloseDisplay(other);

    ::Display* display = windowSystem->getDisplay();
    // Keeps other threads off JUCE's connection between the sync and the count.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSync(display, False);
    // QueuedAlready counts without reading the socket, so the count itself cannot fetch an event.
    return juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready) > 0;
}
