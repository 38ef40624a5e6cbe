#include "plugin/TKQAudioProcessor.h"

// JUCE's format wrappers create each instance through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new juce::TKQAudioProcessor();
}
