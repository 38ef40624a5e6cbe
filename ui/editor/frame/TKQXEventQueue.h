#pragma once

// JUCE 7.0.5 on X11 reads its connection only when the socket is readable, but any round trip on that
// connection (the render thread's buffer swap, a property read) reads the events that already arrived into
// Xlib's queue, where they wait for the next X traffic: a theme change or a click could stay unhandled for
// as long as the window is idle. Message thread, once per tick: when events wait there, JUCE's X callback
// is asked to run from the message loop. Nothing on other platforms.
void handOverQueuedXEvents();
