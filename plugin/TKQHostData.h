#pragma once

#include "vector/QVNChecked.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace juce
{
// The host's play-head values for the current block; an absent value is invalid.
struct TKQHostData
{
    QVNChecked<bool> isPlaying;
    QVNChecked<double> tempo;      // beats per minute
    QVNChecked<int32_t> frameRate; // frame-rate code 0..19
    QVNChecked<double> timeInSeconds;
    QVNChecked<double> musicalPosition; // quarter notes since the song's start

    void clear() noexcept { *this = TKQHostData {}; }

    // Audio thread: takes what the position holds; tempo and musical position only as a pair.
    void read(const AudioPlayHead::PositionInfo& position) noexcept;

    // 1..19 for the rates the DSP knows, 0 for any other base rate.
    static int32_t frameRateCode(AudioPlayHead::FrameRate rate) noexcept;
};
} // namespace juce
