#pragma once

// The text typed into one focused control and what it means: which keystrokes are taken, when a
// choice number commits, and the plain value a committed text stands for. The control owns one,
// applies the values inside a keyboard gesture and repaints on the outcomes. Message thread.

#include "product/TKParamSpec.h"
#include "ui/controls/input/TKQStepGrid.h"
#include "ui/controls/input/TKQTypedValueParser.h"
#include "vector/QVNChecked.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <regex>
#include <vector>

class TKQTypedEntry
{
public:
    struct Settings
    {
        TKQEntryMode entryMode = TKQEntryMode::none;
        bool tempoSynced = false;
        bool tapTempoKey = false;
        int unitKind = 0;
        float maximum = 1.0f;
        std::vector<std::regex> textAliases; // entry i stands for plain value i
        std::vector<float> choiceValues;     // entry i is the number that stands for plain value i
        std::vector<bool> hiddenChoices;     // choices typed selection leaves out
    };
    static Settings settingsFor(const TKParamSpec& definition, TKQEntryMode entryMode, bool tempoSynced,
                                bool tapTempoKey);

    // A typed choice number waits this long for a further digit when two-digit choices exist.
    static constexpr int64_t choiceCommitDelayMs = 250;

    explicit TKQTypedEntry(Settings settings);

    enum class Outcome
    {
        notTaken,          // the key is not for typed entry
        swallowed,         // taken without a change (a character that would make the text invalid)
        appended,          // the text changed
        appendedCommitNow, // a choice digit that leaves nothing to wait for: commit now
        focusPrevious,     // a backquote with nothing typed
        tap                // the tap-tempo key with nothing typed
    };
    // Takes one typed character. An appended digit of a choice number that may be followed by a second
    // one marks a commit pending from nowMs.
    Outcome typeCharacter(juce::juce_wchar c, int64_t nowMs);

    struct Commit
    {
        bool handled = false;         // false when there was no typed text
        QVNChecked<float> plainValue; // the value to apply (not yet snapped for modes 1, 3, 4)
        bool typedChoice = false;     // a choice number selected the value
    };
    // Clears the text and says what it stood for. accepts tells whether the parameter takes a plain
    // value (choice numbers fall to the nearest accepted choice).
    Commit commit(const TKQStepGrid& grid, const std::function<bool(float)>& accepts, QVNChecked<double> hostTempo);

    // Clears the text; true when the control must repaint (every mode with text entry but choice numbers).
    bool cancel();
    // Removes the last character; false in modes 0 and 2 and with nothing typed.
    bool deleteCharacter();

    // A pending choice number whose last digit came more than the commit delay before nowMs.
    bool choiceCommitDue(int64_t nowMs) const;
    void clearChoiceCommit() { choiceCommitPending = false; }
    bool isChoiceCommitPending() const { return choiceCommitPending; }

    void setText(const juce::String& newText);
    const juce::String& getText() const { return text; }
    bool isTyping() const { return text.isNotEmpty(); }

    // The caret blinks per rebuild of the value text: shown while the advanced phase is below one half.
    bool advanceCaret();
    float getCaretPhase() const { return caretPhase; }

    // The typed text as shown: a sharp or flat in second place becomes its glyph, the rest upper case.
    static juce::String displayText(const juce::String& typed);

    const Settings& getSettings() const { return settings; }

    // Called whenever the text changes (the control's typedTextChanged).
    std::function<void(const juce::String&)> onTextChanged;

private:
    void keystrokeChanged(const juce::String& newText);

    Settings settings;
    juce::String text;
    float caretPhase = 0.0f;
    bool choiceCommitPending = false;
    int64_t lastDigitTimeMs = 0;
};
