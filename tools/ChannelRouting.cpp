/*
 * Converts between a file's interleaved frames and the plug-in's per-channel buffer, and words the
 * routing for the user. toPlugin fills the input for a block; toOutput later merges the processed
 * buffer with the same file frames, so the caller must keep those until then. Nothing is carried
 * from block to block.
 */
#include "ChannelRouting.h"

#include <algorithm>

using namespace juce;

namespace
{
// "channel 3" or "channels 3-6", counting from 1.
String channelRange(int first, int last)
{
    return first == last ? "channel " + String(first) : "channels " + String(first) + "-" + String(last);
}
} // namespace

ChannelRouting::ChannelRouting(int fileChannels_, int pluginChannels_)
    : fileChannels(fileChannels_), pluginChannels(pluginChannels_)
{
}

void ChannelRouting::toPlugin(const float* fileFrames, int frames, AudioBuffer<float>& pluginInput) const
{
    for (int channel = 0; channel < pluginChannels; ++channel)
    {
        // For a mono file every input reads source 0. Otherwise 2 file channels into 4 inputs give
        // sources 0 and 1, then silence for 2 and 3.
        const int source = fileChannels == 1 ? 0 : channel;
        float* into = pluginInput.getWritePointer(channel);
        if (source >= fileChannels)
            std::fill(into, into + frames, 0.0f);
        else
            for (int i = 0; i < frames; ++i)
                into[i] = fileFrames[i * fileChannels + source];
    }
}

void ChannelRouting::toOutput(const float* fileFrames, const AudioBuffer<float>& pluginOutput, int frames, float* outputFrames) const
{
    const int channels = outputChannels();
    for (int channel = 0; channel < channels; ++channel)
    {
        // Past the plug-in's channels the file is the wider side, so channels equals fileChannels:
        // with 6 file and 2 plug-in channels, channel 4 of frame 10 is value 64 in both arrays.
        if (channel < pluginChannels)
        {
            const float* from = pluginOutput.getReadPointer(channel);
            for (int i = 0; i < frames; ++i)
                outputFrames[i * channels + channel] = from[i];
        }
        else
            for (int i = 0; i < frames; ++i)
                outputFrames[i * channels + channel] = fileFrames[i * fileChannels + channel];
    }
}

String ChannelRouting::description() const
{
    if (fileChannels == 1 && pluginChannels > 1)
        return "channel 1 on " + (pluginChannels == 2 ? String("both") : "all " + String(pluginChannels)) + " inputs (written as " + String(pluginChannels) + " channels)";
    if (fileChannels < pluginChannels)
        return channelRange(1, fileChannels) + " (plug-in " + channelRange(fileChannels + 1, pluginChannels) + " fed silence, written too)";
    // The cut at the first space drops the repeated word: "channels 3-6" becomes "3-6".
    if (fileChannels > pluginChannels)
        return channelRange(1, pluginChannels) + " (" + channelRange(pluginChannels + 1, fileChannels).fromFirstOccurrenceOf(" ", false, false) + " passed through unchanged)";
    return channelRange(1, pluginChannels);
}
