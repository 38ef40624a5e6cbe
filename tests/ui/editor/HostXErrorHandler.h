#pragma once

// A plug-in host's X error handler, for tests of windows a plug-in opens: it counts the errors it is given
// instead of ending the process.
void installHostXErrorHandler();
void removeHostXErrorHandler();
int hostXErrorsSeen();
// Whether the handler in force is the host's.
bool hostXErrorHandlerInForce();

// The editor's OpenGL probe on a display connection of the test's own ($DISPLAY): 1 usable, 0 not, -1 when
// there is no display.
int probeOpenGLOnOwnDisplay();
