#pragma once

#include "base/SandboxedHome.h"
#include "plugin/TKQAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// A test with the product's processor in a home of its own (it reads and may write the user's preset
// file), on a test thread that is also the message thread.
class ProcessorInItsOwnHome : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI messageThread;
    SandboxedHome home { "qvn-processor-home" };
    // Made in the home, and gone before it.
    std::unique_ptr<juce::TKQAudioProcessor> processor = std::make_unique<juce::TKQAudioProcessor>();
};
