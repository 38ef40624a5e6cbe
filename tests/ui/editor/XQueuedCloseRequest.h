#pragma once

namespace juce
{
class Component;
}

// Sends the window manager's close request for the window on the desktop from another X client, then
// makes a round trip on JUCE's own connection (as the render thread's buffer swap does), which reads the
// request into Xlib's queue and leaves nothing on the socket to wake JUCE's loop. Whether the request is
// waiting in that queue afterwards.
bool queueCloseRequestInXlib(juce::Component& window);
