#pragma once

#include "ScratchFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Loads a built VST3 or LV2 bundle the way a DAW does, without a display, and drives it:
// parameters by name, audio in host-sized blocks, bypass, state. Message thread only; the
// caller owns JUCE's message manager (ScopedJuceInitialiser_GUI).
class QvnHeadlessHost
{
public:
    // Loads exactly the named bundle: a ".vst3" file or folder as VST3, a ".lv2" folder as LV2
    // (no other bundle is searched, so an installed copy cannot stand in for it). Throws
    // std::runtime_error with a one-line message naming the bundle on failure.
    explicit QvnHeadlessHost(const juce::File& bundle);
    ~QvnHeadlessHost();

    juce::AudioPluginInstance& plugin() { return *instance; }
    const juce::String& formatName() const { return format; }
    // The channels process() hands the plug-in: the wider of its input and output.
    int numChannels() const;

    // Null when the plug-in has no parameter with that name.
    juce::AudioProcessorParameter* parameterNamed(const juce::String& name) const;
    // A parameter with at most this many steps is a list of values to a user; one with more (a
    // continuous one has about 2^31) is a range, never walked step by step.
    static constexpr int maxListedSteps = 1024;
    static bool isListed(const juce::AudioProcessorParameter& parameter) { return parameter.getNumSteps() <= maxListedSteps; }
    // The texts of the parameter's steps in order; for a range, the texts of its two ends.
    juce::StringArray valueTexts(const juce::AudioProcessorParameter& parameter) const;
    // What a user may write for the parameter, for a message after a value that names none.
    juce::String allowedValues(const juce::AudioProcessorParameter& parameter) const;
    // The normalised value that valueText names: for a list, the step as ChoiceValueText.h reads
    // it (its text in any case, a bit depth without " Bit", or its index); for a range, what the
    // parameter itself reads from the text, when its text for that value shows the same (a
    // number equal to the shown digits). Nullopt when it names none.
    std::optional<float> valueForText(const juce::AudioProcessorParameter& parameter, const juce::String& valueText) const;
    // Sets the parameter to the value valueText names; false if it names none.
    bool setParameterByText(const juce::String& name, const juce::String& valueText);

    void prepare(double sampleRate, int blockSize);

    // Runs the whole buffer through the plug-in in blocks of blockSize (the last one shorter).
    // The buffer holds at least numChannels() channels (std::invalid_argument otherwise).
    // beforeBlock, when given, runs before each block with the block's start sample.
    void process(juce::AudioBuffer<float>& audio, int blockSize, bool bypassed,
                 const std::function<void(int)>& beforeBlock = {});

    juce::MemoryBlock saveState();
    void restoreState(const juce::MemoryBlock& state);

private:
    // Holds the LV2 format's temporary files; declared first so it goes after the format.
    std::optional<ScratchFolder> lv2Scratch;
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String format;
};

std::vector<std::string> toStdStrings(const juce::StringArray& texts);
