#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// How qvn_plugin_host routes a file's channels through a plug-in, as a DAW routes a track into
// an insert: a mono file feeds every plug-in input; otherwise file channel n feeds input n, a
// missing input gets silence, and the file's channels beyond the plug-in's pass through unchanged.
class ChannelRouting
{
public:
    ChannelRouting(int fileChannels, int pluginChannels);

    // The plug-in's input, numPluginChannels wide.
    juce::AudioBuffer<float> pluginInput(const juce::AudioBuffer<float>& file) const;
    // The file to write: the plug-in's channels, then the file's unprocessed ones.
    juce::AudioBuffer<float> outputFile(const juce::AudioBuffer<float>& file,
                                        const juce::AudioBuffer<float>& pluginOutput) const;
    // Which channels were processed, e.g. "channels 1-2 (3-6 passed through unchanged)".
    juce::String description() const;

private:
    int fileChannels;
    int pluginChannels;
};
