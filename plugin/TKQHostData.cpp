/*
 * Copies the play-head values a host supplies into checked members and turns the frame rate into a
 * code. A frame rate, time or tempo pair that the host leaves out keeps what the member already
 * held, so clear() has to run before read() where old values must not carry over.
 */
#include "plugin/TKQHostData.h"

namespace juce
{
void TKQHostData::read(const AudioPlayHead::PositionInfo& position) noexcept
{
    isPlaying = position.getIsPlaying();
    if (const auto rate = position.getFrameRate())
        frameRate = frameRateCode(*rate);
    if (const auto seconds = position.getTimeInSeconds())
        timeInSeconds = *seconds;
    const auto bpm = position.getBpm();
    const auto quarterNotes = position.getPpqPosition();
    if (bpm && quarterNotes)
    {
        tempo = *bpm;
        musicalPosition = *quarterNotes;
    }
}

int32_t TKQHostData::frameRateCode(AudioPlayHead::FrameRate rate) noexcept
{
    const bool pullDown = rate.isPullDown();
    const bool drop = rate.isDrop();
    // Rates with four variants: pull-down and drop, in the order (yes, no), (yes, yes), (no, no), (no, yes).
    const auto fourWay = [&](int32_t first) { return first + (pullDown ? 0 : 2) + (drop ? 1 : 0); };
    switch (rate.getBaseRate())
    {
    case 24: return pullDown ? 1 : 2;
    case 25: return 3;
    // A base of 30 with pull-down and drop gives 4 + 0 + 1 = 5; with neither it gives 6.
    case 30: return fourWay(4);
    case 48: return pullDown ? 8 : 9;
    case 50: return 10;
    case 60: return fourWay(11);
    case 100: return 15;
    case 120: return fourWay(16);
    default: return 0;
    }
}
} // namespace juce
