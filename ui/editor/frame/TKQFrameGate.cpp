#include "ui/editor/frame/TKQFrameGate.h"

bool TKQFrameGate::shouldRequestFrame(bool somethingNew, int64_t nowNs, int64_t lastRenderStartNs)
{
    // Taken even when nothing else is new, so that a wish of the render thread is never lost.
    const bool renderWants = renderWantsMore.exchange(false);
    owed = owed || somethingNew || renderWants;
    if (!owed || nowNs - lastRenderStartNs <= renderGuardNs)
        return false;
    owed = false;
    return true;
}
