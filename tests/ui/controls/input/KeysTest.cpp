/*
 * Checks the TKQKeys functions that turn raw key codes and modifier flags into meanings. Key codes
 * pass through keyFor to become Key values, which the arrow predicates then classify; ModifierKeys
 * go to a separate group of predicates. The tests share no state, so they can run in any order.
 */
#include "ui/controls/input/keys.h"

#include <gtest/gtest.h>

using juce::KeyPress;
using juce::ModifierKeys;
using TKQKeys::Key;

TEST(Keys, PlatformKeyCodesMapToTheirMeaning)
{
    struct Case
    {
        int code;
        Key key;
    };
    // Two codes with neighbouring meanings are told apart: backspace deletes before the caret,
    // deleteKey gives forwardDelete. Codes without a meaning here, printable characters among
    // them, must come out as other.
    const Case cases[] = {
        { KeyPress::tabKey, Key::tab },
        { KeyPress::returnKey, Key::returnKey },
        { KeyPress::escapeKey, Key::escape },
        { KeyPress::backspaceKey, Key::backspace },
        { KeyPress::deleteKey, Key::forwardDelete },
        { KeyPress::upKey, Key::up },
        { KeyPress::downKey, Key::down },
        { KeyPress::leftKey, Key::left },
        { KeyPress::rightKey, Key::right },
        { KeyPress::homeKey, Key::home },
        { KeyPress::endKey, Key::end },
        { KeyPress::pageUpKey, Key::pageUp },
        { KeyPress::pageDownKey, Key::pageDown },
        { 'a', Key::other },
        { '`', Key::other },
        // The Mac's function-key codes mean nothing here: no literal Mac value is compared anywhere.
        { 0xF700, Key::other },
        { 0xF703, Key::other },
        { 0xF728, Key::other },
        { 127, Key::other },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKQKeys::keyFor(c.code), c.key) << "key code " << c.code;
}

TEST(Keys, ArrowsStepUpwardOnUpAndRight)
{
    EXPECT_TRUE(TKQKeys::isArrowUpward(Key::up));
    EXPECT_TRUE(TKQKeys::isArrowUpward(Key::right));
    EXPECT_FALSE(TKQKeys::isArrowUpward(Key::down));
    EXPECT_FALSE(TKQKeys::isArrowUpward(Key::left));
    // Left is an arrow although it steps downward, so a false result from isArrowUpward does not
    // tell whether the key is an arrow at all.
    EXPECT_TRUE(TKQKeys::isArrow(Key::left));
    EXPECT_FALSE(TKQKeys::isArrow(Key::home));
}

TEST(Keys, CommandIsCtrlAndPopupMenuClicksAreRightClicksOnly)
{
    const ModifierKeys ctrl(ModifierKeys::ctrlModifier);
    const ModifierKeys ctrlLeftClick(ModifierKeys::ctrlModifier | ModifierKeys::leftButtonModifier);
    const ModifierKeys rightClick(ModifierKeys::rightButtonModifier);
    const ModifierKeys alt(ModifierKeys::altModifier);
    // Two modifiers together separate the exact predicates from the loose one: this value fails
    // isOptionAlone but passes hasOption.
    const ModifierKeys shiftAlt(ModifierKeys::shiftModifier | ModifierKeys::altModifier);

    EXPECT_TRUE(TKQKeys::isCommandAlone(ctrl));
    EXPECT_TRUE(TKQKeys::isCommandAlone(ctrlLeftClick)) << "mouse buttons are not modifiers";
    EXPECT_FALSE(TKQKeys::isPopupMenuClick(ctrlLeftClick)) << "Ctrl-click is a Command-click";
    EXPECT_TRUE(TKQKeys::isPopupMenuClick(rightClick));
    EXPECT_TRUE(TKQKeys::isOptionAlone(alt));
    EXPECT_FALSE(TKQKeys::isOptionAlone(shiftAlt));
    EXPECT_TRUE(TKQKeys::hasOption(shiftAlt));
    EXPECT_TRUE(TKQKeys::isShiftAlone(ModifierKeys(ModifierKeys::shiftModifier | ModifierKeys::leftButtonModifier)));
}
