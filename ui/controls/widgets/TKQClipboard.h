#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The system clipboard as the text widgets use it (message thread). Tests put their own in place
// for a scope, so clipboard behaviour is checked without an X server.
namespace TKQClipboard
{
void copyText(const juce::String& text);
juce::String readText();

class ScopedReplacement
{
public:
    ScopedReplacement(std::function<void(const juce::String&)> copy, std::function<juce::String()> read);
    ~ScopedReplacement();
    ScopedReplacement(const ScopedReplacement&) = delete;
    ScopedReplacement& operator=(const ScopedReplacement&) = delete;
};
} // namespace TKQClipboard
