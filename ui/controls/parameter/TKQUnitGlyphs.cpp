/*
 * Turns unit names into single glyph characters through a fixed table, puts text in curly quotes,
 * and measures how many physical pixels one unit of a component's width covers. The functions
 * share no state.
 */
#include "ui/controls/parameter/TKQUnitGlyphs.h"

#include <cmath>
#include <limits>

namespace
{
struct UnitGlyphs
{
    const char* unit;
    juce::juce_wchar regular; // also every style where its own glyph is 0
    juce::juce_wchar narrow;
    juce::juce_wchar small;
};

// Units are compared whole, so "dB/Oct" does not match the "dB" entry and the order of the rows
// does not matter.
constexpr UnitGlyphs unitGlyphs[] = {
    { "dB/Oct", 0xE800, 0xEB00, 0xEC00 },
    { "kHz", 0xE801, 0xEB01, 0xEC01 },
    { "Hz", 0xE802, 0xEB02, 0xEC02 },
    { "dB", 0xE803, 0xEB03, 0xEC03 },
    { "%", 0xE804, 0xEB04, 0xEC04 },
    { "s", 0xE805, 0xEB05, 0xEC05 },
    { "ms", 0xE806, 0xEB06, 0xEC06 },
    { "BPM", 0xE808, 0, 0 },
    { "x", 0xE809, 0, 0 },
    { "#", 0x266F, 0, 0 },
    { "b", 0x266D, 0, 0 },
};
} // namespace

juce::String unitGlyphFor(const juce::String& unit, TKQUnitGlyphStyle style)
{
    for (const UnitGlyphs& entry : unitGlyphs)
    {
        if (unit != entry.unit)
            continue;
        // Starts from the regular glyph and replaces it only if the style has its own: "%" in
        // narrow gives 0xEB04, while "BPM" stays at 0xE808 in every style.
        juce::juce_wchar glyph = entry.regular;
        if (style == TKQUnitGlyphStyle::narrow && entry.narrow != 0)
            glyph = entry.narrow;
        else if (style == TKQUnitGlyphStyle::small && entry.small != 0)
            glyph = entry.small;
        return juce::String::charToString(glyph);
    }
    // A unit without an entry, including an empty one, comes back as plain text.
    return unit;
}

juce::String wrapInCurlyQuotes(const juce::String& text)
{
    return juce::String::charToString(0x201C) + text + juce::String::charToString(0x201D);
}

// Returns 0 when there is no component, peer, width or display, so callers must handle 0 before
// dividing by the result. A component 100 wide that covers 150 in its peer on a display of scale 2
// gives 300 / 100 = 3.
float physicalSizeForComponent(juce::Component* component)
{
    if (component == nullptr)
        return 0.0f;
    juce::ComponentPeer* peer = component->getPeer();
    const juce::Rectangle<float> local = component->getLocalBounds().toFloat();
    if (peer == nullptr || local.getWidth() <= 0.0f)
        return 0.0f;
    const juce::Rectangle<int> onScreen = component->localAreaToGlobal(local).getSmallestIntegerContainer();
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(onScreen);
    if (display == nullptr)
        return 0.0f;
    // Measured in the peer's own component, so any scaling between the two is included.
    const float widthInPeer = peer->getComponent().getLocalArea(component, local).getWidth();
    // Rounded up to whole pixels before the division, so the result can lie slightly above the
    // exact ratio.
    const double pixels = std::ceil(static_cast<double>(widthInPeer) * display->scale);
    const double saturated = std::min(pixels, static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<float>(saturated / local.getWidth());
}
