#pragma once

#include <juce_graphics/juce_graphics.h>

// Input as a user gives it, through the X server's XTEST extension: the server delivers each event to
// the window under the pointer or with the keyboard focus, so JUCE's own X event handling runs. Each
// call returns once the server has the events. False without a display or the extension.
namespace XUserInput
{
bool moveTo(juce::Point<int> screen);
// Button 1 left, 2 middle, 3 right.
bool press(int button);
bool release(int button);
bool clickAt(juce::Point<int> screen, int button);
// A key stroke by keysym name ("Tab", "Escape", "Down", "Return").
bool tap(const char* keysymName);
// The keyboard to a window (a peer's native handle), as a window manager gives it when the user switches
// to that window; and away from every window of the process, as when the user switches to another program.
bool focusWindow(void* nativeHandle);
bool focusNoWindow();
}
