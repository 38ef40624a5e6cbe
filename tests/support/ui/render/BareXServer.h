#pragma once

#include <cstdlib>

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

// In a window test or its fixture's SetUp: without a display the test fails where one is required (CTest
// sets QVN_REQUIRE_DISPLAY for the cases it runs under Xvfb) and skips elsewhere.
#define QVN_REQUIRE_DISPLAY(ready)                                      \
    if (!(ready))                                                       \
    {                                                                   \
        if (std::getenv("QVN_REQUIRE_DISPLAY") != nullptr)              \
            FAIL() << "no display";                                     \
        GTEST_SKIP() << "no display: run under tests/e2e/with-xvfb.sh"; \
    }
