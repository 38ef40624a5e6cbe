/*
 * Checks the way from typed characters to a parameter value. The TKQTypedValueParser functions
 * work on text alone: one judges whether it fits an entry mode, the others turn it into numbers.
 * TKQTypedEntry holds the text between keystrokes; typeCharacter answers with an Outcome for the
 * caller to act on, and commit turns the text into a plain value and empties the entry. Times are
 * passed in as arguments, so waiting can be tested without a timer.
 */
#include "ui/controls/input/TKQTypedEntry.h"
#include "ui/controls/input/TKQTypedValueParser.h"

#include <gtest/gtest.h>

#include <cmath>

using Outcome = TKQTypedEntry::Outcome;
namespace Parser = TKQTypedValueParser;

namespace
{
TKQTypedEntry::Settings settings(TKQEntryMode mode, float maximum)
{
    // Fields not set here keep the defaults of Settings; a test that needs choices, aliases or the
    // tap key adds them afterwards.
    TKQTypedEntry::Settings s;
    s.entryMode = mode;
    s.maximum = maximum;
    return s;
}

QVNParamSpec wholeSteps(float maxValue)
{
    return { 0, 0.0f, maxValue, 0.0f, { 1, 1 }, { 1, 1 }, { 1, 1 }, false, false, false, -1.0f, "test", false, false, false };
}

const auto acceptsAll = [](float) { return true; };
} // namespace

TEST(TKQTypedValueParser, NoteNamesGiveTheirFrequency)
{
    struct Case
    {
        const char* text;
        double hertz;
    };
    // Without an octave a note lies in octave 4, so "bb" is B flat 4 at 466 Hz. Octaves above 10
    // are treated the same way: "C12" gives the 261.6 Hz of C4. Letter case and surrounding spaces
    // do not matter.
    const Case cases[] = {
        { "A4", 440.0 },
        { "a", 440.0 },
        { "C#4", 277.1826 },
        { "Bb3", 233.0819 },
        { "bb", 466.1638 },
        { "C12", 261.6256 },
        { "B11", 493.8833 },
        { "C-1", 8.1758 },
        { "B10", 31608.5 },
        { "g#10", 26579.5 },
        { " E5 ", 659.2551 },
    };
    for (const Case& c : cases)
    {
        const QVNChecked<double> value = Parser::parseTypedValue(c.text, false, {}, 0);
        ASSERT_TRUE(value.isValid()) << c.text;
        // The tolerance is relative because the notes run from 8 Hz to over 31 kHz; a fixed one
        // would be too loose at the bottom or too tight at the top.
        EXPECT_NEAR(value.value(), c.hertz, c.hertz * 1e-5) << c.text;
    }
    // The accidental moves each of these one semitone past the lowest or highest note, C-1 and
    // B10, so there is no value, although the letter and octave are fine by themselves.
    for (const char* outside : { "Cb-1", "B#10" })
        EXPECT_FALSE(Parser::parseTypedValue(outside, false, {}, 0).isValid()) << outside;
}

TEST(TKQTypedValueParser, NumbersThousandsRatiosAndNoteLengths)
{
    struct Case
    {
        const char* text;
        bool tempoSynced;
        double tempo; // 0: no tempo
        int unitKind;
        double expected;
    };
    // At 120 beats a minute a quarter note lasts 0.5 seconds: 500 with unit 8, 1 / 0.5 = 2 with
    // unit 5, and 0.5 with unit 0. T takes two thirds of the length, 333.3, and D one and a half
    // times, 750. Without sync or without a tempo, "1/4" is just 0.25. A slash with nothing after
    // it is dropped, so "1/" is the number 1 even under sync, not a whole note.
    const Case cases[] = {
        { "1.5k", false, 0, 0, 1500.0 },
        { "-2K", false, 0, 0, -2000.0 },
        { "12", false, 0, 0, 12.0 },
        { ".5", false, 0, 0, 0.5 },
        { "3/2", false, 0, 0, 1.5 },
        { "1/4", true, 0, 8, 0.25 },
        { "1/4", true, 120, 8, 500.0 },
        { "1/4T", true, 120, 8, 333.3333 },
        { "1/4D", true, 120, 8, 750.0 },
        { "1/4t", true, 120, 8, 333.3333 },
        { "1/4", true, 120, 5, 2.0 },
        { "1/4", true, 120, 0, 0.5 },
        { "1/4", false, 120, 8, 0.25 },
        { "1/", true, 120, 8, 1.0 },
        { "12/", false, 0, 0, 12.0 },
    };
    for (const Case& c : cases)
    {
        // A tempo of 0 in the table becomes an invalid QVNChecked, which is how the parser is told
        // that there is none.
        const QVNChecked<double> tempo = c.tempo != 0 ? QVNChecked<double>(c.tempo) : QVNChecked<double>();
        const QVNChecked<double> value = Parser::parseTypedValue(c.text, c.tempoSynced, tempo, c.unitKind);
        ASSERT_TRUE(value.isValid()) << c.text;
        EXPECT_NEAR(value.value(), c.expected, 1e-3) << c.text;
    }
    // Text without a digit and division by zero both give an invalid result, not 0 or infinity.
    for (const char* nothing : { "-", ".", "k", "", "/", "1/0", "3/0" })
        EXPECT_FALSE(Parser::parseTypedValue(nothing, false, {}, 0).isValid()) << "'" << nothing << "'";
    // Unit 5 takes the reciprocal of the length, which does not exist for 0.
    EXPECT_FALSE(Parser::parseTypedValue("0/4", true, 120.0, 5).isValid()) << "no frequency for a zero length";
}

TEST(TKQTypedValueParser, EntryModesAcceptTheirOwnSyntax)
{
    struct Case
    {
        TKQEntryMode mode;
        bool tempoSynced;
        const char* text;
        bool accepted;
    };
    using Mode = TKQEntryMode;
    // The pattern runs on unfinished text, so it must let through entries that have no value yet:
    // "k" passes here, though parseTypedValue gives nothing for it. In numbers mode the slash and
    // the T and D suffixes need tempo sync, and k may only come last. The modes none and
    // choiceNumbers refuse even a plain digit.
    const Case cases[] = {
        { Mode::numbers, false, "-1.5k", true },
        { Mode::numbers, false, "1.5K", true },
        { Mode::numbers, false, "1.2.", false },
        { Mode::numbers, false, "1/4", false },
        { Mode::numbers, false, "k", true },
        { Mode::numbers, false, "1k5", false },
        { Mode::numbers, true, "1/4T", true },
        { Mode::numbers, true, "1.5d", true },
        { Mode::numbers, true, "1/4/", false },
        { Mode::numbersOrNotes, false, "C#-1", true },
        { Mode::numbersOrNotes, false, "Bb3", true },
        { Mode::numbersOrNotes, false, "H", false },
        { Mode::numbersOrNotes, false, "C#b", false },
        { Mode::numbersOrNotes, false, "1.5k", true },
        { Mode::ratios, false, "3/2", true },
        { Mode::ratios, false, "3/2/", false },
        { Mode::ratios, false, "-3", false },
        { Mode::none, false, "1", false },
        { Mode::choiceNumbers, false, "1", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parser::matchesEntryPattern(c.mode, c.tempoSynced, c.text), c.accepted)
            << "mode " << static_cast<int>(c.mode) << " '" << c.text << "'";
}

TEST(TKQTypedValueParser, TypedNumbersPickTheNearerChoiceValue)
{
    const std::vector<float> values { 1.0f, 2.0f, 4.0f, 8.0f };
    struct Case
    {
        float typed;
        float plain;
    };
    // The result is an index into the values, not the value itself. 1.5 lies midway between 1 and
    // 2 and takes the lower index 0; 3.1 is nearer 4 and gives 2. Below the first value the index
    // stays 0, but above the last one the third argument comes back, here 5.
    const Case cases[] = { { 0.5f, 0 }, { 1.0f, 0 }, { 1.5f, 0 }, { 1.6f, 1 }, { 3.0f, 1 }, { 3.1f, 2 }, { 8.0f, 3 }, { 9.0f, 5 } };
    for (const Case& c : cases)
        EXPECT_EQ(Parser::plainValueForTypedNumber(values, c.typed, 5.0f), c.plain) << c.typed;
}

TEST(TKQTypedEntry, TypingKeepsOnlyCharactersThatLeaveAValidEntry)
{
    TKQTypedEntry entry(settings(TKQEntryMode::numbers, 100.0f));
    int changes = 0;
    entry.onTextChanged = [&](const juce::String&) { ++changes; };

    // With nothing typed, an unusable character is reported as notTaken, leaving the caller free
    // to use it otherwise. Once there is text, the same character is swallowed.
    EXPECT_EQ(entry.typeCharacter(' ', 0), Outcome::notTaken);
    EXPECT_EQ(entry.typeCharacter('x', 0), Outcome::notTaken);
    EXPECT_EQ(entry.typeCharacter('1', 0), Outcome::appended);
    EXPECT_EQ(entry.typeCharacter('x', 0), Outcome::swallowed) << "swallowed while typing";
    EXPECT_EQ(entry.typeCharacter('2', 0), Outcome::appended);
    EXPECT_TRUE(entry.deleteCharacter());
    EXPECT_EQ(entry.typeCharacter('3', 0), Outcome::appended);
    EXPECT_EQ(entry.getText(), "13");
    // Three appended characters and one deletion; characters that were refused do not call
    // onTextChanged.
    EXPECT_EQ(changes, 4);

    entry.typeCharacter('.', 0);
    entry.typeCharacter('5', 0);
    entry.typeCharacter('k', 0);
    // The text is now "13.5k". The result also lies far above the grid's maximum of 100, so range
    // limits are not applied at this stage either.
    const TKQTypedEntry::Commit commit = entry.commit(TKQStepGrid(wholeSteps(100.0f), {}, 100.0f, false), acceptsAll, {});
    EXPECT_TRUE(commit.handled);
    EXPECT_FLOAT_EQ(commit.plainValue.value(), 13500.0f) << "unsnapped: the control snaps as it applies";
    EXPECT_FALSE(entry.isTyping());

    EXPECT_FALSE(entry.commit(TKQStepGrid(wholeSteps(100.0f), {}, 100.0f, false), acceptsAll, {}).handled)
        << "nothing typed";
    entry.typeCharacter('-', 0);
    const TKQTypedEntry::Commit lone = entry.commit(TKQStepGrid(wholeSteps(100.0f), {}, 100.0f, false), acceptsAll, {});
    EXPECT_TRUE(lone.handled);
    EXPECT_FALSE(lone.plainValue.isValid()) << "a lone minus changes nothing";
    // The commit without a value still cleared the minus, so nothing is left to delete.
    EXPECT_FALSE(entry.deleteCharacter());
}

TEST(TKQTypedEntry, BackquoteAndTapKeysActOnlyWithNothingTyped)
{
    TKQTypedEntry::Settings s = settings(TKQEntryMode::numbers, 100.0f);
    s.tapTempoKey = true;
    TKQTypedEntry entry(s);
    // Neither the backquote nor the tap key adds text, so the entry is still empty for each of the
    // next calls.
    EXPECT_EQ(entry.typeCharacter('`', 0), Outcome::focusPrevious);
    EXPECT_EQ(entry.typeCharacter('t', 0), Outcome::tap);
    EXPECT_EQ(entry.typeCharacter('T', 0), Outcome::tap);
    entry.typeCharacter('4', 0);
    EXPECT_EQ(entry.typeCharacter('`', 0), Outcome::swallowed);
    EXPECT_EQ(entry.typeCharacter('t', 0), Outcome::swallowed) << "no note lengths without tempo sync";

    TKQTypedEntry noTap(settings(TKQEntryMode::numbers, 100.0f));
    EXPECT_EQ(noTap.typeCharacter('t', 0), Outcome::notTaken);
}

TEST(TKQTypedEntry, ChoiceDigitsCommitAtOnceOrAfterTheDelay)
{
    const TKQStepGrid fiveChoices = TKQStepGrid::forParameter(4, true); // Noise Shaping, 0..4
    TKQTypedEntry::Settings s = settings(TKQEntryMode::choiceNumbers, 4.0f);
    s.hiddenChoices = std::vector<bool>(5, false);
    TKQTypedEntry entry(s);

    // Typed choices count from one: '3' means plain value 2. Zero has no choice of its own and
    // gives the first one, and with five choices no second digit can follow, so the commit is due
    // at once.
    EXPECT_EQ(entry.typeCharacter('3', 0), Outcome::appendedCommitNow);
    EXPECT_EQ(entry.commit(fiveChoices, acceptsAll, {}).plainValue.value(), 2.0f);
    EXPECT_EQ(entry.typeCharacter('0', 0), Outcome::appendedCommitNow);
    EXPECT_EQ(entry.commit(fiveChoices, acceptsAll, {}).plainValue.value(), 0.0f);
    EXPECT_EQ(entry.typeCharacter('9', 0), Outcome::appendedCommitNow);
    EXPECT_EQ(entry.commit(fiveChoices, acceptsAll, {}).plainValue.value(), 4.0f) << "clamped to the last choice";
    EXPECT_EQ(entry.typeCharacter('a', 0), Outcome::notTaken);
    EXPECT_FALSE(entry.deleteCharacter()) << "choice numbers are not edited";

    // Twelve selectable choices: a digit waits 250 ms for a second one.
    TKQTypedEntry::Settings twelve = settings(TKQEntryMode::choiceNumbers, 11.0f);
    twelve.hiddenChoices = std::vector<bool>(12, false);
    // Hiding a choice does not renumber the later ones: "12" still stands for plain value 11
    // below.
    twelve.hiddenChoices[3] = true;
    TKQTypedEntry waiting(twelve);
    const TKQStepGrid twelveChoices(wholeSteps(11.0f), {}, 11.0f, false);
    EXPECT_EQ(waiting.typeCharacter('1', 1000), Outcome::appended);
    EXPECT_TRUE(waiting.isChoiceCommitPending());
    EXPECT_FALSE(waiting.choiceCommitDue(1200));
    EXPECT_EQ(waiting.typeCharacter('2', 1200), Outcome::appended);
    // The second digit restarts the wait, at 1200, and the commit is due only after more than 250
    // ms, so 1450 is still too early.
    EXPECT_FALSE(waiting.choiceCommitDue(1450));
    EXPECT_TRUE(waiting.choiceCommitDue(1451));
    const TKQTypedEntry::Commit commit = waiting.commit(twelveChoices, acceptsAll, {});
    EXPECT_EQ(commit.plainValue.value(), 11.0f);
    EXPECT_TRUE(commit.typedChoice);

    // Every choice from 9 on hidden: single digits commit at once again.
    twelve.hiddenChoices = std::vector<bool>(12, true);
    // Whether to wait depends on which choices are visible, not on how many there are: with index
    // 2 alone left, no two-digit number can be meant.
    twelve.hiddenChoices[2] = false;
    TKQTypedEntry fewer(twelve);
    EXPECT_EQ(fewer.typeCharacter('1', 0), Outcome::appendedCommitNow);
}

TEST(TKQTypedEntry, RejectedChoicesFallToTheNearestAcceptedOne)
{
    const TKQStepGrid grid(wholeSteps(6.0f), {}, 6.0f, false);
    struct Case
    {
        const char* typed;
        std::vector<float> rejected;
        float expected; // -1: no change
    };
    // Typed "4" asks for 3. When that is rejected the search looks one above, then one below, and
    // widens from there: with 3 gone it takes 4, with 4 gone as well it takes 2. At the top, "7"
    // can only go down and reaches 4.
    const std::vector<Case> cases = {
        { "4", {}, 3.0f },
        { "4", { 3.0f }, 4.0f },
        { "4", { 3.0f, 4.0f }, 2.0f },
        { "1", { 0.0f }, 1.0f },
        { "7", { 6.0f, 5.0f }, 4.0f },
        { "4", { 0, 1, 2, 3, 4, 5, 6 }, -1.0f },
    };
    for (const Case& c : cases)
    {
        TKQTypedEntry entry(settings(TKQEntryMode::choiceNumbers, 6.0f));
        entry.typeCharacter(c.typed[0], 0);
        const auto accepts = [&](float v) { return std::find(c.rejected.begin(), c.rejected.end(), v) == c.rejected.end(); };
        const TKQTypedEntry::Commit commit = entry.commit(grid, accepts, {});
        // The commit counts as handled even when no choice is acceptable; only the value is
        // missing.
        EXPECT_TRUE(commit.handled);
        EXPECT_FALSE(entry.isTyping());
        if (c.expected < 0)
            EXPECT_FALSE(commit.plainValue.isValid()) << c.typed;
        else
            EXPECT_EQ(commit.plainValue.value(), c.expected) << c.typed;
    }
}

TEST(TKQTypedEntry, AliasesAndChoiceValuesTurnTextIntoChoices)
{
    TKQTypedEntry::Settings s = settings(TKQEntryMode::numbersOrNotes, 3.0f);
    // The position of the matching pattern is the plain value, so text that fits the second one
    // gives 1.
    s.textAliases = { std::regex("^[Oo]ff$"), std::regex("^A.*$") };
    s.choiceValues = { 100.0f, 200.0f, 400.0f, 800.0f };
    TKQTypedEntry entry(s);
    const TKQStepGrid grid(wholeSteps(3.0f), {}, 3.0f, false);

    entry.setText("A4"); // the alias wins over the note name
    EXPECT_EQ(entry.commit(grid, acceptsAll, {}).plainValue.value(), 1.0f);
    // The midpoint between 200 and 400 is 300, so 310 picks 400, which has index 2.
    entry.setText("310");
    EXPECT_EQ(entry.commit(grid, acceptsAll, {}).plainValue.value(), 2.0f);
    entry.setText("C4"); // 261.6 Hz lies nearer 200 than 400
    EXPECT_EQ(entry.commit(grid, acceptsAll, {}).plainValue.value(), 1.0f);
}

TEST(TKQTypedEntry, TheCaretBlinksPerRebuildAndRestartsOnAKeystroke)
{
    TKQTypedEntry entry(settings(TKQEntryMode::numbers, 100.0f));
    entry.typeCharacter('1', 0);
    int shown = 0;
    for (int i = 0; i < 66; ++i)
        shown += entry.advanceCaret() ? 1 : 0;
    // One step of slack allows for rounding as the phase adds up.
    EXPECT_NEAR(shown, 33, 1) << "about half of every 66 rebuilds";
    entry.typeCharacter('2', 0);
    EXPECT_EQ(entry.getCaretPhase(), 0.0f);
    // A restarted blink begins with the caret visible, so it can be seen right after a keystroke.
    EXPECT_TRUE(entry.advanceCaret());
}

TEST(TKQTypedEntry, TypedNotesShowTheirSignAsAGlyph)
{
    // The literal is split before the digit because a hex escape takes in all hex digits that
    // follow; joined, the 4 would become part of the last byte's escape.
    EXPECT_EQ(TKQTypedEntry::displayText("c#4"), juce::String(juce::CharPointer_UTF8("C\xe2\x99\xaf"
                                                                                     "4")));
    // The first b is the note and is raised to a capital, the second is the flat sign. A single b,
    // as in the last check, is just the note.
    EXPECT_EQ(TKQTypedEntry::displayText("bb3"), juce::String(juce::CharPointer_UTF8("B\xe2\x99\xad"
                                                                                     "3")));
    EXPECT_EQ(TKQTypedEntry::displayText("1.5k"), "1.5K");
    EXPECT_EQ(TKQTypedEntry::displayText("b"), "B");
}
