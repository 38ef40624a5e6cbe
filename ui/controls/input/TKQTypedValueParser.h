#pragma once

// Reading the text typed into a focused control: which partial texts an entry mode accepts, and the
// value a finished text stands for. Pure functions; any thread.

#include "vector/QVNChecked.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <regex>
#include <vector>

// What a control takes as typed text.
enum class TKQEntryMode
{
    none = 0,
    numbers = 1,        // with an optional "k" (and, for tempo-synced controls, note lengths such as "1/4T")
    choiceNumbers = 2,  // the number of a choice, digit by digit
    numbersOrNotes = 3, // numbers, or note names ("C#4", "Bb3", "a")
    ratios = 4          // "3/2"
};

namespace TKQTypedValueParser
{
// Whether the whole text is a valid entry (or the start of one) in a mode. none and choiceNumbers
// accept no text here (choice numbers take digits one by one).
bool matchesEntryPattern(TKQEntryMode entryMode, bool tempoSynced, const juce::String& text);

// The value a text stands for: a note name in hertz, a note length (with a host tempo, for
// tempo-synced controls: milliseconds for unit kind 8, hertz for 5, else seconds), a ratio, a number
// with "k" for thousands, or a plain number. Invalid when the text holds none of them, a note lies
// outside the note range, or a ratio divides by zero.
QVNChecked<double> parseTypedValue(const juce::String& text, bool tempoSynced, QVNChecked<double> hostTempo,
                                   int unitKind);

// The index of the first alias that matches the whole text; invalid when none does.
QVNChecked<int> aliasIndexFor(const std::vector<std::regex>& aliases, const juce::String& text);

// A typed number turned into a plain value through the numbers that stand for the plain values
// (sorted ascending): below the first, 0; otherwise the index of the nearer entry, the lower one on a
// tie; above the last, the maximum.
float plainValueForTypedNumber(const std::vector<float>& choiceValues, float typed, float maximum);

// The highest choice that typed selection can reach (its hidden flag clear); -1 when none can.
int highestSelectableChoice(const std::vector<bool>& hiddenChoices);

// The accepted choice nearest to choice (itself first), searching down to 0 and up to the maximum in
// whole steps; the upper one on a tie. Invalid when no value is accepted.
QVNChecked<float> nearestAcceptedChoice(float choice, float maximum, const std::function<bool(float)>& accepts);
} // namespace TKQTypedValueParser
