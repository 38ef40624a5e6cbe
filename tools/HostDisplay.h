#pragma once

#include <string>

// The X display of the window command, made ready before JUCE opens it. Message thread only.
//
// JUCE 7.0.5 looks up the window manager's atoms (WM_PROTOCOLS, WM_STATE, ...) only if they exist
// and then uses them unchecked; on a bare server (plain Xvfb, no window manager) the first use fails
// with BadAtom, and Xlib's default error handler ends the process. JUCE installs a forgiving handler
// only for its own applications, not for a program like this one that hosts plug-ins from main().

// Empty when $DISPLAY names a server that accepts this process: the atoms then exist there (and
// stay: this process keeps a connection open), a failed X request no longer ends the process, and a
// lost connection ends it after removing the scratch folders: with a message and status 1, or after
// a stop signal silently with 128 + the signal. Otherwise why there is
// no display, in a line. An unset DISPLAY is no display (JUCE would fall back to ":0", whatever runs
// there).
std::string prepareDisplayForWindows();

// For the commands that need no display: a plug-in loaded by a Linux host starts JUCE's message
// thread, which opens $DISPLAY (or ":0" when it is unset) as soon as the plug-in loads. DISPLAY then
// holds a name no X library can read as a display, so nothing connects, and a server that goes away
// mid-run cannot end the run.
void hideDisplayFromPlugins();
