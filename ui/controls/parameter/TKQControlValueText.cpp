// The value text of a parameter control: the typed text with its caret, or the current value with its
// unit glyph, as styled runs for the painter.

#include "ui/controls/parameter/TKQControl.h"

#include "plugin/ParameterFormatting.h"
#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQControlColours.h"
#include "ui/controls/parameter/TKQControlPainter.h"
#include "ui/controls/parameter/TKQUnitGlyphs.h"
#include "ui/sk/SkFontTypes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t outlineColour = 0xff111111;
constexpr float unitAlpha = 0.6f;
// Size of the space before the unit, as a share of the text size: 18 gives 4.5.
constexpr float spaceScale = 0.25f;

// Replaces the alpha byte and keeps the colour; alpha above 255 is capped so that it fits its
// byte.
uint32_t withAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00ffffffu) | (std::min(alpha, 255u) << 24); }

std::vector<TKQTextStyle::Coordinate> axesOf(const TKParamSpec::TextStyle& style)
{
    std::vector<TKQTextStyle::Coordinate> axes;
    // A tag is packed from exactly four characters, so settings with a tag of another length are
    // left out.
    for (const auto& [tag, value] : style.settings)
        if (tag.size() == 4)
            axes.push_back({ SkSetFourByteTag(tag[0], tag[1], tag[2], tag[3]), static_cast<float>(value) });
    return axes;
}

// The record keeps a font kind as its number.
TKQFontKind fontKindOf(const TKParamSpec::TextStyle& style) { return static_cast<TKQFontKind>(style.kind); }

TKQTextStyle runStyle(const TKParamSpec::TextStyle& style, TKQFontKind kind, uint32_t colour, float size)
{
    return TKQTextStyle(kind, colour, TKQTextAlign::centre, outlineColour, 0, size, axesOf(style));
}
} // namespace

// Any code other than 1 or 2 centres the text.
TKQTextAlign TKQControl::valueTextAlignOf(int32_t auxCode)
{
    if (auxCode == 1)
        return TKQTextAlign::left;
    if (auxCode == 2)
        return TKQTextAlign::right;
    return TKQTextAlign::centre;
}

void TKQControl::layoutValueText(TKQTextRunList& list, const ValueTextRequest& request)
{
    static const TKParamSpec::TextStyle fallbackStyle { static_cast<int32_t>(TKQFontKind::numbers), 18.0f, {} };
    const TKParamSpec::TextStyle* style = definition.textStyles.empty() ? &fallbackStyle : &definition.textStyles.front();
    const Painter::Data& data = painter->pending();

    juce::String text;
    juce::String unit;
    bool accepted = true;
    if (request.typed == 1)
        text = TKQTypedEntry::displayText(request.text.value());
    else
    {
        const int32_t value = request.value.value();
        accepted = parameter->isValidValue(static_cast<float>(value));
        if (request.line != 2)
        {
            const FormattedParameterValue formatted =
                formatParameterValue(parameterIndex, true, data.language, false, static_cast<float>(value));
            text = formatted.text;
            // Values shown by a label take the second text style if there is one. The choice also
            // affects the unit below, whose glyph style and size follow the chosen style.
            if (formatted.fromValueLabel && definition.textStyles.size() > 1)
                style = &definition.textStyles[1];
        }
        if (request.line != 1)
        {
            TKQUnitGlyphStyle glyphStyle = TKQUnitGlyphStyle::regular;
            if (fontKindOf(*style) == TKQFontKind::variableText)
                glyphStyle = definition.controlKind == TKControlKind::slider ? TKQUnitGlyphStyle::small
                                                                             : TKQUnitGlyphStyle::narrow;
            unit = unitGlyphFor(parameterUnitLabel(parameterIndex, false, static_cast<float>(value)), glyphStyle);
        }
    }

    uint32_t colour = controlTextColour(definition, data.theme, data.obscured);
    // A value the parameter does not accept is shown at half alpha. The unit's alpha derives from
    // this colour, so it fades too: 255 becomes 127, and the unit gets 127 * 0.6, cut to 76.
    if (!accepted)
        colour = withAlpha(colour, (colour >> 24) / 2);

    list.runs.clear();
    list.total = 0.0f;
    list.alignment = valueTextAlignOf(definition.auxCode);
    const TKQFontKind kind = fontKindOf(*style);
    appendTextRun(list, text.toStdString(), runStyle(*style, kind, colour, style->size));
    if (unit.isNotEmpty())
    {
        // Variable text gets no space before its unit, and the unit is one size smaller instead.
        if (kind != TKQFontKind::variableText)
            appendTextRun(list, " ", runStyle(*style, kind, colour, spaceScale * style->size));
        const auto alpha = static_cast<uint32_t>(static_cast<float>(colour >> 24) * unitAlpha);
        const float size = kind == TKQFontKind::variableText ? style->size - 1.0f : style->size;
        appendTextRun(list, unit.toStdString(), runStyle(*style, TKQFontKind::numbers, withAlpha(colour, alpha), size));
    }
    if (request.typed == 1)
    {
        // The caret run is added even while hidden, with zero alpha, so the line keeps its width
        // and centred text does not shift as the caret blinks.
        const bool caretShown = typedEntry.advanceCaret();
        appendTextRun(list, "|", runStyle(*style, kind, caretShown ? colour : withAlpha(colour, 0), style->size));
    }
    // Set last, because drawTextRuns draws nothing until it sees this flag.
    list.ready.store(true);
}

// Lays the text out in a new object on each call, so a text already published is not rebuilt while
// the render thread may be drawing it. While typing, each call also advances the caret. The
// returned bounds cover the first line only, before placement in a box.
juce::Rectangle<float> TKQControl::rebuildValueText()
{
    auto text = std::make_shared<TKQValueTextData>();
    if (typedEntry.isTyping())
    {
        ValueTextRequest request;
        request.typed = 1;
        request.text = typedEntry.getText();
        layoutValueText(text->first, request);
    }
    else
    {
        ValueTextRequest request;
        // The normalised value is scaled to the grid's range and snapped in fine mode before it
        // becomes a whole number.
        request.value = static_cast<int32_t>(grid.snapParameterValueForMode(TKStepMode::fine, normalisedValue.load() * grid.maximum()));
        // Sketch controls lay out the value and the unit as two separate lines from the same
        // request.
        if (sketchKind)
        {
            request.line = 1;
            layoutValueText(text->first, request);
            request.line = 2;
            layoutValueText(text->second, request);
        }
        else
            layoutValueText(text->first, request);
    }
    // Measured before the move below, which leaves text null.
    const SkRect bounds = textRunsUnion(text->first);
    painter->pending().text = std::move(text);
    publishPainterData();
    return { bounds.fLeft, bounds.fTop, bounds.width(), bounds.height() };
}
