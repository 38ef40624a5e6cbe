/*
 * Checks how a menu item's number carries a command and its argument, and how the dispatcher turns
 * that number back into a call. Packing follows id = a + (c + a)(c + a + 1) / 2 for command c and
 * argument a, which gives each pair a number of its own. The dispatcher tests fill a table with
 * recording actions, dispatch ids, and look at what was recorded.
 */
#include "ui/editor/menus/TKQMenuDispatcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The id is written out as a number instead of computed, so a change of the packing fails here
// even if encoding and decoding still agree with each other. Example: command 25 with argument 1
// gives 1 + 26 * 27 / 2 = 352.
struct IdCase
{
    TKQMenuCommand command;
    int argument;
    int id;
};

// The ids the product's menus use.
const std::vector<IdCase> idsInUse {
    { TKQMenuCommand::copySettingsUrl, 0, 1 },
    { TKQMenuCommand::pasteSettings, 0, 3 },
    { TKQMenuCommand::resetAllToDefaults, 0, 6 },
    { TKQMenuCommand::reloadRecordedPreset, 0, 15 },
    { TKQMenuCommand::createPreset, 0, 21 },
    { TKQMenuCommand::updatePreset, 0, 28 },
    { TKQMenuCommand::resetToFactoryDefault, 0, 36 },
    { TKQMenuCommand::showInManual, 0, 45 },
    { TKQMenuCommand::keyEntry, 0, 78 },
    { TKQMenuCommand::keyEntry, 1, 92 },
    { TKQMenuCommand::metering, 0, 91 },
    { TKQMenuCommand::scrollInput, 0, 105 },
    { TKQMenuCommand::tooltips, 0, 120 },
    { TKQMenuCommand::granularity, 0, 136 },
    { TKQMenuCommand::granularity, 1, 154 },
    { TKQMenuCommand::hoverMarkers, 0, 153 },
    { TKQMenuCommand::windowSize80, 0, 171 },
    { TKQMenuCommand::windowSize100, 0, 190 },
    { TKQMenuCommand::windowSize120, 0, 210 },
    { TKQMenuCommand::windowSize140, 0, 231 },
    { TKQMenuCommand::windowSize200, 0, 253 },
    { TKQMenuCommand::language, 0, 276 },
    { TKQMenuCommand::language, 9, 9 + 32 * 33 / 2 },
    { TKQMenuCommand::lockParameter, 0, 300 },
    { TKQMenuCommand::darkMode, 0, 325 },
    { TKQMenuCommand::darkMode, 1, 352 },
    { TKQMenuCommand::darkMode, 2, 380 },
    { TKQMenuCommand::diagnostics, 0, 351 },
    { TKQMenuCommand::readManual, 0, 378 },
    { TKQMenuCommand::gpuAcceleration, 0, 406 },
    { TKQMenuCommand::gpuAcceleration, 1, 436 },
    { TKQMenuCommand::midiLearn, 0, 435 },
};

// The initial values mean that nothing ran: 0 is no command, and -1 is an argument none of the
// cases expects.
struct Recorded
{
    int command = 0;
    int argument = -1;
    const TKQPopupInfo* info = nullptr;
};

// A table whose every command records how it was run.
TKQMenuDispatcher recordingDispatcher(Recorded& recorded)
{
    TKQMenuDispatcher dispatcher;
    // Each action holds its own copy of command but refers to the caller's Recorded, which must
    // therefore outlive the returned dispatcher.
    for (int command = firstMenuCommand; command <= lastMenuCommand; ++command)
        dispatcher.setAction(static_cast<TKQMenuCommand>(command), [&recorded, command](int argument, const TKQPopupInfo& info) {
            // Keeps the address of the record, not a copy, so it may be compared but not read
            // after the caller's record is gone.
            recorded = { command, argument, &info };
        });
    return dispatcher;
}
} // namespace

TEST(MenuIds, TheProductsItemsPackTheirCommandAndArgumentAndDecodeBack)
{
    for (const auto& item : idsInUse)
    {
        const int command = static_cast<int>(item.command);
        EXPECT_EQ(menuItemId(item.command, item.argument), item.id) << command << "/" << item.argument;
        const auto decoded = decodeMenuItemId(item.id);
        // Stops the test here on an empty result, since the next line dereferences it.
        ASSERT_TRUE(decoded.has_value()) << item.id;
        EXPECT_EQ(*decoded, (TKQMenuCall { command, item.argument })) << item.id;
    }
}

TEST(MenuIds, EveryCommandAndArgumentPairSurvivesTheRoundTrip)
{
    // Arguments run far past those the menus use, to show that pairs do not collide. Command 29
    // with argument 200, for instance, gives 200 + 229 * 230 / 2 = 26535.
    for (int command = firstMenuCommand; command <= lastMenuCommand; ++command)
        for (int argument = 0; argument <= 200; ++argument)
        {
            const int id = menuItemId(static_cast<TKQMenuCommand>(command), argument);
            // An empty optional compares unequal to a call, so a failed decode shows up as a
            // failure without being dereferenced.
            EXPECT_EQ(decodeMenuItemId(id), (TKQMenuCall { command, argument })) << id;
        }
}

// A JUCE popup menu returns 0 when it is dismissed, and 0 is also what command 0 with argument 0
// packs to. Argument 13 with command 0 gives 13 + 13 * 14 / 2 = 104.
TEST(MenuIds, DismissalsAndIdsOfNoCommandDecodeToNothing)
{
    // 2, 5, 9 and 104 lie on a diagonal at an argument equal to it: command 0.
    for (const int id : { 0, -1, -436, 2, 5, 9, 104 })
        EXPECT_FALSE(decodeMenuItemId(id).has_value()) << id;
}

// An argument packed for a command that reads none is replaced by 0: command 24 with argument 3
// has the id 3 + 27 * 28 / 2 = 381, yet its action receives 0.
TEST(MenuDispatcher, RunsTheCommandWithTheArgumentOnlyForCommandsThatReadOne)
{
    struct Case
    {
        int id;
        int command;
        int argument;
    };
    const std::vector<Case> cases {
        { 352, 25, 1 },                                                   // dark mode On
        { 154, 16, 1 },                                                   // coarse granularity
        { 92, 12, 1 },                                                    // double-click key entry
        { menuItemId(TKQMenuCommand::language, 7), 23, 7 },               // Arabic
        { menuItemId(TKQMenuCommand::alwaysOpenAdvancedPane, 1), 11, 1 }, // no menu offers it
        { 436, 28, 1 },                                                   // GPU Enabled
        { 300, 24, 0 },
        { menuItemId(TKQMenuCommand::lockParameter, 3), 24, 0 }, // an argument it ignores
        { menuItemId(TKQMenuCommand::metering, 1), 13, 0 },
        { 1, 1, 0 },
    };
    Recorded recorded;
    const auto dispatcher = recordingDispatcher(recorded);
    TKQPopupInfo info;
    info.parameterIndex = 2u;
    for (const auto& c : cases)
    {
        // Cleared for each case, so a dispatch that runs nothing cannot pass on the previous
        // case's record.
        recorded = {};
        EXPECT_TRUE(dispatcher.dispatch(c.id, info)) << c.id;
        EXPECT_EQ(recorded.command, c.command) << c.id;
        EXPECT_EQ(recorded.argument, c.argument) << c.id;
        EXPECT_EQ(recorded.info, &info) << "the menu's own record reaches the command";
    }
}

TEST(MenuDispatcher, DismissalsUnknownCommandsAndCommandsWithoutActionRunNothing)
{
    Recorded recorded;
    auto dispatcher = recordingDispatcher(recorded);
    // Setting an empty function takes the action away. Id 351 = 26 * 27 / 2 still decodes to this
    // command, but dispatching it below must return false.
    dispatcher.setAction(TKQMenuCommand::diagnostics, {});
    EXPECT_FALSE(dispatcher.hasAction(TKQMenuCommand::diagnostics));
    EXPECT_TRUE(dispatcher.hasAction(TKQMenuCommand::midiLearn));

    const int beyondTheTable = (30 * 31) / 2; // command 30, argument 0
    for (const int id : { 0, -1, 2, 351, beyondTheTable })
        EXPECT_FALSE(dispatcher.dispatch(id, {})) << id;
    // One check after the loop is enough, because any action that ran would have overwritten the
    // 0.
    EXPECT_EQ(recorded.command, 0);
}
