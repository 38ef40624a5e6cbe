#pragma once

// Frames on demand: the editor's tick asks for an OpenGL frame only when something new is to be shown
// (a layer, an animation, the sketch, the meters, the window), and never while a render began less than
// 4 ms ago; what is owed then is asked for on a later tick. An idle editor renders nothing.
// Threads: the render thread reports at the end of each frame, the timer asks on the message thread.

#include <atomic>
#include <cstdint>

class TKQFrameGate
{
public:
    // A request needs more than this many nanoseconds since the last render began.
    static constexpr int64_t renderGuardNs = 3'999'999;

    // Render thread, when a frame ends or is abandoned: whether something is left to show (an animation
    // of the sketch, a layer still settling, a sketch not built yet).
    void renderEnded(bool wantsAnotherFrame)
    {
        if (wantsAnotherFrame)
            renderWantsMore.store(true);
    }

    // Message thread, once per tick (steady clock, nanoseconds): true when the tick should trigger a
    // repaint now.
    bool shouldRequestFrame(bool somethingNew, int64_t nowNs, int64_t lastRenderStartNs);

private:
    // The first frame is always owed.
    std::atomic<bool> renderWantsMore { true };
    bool owed = false;
};
