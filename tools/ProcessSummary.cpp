#include "ProcessSummary.h"

#include <cmath>

using namespace juce;

namespace
{
String decibels(double gain, int decimals)
{
    return gain > 0.0 ? String(20.0 * std::log10(gain), decimals) : String("-inf");
}

// Where the trailing run of exact zeros in every channel starts, not before from.
int silentFrom(const AudioBuffer<float>& audio, int from)
{
    int start = audio.getNumSamples();
    while (start > from)
    {
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            if (audio.getSample(channel, start - 1) != 0.0f)
                return start;
        --start;
    }
    return start;
}

struct Figures
{
    double peak = 0.0;
    double differenceRms = 0.0;
    int nonFiniteIn = 0;
    int nonFiniteOut = 0;
};

Figures measure(const AudioBuffer<float>& input, const AudioBuffer<float>& output)
{
    Figures figures;
    double sumOfSquares = 0.0;
    int compared = 0;
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const double in = input.getSample(channel, i);
            const double out = output.getSample(channel, i);
            figures.nonFiniteIn += std::isfinite(in) ? 0 : 1;
            figures.nonFiniteOut += std::isfinite(out) ? 0 : 1;
            if (std::isfinite(out))
                figures.peak = std::max(figures.peak, std::abs(out));
            if (std::isfinite(in) && std::isfinite(out))
            {
                sumOfSquares += (out - in) * (out - in);
                ++compared;
            }
        }
    figures.differenceRms = std::sqrt(sumOfSquares / std::max(1, compared));
    return figures;
}

String silentTail(const AudioBuffer<float>& input, const AudioBuffer<float>& output, double sampleRate)
{
    const auto milliseconds = [&](int samples) { return String(1000.0 * samples / sampleRate, 0) + " ms"; };
    const int tail = silentFrom(input, 0);
    const int length = input.getNumSamples() - tail;
    if (length == 0)
        return "no silent tail in the input";
    const int outputSilentFrom = silentFrom(output, tail);
    if (outputSilentFrom == tail)
        return "silent tail (" + milliseconds(length) + ") stayed exactly silent";
    if (outputSilentFrom < output.getNumSamples())
        return "silent tail (" + milliseconds(length) + ") exactly silent after " + milliseconds(outputSilentFrom - tail);
    return "silent tail (" + milliseconds(length) + ") NOT silent";
}
} // namespace

String summariseProcessing(const AudioBuffer<float>& input, const AudioBuffer<float>& output, double sampleRate)
{
    const Figures figures = measure(input, output);
    String summary = "peak " + decibels(figures.peak, 2) + " dBFS, difference RMS " + decibels(figures.differenceRms, 1) + " dBFS, " + silentTail(input, output, sampleRate);
    if (figures.nonFiniteIn > 0 || figures.nonFiniteOut > 0)
        summary << "; non-finite samples (NaN or infinity, left out of the figures): " << figures.nonFiniteIn
                << " in the input, " << figures.nonFiniteOut << " in the output";
    return summary;
}
