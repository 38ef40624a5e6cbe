#pragma once

#include "plugin/PresetTestProcessor.h"
#include "plugin/TKQStateBlob.h"

// The smallest processor that saves and restores the product's state: the preset test
// processor with the state calls of the product's processor.
class StateTestProcessor : public PresetTestProcessor
{
public:
    void getStateInformation(juce::MemoryBlock& destData) override { TKQStateBlob::write(*this, pluginState, destData); }
    void setStateInformation(const void* data, int sizeInBytes) override { TKQStateBlob::read(*this, pluginState, data, sizeInBytes); }

    const juce::String getName() const override { return "StateTest"; }
};
