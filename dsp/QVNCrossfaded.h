#pragma once

#include "dsp/QVNEasingFloat.h"
#include "dsp/QVNSwitcheroo.h"
#include "dsp/QVNStreamConfig.h"
#include "vector/QVNArray.h"

#include <cstdint>

template <typename Sample, typename State>
class QVNCrossfaded;

// Two-state switch that crossfades between the states' signals along the easing's S-curve.
// Per block on the audio thread: requestState (when the controlling value changed), advance,
// then mix for each channel while a fade runs. A request made during a fade waits until that
// fade has ended. Built with its owner; allocates nothing afterwards.
template <>
class QVNCrossfaded<float, bool> final : public QVNSwitcheroo<float, bool>
{
public:
    static constexpr int32_t linearCurve = 0;
    static constexpr int32_t equalPowerCurve = 1;

    QVNCrossfaded(const QVNStreamConfig& config, int32_t curve);

    void resetTo(bool s) override;
    // A time of 0 makes every switch a jump.
    void setCrossfadeTime(float ms) override;

    void requestState(bool s);
    // Ends a finished fade or starts a requested one, then steps the fade position over n samples.
    void advance(unsigned n);
    // One channel while a fade runs: from the active state's signal towards the other; out may
    // be either input.
    void mix(const float* fromSignal, const float* toSignal, float* out, unsigned n);

    bool isCrossfading() const { return crossfading; }
    bool getFadeTarget() const { return fadeTarget; }
    float getCrossfadeMs() const { return crossfadeMs; }

    // The fade position F: 0 at the start of a fade, 1 at its end.
    QVNEasingFloat<float> position;

private:
    bool crossfading = false;
    float crossfadeMs = 0.0f;
    int32_t curve;
    QVNArray<float> scratch;
    bool fadeTarget = false;
};
