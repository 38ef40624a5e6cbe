#pragma once

#include "plugin/TKQAudioParamsForUI.h"

// The audio configuration a sketch is built for: the processor's snapshot without its hub link.
using TKSketchAudioParams = juce::TKQAudioConfiguration;
