/*
 * Collects keystrokes into a text and, on commit, turns that text into a plain value. Choice
 * numbers take their own path: digits skip the pattern check, and when a second digit may follow,
 * the owner polls choiceCommitDue before committing. commit and cancel leave the pending mark as
 * it is, so the owner must end it with clearChoiceCommit.
 */
#include "ui/controls/input/TKQTypedEntry.h"

#include "ui/controls/input/TKQTypedValueParser.h"
#include "ui/controls/parameter/TKQUnitGlyphs.h"
#include "ui/controls/input/keys.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float caretPhaseStep = 0.015151517f; // one blink per 66 rebuilds

bool lastIsSecond(const juce::String& text, juce::juce_wchar c)
{
    // The last occurrence must be at index 1: "bb" passes, "abb" does not.
    return text.containsChar(c) && text.lastIndexOfChar(c) == 1;
}
} // namespace

TKQTypedEntry::Settings TKQTypedEntry::settingsFor(const TKParamSpec& definition, TKQEntryMode entryMode,
                                                   bool tempoSynced, bool tapTempoKey)
{
    Settings s;
    s.entryMode = entryMode;
    s.tempoSynced = tempoSynced;
    s.tapTempoKey = tapTempoKey;
    s.unitKind = definition.unitCode;
    s.maximum = definition.maxValue;
    s.textAliases = definition.typedPatterns;
    s.choiceValues = definition.typedValues;
    s.hiddenChoices = definition.hiddenChoices;
    return s;
}

TKQTypedEntry::TKQTypedEntry(Settings settingsToUse) : settings(std::move(settingsToUse)) {}

void TKQTypedEntry::setText(const juce::String& newText)
{
    if (newText == text)
        return;
    // Stored before the callback runs, so a callback that calls getText sees the new text.
    text = newText;
    if (onTextChanged)
        onTextChanged(text);
}

void TKQTypedEntry::keystrokeChanged(const juce::String& newText)
{
    setText(newText);
    // Restarts the blink, so the caret is visible right after a keystroke.
    caretPhase = 0.0f;
}

TKQTypedEntry::Outcome TKQTypedEntry::typeCharacter(juce::juce_wchar c, int64_t nowMs)
{
    // These keys have a special meaning only while nothing is typed; later they are checked like
    // any other character.
    if (text.isEmpty())
    {
        if (c == TKQKeys::backquote)
            return Outcome::focusPrevious;
        if ((c == TKQKeys::tapKeyLower || c == TKQKeys::tapKeyUpper) && settings.tapTempoKey)
            return Outcome::tap;
    }
    if (settings.entryMode == TKQEntryMode::choiceNumbers && c >= '0' && c <= '9')
    {
        keystrokeChanged(text + juce::String::charToString(c));
        // commit subtracts 1 from a typed choice, so plain value 9 is typed as 10. From there on a
        // first digit may be the start of a longer number and has to wait.
        if (TKQTypedValueParser::highestSelectableChoice(settings.hiddenChoices) >= 9)
        {
            choiceCommitPending = true;
            lastDigitTimeMs = nowMs;
            return Outcome::appended;
        }
        return Outcome::appendedCommitNow;
    }
    if (text.isEmpty() && juce::CharacterFunctions::isWhitespace(c))
        return Outcome::notTaken;

    const juce::String candidate = text + juce::String::charToString(c);
    // The whole candidate is tested rather than the single character, since the same key can fit
    // in one place and not in another.
    if (TKQTypedValueParser::matchesEntryPattern(settings.entryMode, settings.tempoSynced, candidate))
    {
        keystrokeChanged(candidate);
        return Outcome::appended;
    }
    // Once typing has begun, a refused character is still consumed; with no text it is left for
    // other handlers.
    return text.isNotEmpty() ? Outcome::swallowed : Outcome::notTaken;
}

TKQTypedEntry::Commit TKQTypedEntry::commit(const TKQStepGrid& grid, const std::function<bool(float)>& accepts,
                                            QVNChecked<double> hostTempo)
{
    Commit result;
    if (text.isEmpty())
        return result;

    if (settings.entryMode == TKQEntryMode::choiceNumbers)
    {
        const float typed = static_cast<float>(text.getDoubleValue());
        // Typed choices count from 1 and plain values from 0: "3" gives 2, while "0" is held at 0
        // and so means the same as "1".
        const float choice = grid.snapParameterValueForMode(TKStepMode::fine, std::max(typed - 1.0f, 0.0f));
        result.handled = true;
        result.plainValue = TKQTypedValueParser::nearestAcceptedChoice(choice, settings.maximum, accepts);
        result.typedChoice = result.plainValue.isValid();
        setText({});
        return result;
    }
    using Mode = TKQEntryMode;
    // In the remaining modes nothing is committed: the text stays and handled remains false.
    if (settings.entryMode != Mode::numbers && settings.entryMode != Mode::numbersOrNotes && settings.entryMode != Mode::ratios)
        return result;

    // Aliases come first, so a text that matches one is not parsed as a number.
    const QVNChecked<int> alias = TKQTypedValueParser::aliasIndexFor(settings.textAliases, text);
    if (alias.isValid())
        result.plainValue = static_cast<float>(alias.value());
    else
    {
        const QVNChecked<double> parsed =
            TKQTypedValueParser::parseTypedValue(text, settings.tempoSynced, hostTempo, settings.unitKind);
        if (parsed.isValid())
        {
            const auto value = static_cast<float>(parsed.value());
            result.plainValue = settings.choiceValues.empty()
                                    ? value
                                    : TKQTypedValueParser::plainValueForTypedNumber(settings.choiceValues, value,
                                                                                    settings.maximum);
        }
    }
    // Set even if the text could not be parsed: the entry is used up, and plainValue stays invalid
    // so that there is nothing to apply.
    result.handled = true;
    cancel();
    return result;
}

bool TKQTypedEntry::cancel()
{
    if (settings.entryMode == TKQEntryMode::none)
        return false;
    setText({});
    return settings.entryMode != TKQEntryMode::choiceNumbers;
}

bool TKQTypedEntry::deleteCharacter()
{
    if (settings.entryMode == TKQEntryMode::none || settings.entryMode == TKQEntryMode::choiceNumbers || text.isEmpty())
        return false;
    keystrokeChanged(text.dropLastCharacters(1));
    return true;
}

bool TKQTypedEntry::choiceCommitDue(int64_t nowMs) const
{
    // The comparison is strict: a digit typed at 1000 ms is due from 1251 ms.
    return choiceCommitPending && nowMs - lastDigitTimeMs > choiceCommitDelayMs;
}

bool TKQTypedEntry::advanceCaret()
{
    caretPhase = std::fmod(caretPhase + caretPhaseStep, 1.0f);
    return caretPhase < 0.5f;
}

juce::String TKQTypedEntry::displayText(const juce::String& typed)
{
    juce::String shown = typed;
    juce::String glyph;
    if (lastIsSecond(typed, '#'))
        glyph = unitGlyphFor("#", TKQUnitGlyphStyle::regular);
    else if (lastIsSecond(typed, 'b'))
        glyph = unitGlyphFor("b", TKQUnitGlyphStyle::regular);
    if (glyph.isEmpty())
        return shown.toUpperCase();
    // Only the character at index 1 is replaced: "eb4" is shown as E, the flat glyph and 4, where
    // upper-casing everything would give EB4.
    return typed.substring(0, 1).toUpperCase() + glyph + typed.substring(2).toUpperCase();
}
