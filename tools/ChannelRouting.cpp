#include "ChannelRouting.h"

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

AudioBuffer<float> ChannelRouting::pluginInput(const AudioBuffer<float>& file) const
{
    AudioBuffer<float> input(pluginChannels, file.getNumSamples());
    input.clear();
    for (int channel = 0; channel < pluginChannels; ++channel)
    {
        const int source = fileChannels == 1 ? 0 : channel;
        if (source < fileChannels)
            input.copyFrom(channel, 0, file, source, 0, file.getNumSamples());
    }
    return input;
}

AudioBuffer<float> ChannelRouting::outputFile(const AudioBuffer<float>& file, const AudioBuffer<float>& pluginOutput) const
{
    AudioBuffer<float> output(std::max(fileChannels, pluginChannels), file.getNumSamples());
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        output.copyFrom(channel, 0, channel < pluginChannels ? pluginOutput : file, channel, 0, file.getNumSamples());
    return output;
}

String ChannelRouting::description() const
{
    if (fileChannels == 1 && pluginChannels > 1)
        return "channel 1 on " + (pluginChannels == 2 ? String("both") : "all " + String(pluginChannels)) + " inputs (written as " + String(pluginChannels) + " channels)";
    if (fileChannels < pluginChannels)
        return channelRange(1, fileChannels) + " (plug-in " + channelRange(fileChannels + 1, pluginChannels) + " fed silence, written too)";
    if (fileChannels > pluginChannels)
        return channelRange(1, pluginChannels) + " (" + channelRange(pluginChannels + 1, fileChannels).fromFirstOccurrenceOf(" ", false, false) + " passed through unchanged)";
    return channelRange(1, pluginChannels);
}
