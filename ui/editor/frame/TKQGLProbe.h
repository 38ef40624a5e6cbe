#pragma once

// Whether the X display can give the editor's frame its OpenGL: the GLX extension, a frame-buffer
// configuration and a 3.2 core context. Without GLX, JUCE's render thread dereferences a configuration it
// never got; a 3.2 core request the driver refuses raises an X error, and Xlib's default handler ends a
// host that has no handler of its own. So the editor asks before it attaches a context.

struct _XDisplay;

// Probes the display once: any X error the probe raises is caught by a handler of its own, installed only
// for the probe and restored afterwards (errors of other displays go on to the handler it replaced). The
// caller holds the display's lock or is its only user.
bool displayOffersGLCoreContext(_XDisplay* display);

// The answer for JUCE's display, asked the first time and kept for the process. True when JUCE has no
// display: no window of the editor reaches a screen then, so nothing of OpenGL runs. Message thread.
bool editorOpenGLAvailable();
