/*
 * Moves a fade position from 0 to 1 and mixes two signals by it. A request is only noted; advance
 * turns it into a fade and, on a later call that finds the position at rest, makes the target the
 * active state and returns the position to 0. mix reads the position's output, so advance has to
 * run first for the same block.
 */
#include "dsp/QVNCrossfaded.h"

#include "vector/QVNVector.h"

#include <limits>

QVNCrossfaded<float, bool>::QVNCrossfaded(const QVNStreamConfig& config, int32_t curve_)
    : position(config), curve(curve_)
{
    position.minimum = 0.0f;
    position.minimumEnabled = true;
    position.maximum = 1.0f;
    position.maximumEnabled = true;
    position.jumpTo(0.0f);
    position.resetPending = true;
    if (curve == equalPowerCurve)
        scratch = QVNArray<float>(static_cast<unsigned>(config.blockSize), true);
    setCrossfadeTime(100.0f);
}

void QVNCrossfaded<float, bool>::setCrossfadeTime(float ms)
{
    position.rampRange = 1.0f;
    // At 48 kHz, 100 ms gives 1000 / 100 / 48000 = 1/4800 per sample. The infinite step for 0 ms
    // makes setTarget jump.
    position.maxStep = ms == 0.0f ? std::numeric_limits<float>::infinity()
                                  : static_cast<float>(1000.0 / ms / position.getSampleRate());
    crossfadeMs = ms;
}

void QVNCrossfaded<float, bool>::resetTo(bool s)
{
    position.jumpTo(0.0f);
    activeState = requestedState = fadeTarget = s;
    crossfading = false;
    pending = false;
}

void QVNCrossfaded<float, bool>::requestState(bool s)
{
    // During a fade the latest request is the reference, so repeating the fade's own target does
    // not queue another fade.
    const bool reference = crossfading ? requestedState : activeState;
    if (s != reference)
        pending = true;
    if (pending)
        requestedState = s;
}

void QVNCrossfaded<float, bool>::advance(unsigned n)
{
    // One branch runs per call, so a waiting request starts its fade one call after the old fade
    // ended.
    if (crossfading && !position.isRamping())
    {
        crossfading = false;
        activeState = fadeTarget;
        position.jumpTo(0.0f);
    }
    else if (!crossfading && pending)
    {
        crossfading = true;
        pending = false;
        fadeTarget = requestedState;
        // The quarter time does not shorten the fade: covering the full distance of 1 at maxStep
        // takes longer, and setTarget uses the longer length.
        position.setTarget(1.0f, 0.25f);
    }
    position.processBlock(n);
}

void QVNCrossfaded<float, bool>::mix(const float* fromSignal, const float* toSignal, float* out, unsigned n)
{
    if (curve == equalPowerCurve)
    {
        position.equalPowerMix(scratch.data(), toSignal, fromSignal, out, n);
        return;
    }
    if (position.isRamping())
    {
        vQVN_vCrossfade(toSignal, fromSignal, position.output.data(), out, n);
        return;
    }
    const float g = position.output[0];
    if (g == 0.0f)
    {
        if (out != fromSignal)
            vQVN_vCopy(fromSignal, out, n);
    }
    else if (g == 1.0f)
    {
        if (out != toSignal)
            vQVN_vCopy(toSignal, out, n);
    }
    else
    {
        vQVN_vsCrossfade(toSignal, fromSignal, g, out, n);
    }
}
