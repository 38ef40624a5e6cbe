#include "ui/controls/widgets/TKQLineBreaks.h"

namespace
{
constexpr juce::juce_wchar zeroWidthSpace = 0x200b;

bool isBreak(juce::juce_wchar c)
{
    return c == '\n' || c == '\r' || c == 0x0b || c == 0x0c || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The text with each break replaced: by `each`, and the LF of a CR LF by `secondOfPair`, or dropped when it is 0.
juce::String replacingBreaks(const juce::String& text, juce::juce_wchar each, juce::juce_wchar secondOfPair,
                             bool afterCarriageReturn)
{
    bool any = false;
    for (auto p = text.getCharPointer(); !p.isEmpty() && !any;)
        any = isBreak(p.getAndAdvance());
    if (!any)
        return text;
    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8() * 3 + 4); // a one-byte break may become three
    juce::juce_wchar before = afterCarriageReturn ? juce::juce_wchar('\r') : 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c == '\n' && before == '\r')
        {
            if (secondOfPair != 0)
                out += secondOfPair;
        }
        else
            out += isBreak(c) ? each : c;
        before = c;
    }
    return out;
}
} // namespace

namespace TKQLineBreaks
{
juce::String shownOnOneLine(const juce::String& text, bool afterCarriageReturn)
{
    return replacingBreaks(text, mark, zeroWidthSpace, afterCarriageReturn);
}

juce::String joinedWithSpaces(const juce::String& text) { return replacingBreaks(text, ' ', 0, false); }
} // namespace TKQLineBreaks
