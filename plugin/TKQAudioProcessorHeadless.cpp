#include "plugin/TKQAudioProcessor.h"

// The processor without an editor, for the tests, benchmarks and tools that run it headless; the
// plug-in target defines these two with its editor instead (target/TKQPluginEntry.cpp).
namespace juce
{
AudioProcessorEditor* TKQAudioProcessor::createEditor()
{
    return nullptr;
}

bool TKQAudioProcessor::hasEditor() const
{
    return false;
}
}
