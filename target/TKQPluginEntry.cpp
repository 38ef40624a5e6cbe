#include "plugin/TKQAudioProcessor.h"
#include "ui/editor/TKQAudioProcessorEditor.h"

// The plug-in target's entry points. The editor functions live here, next to the factory every
// format wrapper pulls in, so the linker always finds them; the processor library, its tests and its
// benchmarks never link the editor or the interface libraries under it.

// JUCE's format wrappers create each instance through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new juce::TKQAudioProcessor();
}

namespace juce
{
AudioProcessorEditor* TKQAudioProcessor::createEditor()
{
    return new TKQAudioProcessorEditor(*this);
}

bool TKQAudioProcessor::hasEditor() const
{
    return true;
}
}
