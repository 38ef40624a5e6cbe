/*
 * Turns text typed into a control into a number, and finds the choice or plain value that a number
 * selects. matchesEntryPattern judges text while it grows, so it lets through texts in which
 * parseTypedValue finds no value, such as a lone minus sign. parseTypedValue picks the reading
 * from the first character and the separators, and hands notes and note lengths to the helpers
 * noteFrequency and noteLength. The other functions search lists of aliases, values or hidden
 * flags and keep nothing between calls.
 */
#include "ui/controls/input/TKQTypedValueParser.h"

#include "product/TKParamCodes.h"

#include <cmath>

namespace
{
bool fullMatch(const char* pattern, const juce::String& text)
{
    return std::regex_match(text.toStdString(), std::regex(pattern));
}

// The last occurrence of the character is the second character of the text.
bool lastIsSecond(const juce::String& text, juce::juce_wchar c)
{
    // In "bb3" the last b sits at index 1 and counts as a flat; a lone "b" has it at index 0 and
    // stays a note name.
    return text.containsChar(c) && text.lastIndexOfChar(c) == 1;
}

QVNChecked<double> noteFrequency(const juce::String& text)
{
    // Semitone numbers in which 69 is the A at 440 Hz. The letter must be A to G, which
    // parseTypedValue checks before it calls.
    static const int baseNotes[] = { 69, 71, 60, 62, 64, 65, 67 }; // A B C D E F G
    const juce::juce_wchar letter = juce::CharacterFunctions::toUpperCase(text[0]);
    int note = baseNotes[letter - 'A'];
    if (lastIsSecond(text, '#'))
        note += 1;
    if (lastIsSecond(text, 'b'))
        note -= 1;

    if (text.containsAnyOf("0123456789"))
    {
        // Takes the run of digits at the end, then looks one character back for a minus: "C-1"
        // gives the digits 1 and the octave -1.
        int start = text.length();
        while (start > 0 && juce::CharacterFunctions::isDigit(text[start - 1]))
            --start;
        const juce::String digits = text.substring(start);
        if (digits.isNotEmpty())
        {
            int octave = digits.getIntValue();
            if (start > 0 && text[start - 1] == '-')
                octave = -octave;
            if (octave >= -1 && octave <= 10)
            {
                // The table already stands in octave 4, hence the 48: "C#4" is 61 + 48 - 48 = 61.
                // "Cb-1" comes to -1 and "B#10" to 144, so both are refused.
                note = note + 12 * octave - 48;
                if (note < 0 || note > 143)
                    return {};
            }
        }
    }
    // The factor is the twelfth root of two, so twelve semitones double the frequency: note 81
    // gives 880 Hz.
    return 440.0 * std::pow(1.0594630943592953, note - 69);
}

QVNChecked<double> noteLength(const juce::StringArray& parts, double tempo, int unitKind)
{
    const juce::String& b = parts[1];
    // Number reading stops at the suffix, so "4T" gives 4 here and its last letter is examined
    // separately below.
    const double denominator = b.getDoubleValue();
    if (denominator == 0.0)
        return {};
    double r = parts[0].getDoubleValue() / denominator;
    const juce::juce_wchar last = b.getLastCharacter();
    if (last == 'T' || last == 't')
        r *= 2.0 / 3.0;
    else if (last == 'D' || last == 'd')
        r *= 1.5;
    // A whole note lasts four beats of 60 / tempo seconds. "1/4T" at tempo 120 is 0.25 x 2/3 x 2 =
    // 0.333 seconds, returned as 333 ms or 3 Hz by unit.
    const double seconds = r * 240.0 / tempo;
    if (unitKind == TKUnitCode::milliseconds)
        return seconds * 1000.0;
    if (unitKind == TKUnitCode::hertz)
    {
        if (!(seconds > 0.0))
            return {};
        return 1.0 / seconds;
    }
    return seconds;
}
} // namespace

namespace TKQTypedValueParser
{
bool matchesEntryPattern(TKQEntryMode entryMode, bool tempoSynced, const juce::String& text)
{
    switch (entryMode)
    {
    case TKQEntryMode::numbers:
        // Nearly every part of these patterns is optional, because the text is tested while
        // incomplete: "", "-" and "1." must pass.
        return tempoSynced ? fullMatch(R"(^\-?\d*[\.\/]?\d*[KkTtDd]?$)", text) : fullMatch(R"(^\-?\d*\.?\d*[Kk]?$)", text);
    case TKQEntryMode::numbersOrNotes:
        return fullMatch(R"(^\-?\d*\.?\d*[Kk]?$|^[A-Ga-g][#b]?\-?\d*$)", text);
    case TKQEntryMode::ratios:
        return fullMatch(R"(^\d*\/?\d*$)", text);
    default:
        return false;
    }
}

QVNChecked<double> parseTypedValue(const juce::String& typed, bool tempoSynced, QVNChecked<double> hostTempo,
                                   int unitKind)
{
    const juce::String text = typed.trim();
    if (text.isEmpty())
        return {};
    if (juce::String("ABCDEFGabcdefg").containsChar(text[0]))
        return noteFrequency(text);
    if (!text.containsAnyOf("0123456789"))
        return {};

    if (text.containsChar('/'))
    {
        juce::StringArray parts;
        parts.addTokens(text, "/", "");
        parts.removeEmptyStrings(); // "1/" while still typing reads as 1
        // Without a usable tempo the same text is an ordinary ratio: "1/4" gives 0.25.
        const bool usableTempo = tempoSynced && hostTempo.isValid() && hostTempo.value() != 0.0;
        if (parts.size() == 2)
        {
            if (usableTempo)
                return noteLength(parts, hostTempo.value(), unitKind);
            const double denominator = parts[1].getDoubleValue();
            if (denominator == 0.0)
                return {};
            return parts[0].getDoubleValue() / denominator;
        }
        return text.getDoubleValue();
    }
    const int k = text.indexOfAnyOf("kK");
    // Drops the suffix before scaling, so "1.5k" gives 1500.
    if (k >= 0)
        return text.substring(0, k).getDoubleValue() * 1000.0;
    return text.getDoubleValue();
}

QVNChecked<int> aliasIndexFor(const std::vector<std::regex>& aliases, const juce::String& text)
{
    const std::string utf8 = text.toStdString();
    // Order decides when several aliases match, since the first one wins.
    for (size_t i = 0; i < aliases.size(); ++i)
        if (std::regex_match(utf8, aliases[i]))
            return static_cast<int>(i);
    return {};
}

float plainValueForTypedNumber(const std::vector<float>& choiceValues, float typed, float maximum)
{
    if (choiceValues.empty() || typed < choiceValues.front())
        return 0.0f;
    if (typed > choiceValues.back())
        return maximum;
    for (size_t i = 0; i + 1 < choiceValues.size(); ++i)
    {
        if (typed == choiceValues[i])
            return static_cast<float>(i);
        // With values 10, 20, 40 a typed 31 is 9 from 40 and 11 from 20, giving index 2; 30 is a
        // tie and gives index 1.
        if (typed < choiceValues[i + 1])
            return static_cast<float>(choiceValues[i + 1] - typed < typed - choiceValues[i] ? i + 1 : i);
    }
    return static_cast<float>(choiceValues.size() - 1);
}

int highestSelectableChoice(const std::vector<bool>& hiddenChoices)
{
    // The size becomes an int before 1 is subtracted, so an empty list starts at -1 and skips the
    // loop.
    for (int i = static_cast<int>(hiddenChoices.size()) - 1; i >= 0; --i)
        if (!hiddenChoices[static_cast<size_t>(i)])
            return i;
    return -1;
}

QVNChecked<float> nearestAcceptedChoice(float choice, float maximum, const std::function<bool(float)>& accepts)
{
    if (accepts(choice))
        return choice;
    QVNChecked<float> below;
    for (float v = choice - 1.0f; v >= 0.0f; v -= 1.0f)
        if (accepts(v))
        {
            below = v;
            break;
        }
    QVNChecked<float> above;
    for (float v = choice + 1.0f; v <= maximum; v += 1.0f)
        if (accepts(v))
        {
            above = v;
            break;
        }
    // The strict comparison sends ties upward: from 3, with 1 and 5 accepted, the result is 5. If
    // one side found nothing, the other is returned.
    if (below.isValid() && above.isValid())
        return (choice - below.value() < above.value() - choice) ? below : above;
    return below.isValid() ? below : above;
}
} // namespace TKQTypedValueParser
