#pragma once

#include "plugin/TKQAudioParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Sets a parameter and tells the host and the listeners. The product's parameters hide JUCE's
// setValueNotifyingHost so that listeners hear the snapped value; call theirs where there is one.
inline void setParameterNotifyingHost(juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    if (auto* own = dynamic_cast<juce::TKQAudioParameter*>(&parameter))
        own->setValueNotifyingHost(normalisedValue);
    else
        parameter.setValueNotifyingHost(normalisedValue);
}
