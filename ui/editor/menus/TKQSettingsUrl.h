#pragma once

#include "plugin/TKQAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <array>

// The current settings as a link and back: the product page, "/", the version and a query of
// key=value pairs (joined by "&") for parameters 1..4 that differ from their defaults. Pasting
// also reads key:value pairs joined by "/". Message thread.
namespace TKQSettingsUrl
{
// Plain values indexed by parameter index.
using PlainValues = std::array<float, juce::TKQAudioProcessor::numParameters>;

// The link of any five plain values. Power (parameter 0) is never written.
juce::String parametersToUrl(const PlainValues& plainValues);

// The link of the processor's current values.
juce::String currentSettingsUrl(const juce::TKQAudioProcessor& processor);

// The longest text read as settings. A link holds the product page, the version and at most a few pairs; a
// clipboard longer than this holds something else (a document, a file pasted by mistake).
inline constexpr int maxTextLength = 4096;

// Whether text names this product and is no longer than a link can be, the condition for offering "Paste
// From Clipboard".
bool mayHoldSettings(const juce::String& text);

enum class PasteOutcome
{
    applied, // every parameter was set: the named ones from the text, the others to their defaults
    refused, // the text does not name this product or is too long: nothing changed, no undo step
};

// Sets the parameters the text names and resets every other one (power included) to its
// default, as one undo step. Unknown keys are ignored; a value without a leading number reads 0;
// each parameter snaps and clamps what it is given.
PasteOutcome pasteParametersFromText(juce::TKQAudioProcessor& processor, const juce::String& text);
} // namespace TKQSettingsUrl
