#pragma once

// JUCE 7.0.5 looks up the window manager's atoms (WM_PROTOCOLS, WM_STATE, ...) only if they exist, then
// uses them on every desktop window without checking; a bare X server (Xvfb, no window manager) has
// none until a client creates them, and the window's first property calls fail with BadAtom. Creates
// them on the server of $DISPLAY before JUCE opens it; false without a display.
bool prepareBareXServerForJuceWindows();

// The same as a fixture's member, declared before its JUCE initialiser: the atoms are made before JUCE
// connects.
struct WindowManagerAtoms
{
    WindowManagerAtoms() { prepareBareXServerForJuceWindows(); }
};
