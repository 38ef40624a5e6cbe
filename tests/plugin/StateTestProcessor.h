#pragma once

#include "plugin/TKQAudioParameter.h"
#include "plugin/TKQPluginState.h"
#include "plugin/TKQStateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The smallest processor that saves and restores the product's state: the five parameters at
// their defaults and the plug-in state, with the state calls of the product's processor.
class StateTestProcessor : public juce::AudioProcessor
{
public:
    StateTestProcessor()
    {
        const float defaults[] = { 1, 6, 2, 1, 0 };
        for (int i = 0; i < 5; ++i)
        {
            parameters[static_cast<size_t>(i)] = new juce::TKQAudioParameter(i, defaults[i]);
            addParameter(parameters[static_cast<size_t>(i)]);
        }
    }

    void getStateInformation(juce::MemoryBlock& destData) override { TKQStateBlob::write(*this, pluginState, destData); }
    void setStateInformation(const void* data, int sizeInBytes) override { TKQStateBlob::read(*this, pluginState, data, sizeInBytes); }

    const juce::String getName() const override { return "StateTest"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    std::array<juce::TKQAudioParameter*, 5> parameters {};
    TKQPluginState pluginState;
};
