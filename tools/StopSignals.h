#pragma once

#include <exception>

// SIGINT, SIGTERM and SIGHUP end both tools through their normal way out, so that scratch folders
// and a partly written temporary output are removed: the first one asks to stop, and every long
// loop (reading, each block processed, writing) looks between steps; a second one ends the process
// at once (for a plug-in that hangs).

void catchStopSignals();

// The signal that asked to stop, 0 while none did. Safe from any thread.
int stopSignal();

// Thrown where a loop finds that a stop signal arrived; the tool then exits with 128 + the signal.
struct StopRequested : std::exception
{
    const char* what() const noexcept override { return "stopped by a signal"; }
};

void throwIfStopped();
