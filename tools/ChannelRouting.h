#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// How qvn_plugin_host routes a file's channels through a plug-in, as a DAW routes a track into
// an insert: a mono file feeds every plug-in input; otherwise file channel n feeds input n, a
// missing input gets silence, and the file's channels beyond the plug-in's pass through unchanged.
// Block by block: the file's frames come and go interleaved, the plug-in's as a buffer.
class ChannelRouting
{
public:
    ChannelRouting(int fileChannels, int pluginChannels);

    // The channels written: the plug-in's, then the file's unprocessed ones.
    int outputChannels() const { return std::max(fileChannels, pluginChannels); }

    // The plug-in's input for frames of the file (fileChannels values each) into the first frames
    // of pluginInput, which holds at least the plug-in's channels.
    void toPlugin(const float* fileFrames, int frames, juce::AudioBuffer<float>& pluginInput) const;
    // The frames to write (outputChannels() values each): the plug-in's output for its channels, the
    // file's own samples for the channels past them.
    void toOutput(const float* fileFrames, const juce::AudioBuffer<float>& pluginOutput, int frames, float* outputFrames) const;

    // Which channels were processed, e.g. "channels 1-2 (3-6 passed through unchanged)".
    juce::String description() const;

private:
    int fileChannels;
    int pluginChannels;
};
