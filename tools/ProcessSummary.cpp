/*
 * Gathers figures over a run's blocks and words them as one line. add() must get the blocks in
 * file order, because the places where sound ends are kept as positions in the whole run, built on
 * the count of frames so far. text() changes nothing and derives the levels and the silent tail
 * from those totals.
 */
#include "ProcessSummary.h"

#include <algorithm>
#include <cmath>

using namespace juce;

namespace
{
String decibels(double gain, int decimals)
{
    // A gain of 1.0 gives 0 dB and 0.5 about -6.02 dB; zero has no logarithm, so it is written as
    // -inf.
    return gain > 0.0 ? String(20.0 * std::log10(gain), decimals) : String("-inf");
}

// Past the last of the first frames that is not exact zeros in every channel; 0 when all are.
int soundEnd(const AudioBuffer<float>& audio, int frames)
{
    // Searches from the end, so a block that ends in sound is settled at its last frame. NaN
    // differs from zero and therefore counts as sound.
    for (int end = frames; end > 0; --end)
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            if (audio.getSample(channel, end - 1) != 0.0f)
                return end;
    return 0;
}
} // namespace

void ProcessSummary::add(const AudioBuffer<float>& input, const AudioBuffer<float>& output, int count)
{
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        // The input is read at the output's channel numbers, so it needs at least as many
        // channels.
        const float* inputSamples = input.getReadPointer(channel);
        const float* outputSamples = output.getReadPointer(channel);
        for (int i = 0; i < count; ++i)
        {
            const double in = inputSamples[i];
            const double out = outputSamples[i];
            nonFiniteIn += std::isfinite(in) ? 0 : 1;
            nonFiniteOut += std::isfinite(out) ? 0 : 1;
            if (std::isfinite(out))
                peak = std::max(peak, std::abs(out));
            if (std::isfinite(in) && std::isfinite(out))
            {
                sumOfSquares += (out - in) * (out - in);
                ++compared;
            }
        }
    }
    // frames still counts only the earlier blocks here, so it must grow after both marks are set:
    // with 1024 frames before and sound up to 100 in this block, the mark becomes 1124. A silent
    // block leaves the mark where it was.
    if (const int end = soundEnd(input, count); end > 0)
        inputSoundEnd = frames + end;
    if (const int end = soundEnd(output, count); end > 0)
        outputSoundEnd = frames + end;
    frames += count;
}

String ProcessSummary::text(double sampleRate) const
{
    const auto milliseconds = [&](std::int64_t samples) { return String(1000.0 * static_cast<double>(samples) / sampleRate, 0) + " ms"; };
    // With no pair compared the sum is 0, and dividing by at least 1 gives 0 rather than NaN.
    const double differenceRms = std::sqrt(sumOfSquares / static_cast<double>(std::max<std::int64_t>(1, compared)));
    String summary = "peak " + decibels(peak, 2) + " dBFS, difference RMS " + decibels(differenceRms, 1) + " dBFS, ";
    const std::int64_t tail = inputSoundEnd;
    if (tail == frames)
        summary << "no silent tail in the input";
    else
    {
        // The output's trailing exact zeros, counted from the input's tail on.
        const std::int64_t outputSilentFrom = std::max(tail, outputSoundEnd);
        // For example, at 48000 Hz with 48000 frames, input sound ending at 24000 and output sound
        // at 28800, this reads "silent tail (500 ms) exactly silent after 100 ms".
        summary << "silent tail (" << milliseconds(frames - tail) << ") ";
        if (outputSilentFrom == tail)
            summary << "stayed exactly silent";
        else if (outputSilentFrom < frames)
            summary << "exactly silent after " << milliseconds(outputSilentFrom - tail);
        else
            summary << "NOT silent";
    }
    if (nonFiniteIn > 0 || nonFiniteOut > 0)
        summary << "; non-finite samples (NaN or infinity, left out of the figures): " << nonFiniteIn << " in the input, "
                << nonFiniteOut << " in the output";
    return summary;
}
