/*
 * Sends text copies and reads to the system clipboard, or to the functions a ScopedReplacement has
 * put in place.
 */
#include "ui/controls/widgets/TKQClipboard.h"

namespace TKQClipboard
{
namespace
{
std::function<void(const juce::String&)> replacementCopy;
std::function<juce::String()> replacementRead;
} // namespace

void copyText(const juce::String& text)
{
    if (replacementCopy)
        replacementCopy(text);
    else
        juce::SystemClipboard::copyTextToClipboard(text);
}

juce::String readText() { return replacementRead ? replacementRead() : juce::SystemClipboard::getTextFromClipboard(); }

ScopedReplacement::ScopedReplacement(std::function<void(const juce::String&)> copy, std::function<juce::String()> read)
{
    replacementCopy = std::move(copy);
    replacementRead = std::move(read);
}

ScopedReplacement::~ScopedReplacement()
{
    // Clears both functions instead of bringing back earlier ones, so after a nested replacement
    // ends the system clipboard is used again.
    replacementCopy = nullptr;
    replacementRead = nullptr;
}
} // namespace TKQClipboard
