#pragma once

#include "plugin/IdleTestProcessor.h"
#include "plugin/TKQAudioParameter.h"
#include "plugin/TKQPluginState.h"
#include "product/ProductDSPDefinition.h"

#include <array>

// The smallest processor the presets work with: main buses of the given width, the five
// parameters at their defaults and the plug-in state.
class PresetTestProcessor : public IdleTestProcessor
{
public:
    explicit PresetTestProcessor(const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo())
        : IdleTestProcessor(BusesProperties().withInput("Input", layout, true).withOutput("Output", layout, true))
    {
        const float defaults[] = { 1, 6, 2, 1, 0 };
        for (int i = 0; i < 5; ++i)
        {
            parameters[static_cast<size_t>(i)] = new juce::TKQAudioParameter(i, defaults[i]);
            addParameter(parameters[static_cast<size_t>(i)]);
        }
    }

    // Plain values of the five parameters.
    std::array<float, 5> plainValues() const
    {
        std::array<float, 5> values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = parameters[i]->value.load();
        return values;
    }

    void setPlain(size_t index, float plain)
    {
        parameters[index]->setValueNotifyingHost(plain / paramSpecs[index].maxValue);
    }

    const juce::String getName() const override { return "PresetTest"; }
    // The product's processor takes MIDI (its parameters can be learnt).
    bool acceptsMidi() const override { return true; }

    std::array<juce::TKQAudioParameter*, 5> parameters {};
    TKQPluginState pluginState;
};
