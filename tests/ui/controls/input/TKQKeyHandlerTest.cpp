/*
 * Drives TKQKeyHandler through JUCE's key callbacks and checks which keys it counts as held. A
 * press enters by keyPressed and reaches keyDown; a release is found in keyStateChanged by asking
 * isKeyCurrentlyDown about the held keys, and reaches keyUp. The recording component answers that
 * question from a set, so the set must be updated before a callback is sent.
 */
#include "ui/controls/input/TKQKeyHandler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using juce::KeyPress;

namespace
{
// A focusable component that handles its own keys and records the calls; the keys the platform
// reports as down are set by the test.
class RecordingKeyComponent : public juce::Component, public TKQKeyHandler
{
public:
    bool keyDown(const KeyRecord& record) override
    {
        downs.push_back(record);
        // The focus moves while keyPressed is still waiting for the result, which tests that the
        // handler does not mark Tab as held after its keys were forgotten.
        if (record.key.getKeyCode() == KeyPress::tabKey)
            focusMoved(); // as a control does when Tab moves the focus
        return handleDowns;
    }
    bool keyUp(const KeyRecord& record) override
    {
        ups.push_back(record.key.getKeyCode());
        return handleUps;
    }

    std::set<int> keysDown;
    std::vector<KeyRecord> downs;
    std::vector<int> ups;
    bool handleDowns = true;
    bool handleUps = true;

protected:
    // Replaces the query to the real keyboard, so a release needs no native event.
    bool isKeyCurrentlyDown(int keyCode) const override { return keysDown.count(keyCode) != 0; }
};

class TKQKeyHandlerTest : public ::testing::Test
{
protected:
    // Calling this twice without a release in between is what auto-repeat looks like to the
    // handler.
    void press(int keyCode)
    {
        keys.keysDown.insert(keyCode);
        handler().keyPressed(KeyPress(keyCode), &keys);
    }
    // Takes the codes out of the set before the one callback, so several keys can come up in a
    // single change. The result is the handler's own answer on whether the release was handled.
    bool release(std::initializer_list<int> keyCodes)
    {
        for (int code : keyCodes)
            keys.keysDown.erase(code);
        return handler().keyStateChanged(false, &keys);
    }

    // The component is also a juce::Component, whose key callbacks have the same names.
    TKQKeyHandler& handler() { return keys; }

    // Must stay declared before the component: members are destroyed in reverse order, so JUCE is
    // still initialised when the component goes.
    juce::ScopedJuceInitialiser_GUI messageThread;
    RecordingKeyComponent keys;
};
} // namespace

TEST_F(TKQKeyHandlerTest, AutoRepeatIsFlaggedOrSwallowed)
{
    press(KeyPress::upKey);
    press(KeyPress::upKey);
    press(KeyPress::upKey);
    ASSERT_EQ(keys.downs.size(), 3u);
    EXPECT_FALSE(keys.downs[0].repeat);
    EXPECT_TRUE(keys.downs[1].repeat);
    EXPECT_TRUE(keys.downs[2].repeat);
    EXPECT_TRUE(release({ KeyPress::upKey }));
    EXPECT_EQ(keys.ups, (std::vector<int> { KeyPress::upKey }));

    // The release above emptied the held keys, so the next press is a fresh one and still reaches
    // keyDown.
    keys.downs.clear();
    keys.setIgnoreAutoRepeat(true);
    press(KeyPress::upKey);
    press(KeyPress::upKey);
    press(KeyPress::upKey);
    EXPECT_EQ(keys.downs.size(), 1u) << "one keyDown until the key is released";
    EXPECT_TRUE(handler().keyPressed(KeyPress(KeyPress::upKey), &keys)) << "a swallowed repeat counts as handled";
    release({ KeyPress::upKey });
    press(KeyPress::upKey);
    EXPECT_EQ(keys.downs.size(), 2u);
}

TEST_F(TKQKeyHandlerTest, AHandledReleaseEndsTheWalkButForgetsEveryReleasedKey)
{
    press(KeyPress::upKey);
    press(KeyPress::leftKey);
    press(KeyPress::downKey);
    EXPECT_FALSE(handler().keyStateChanged(true, &keys)) << "key-down changes release nothing";
    EXPECT_TRUE(release({ KeyPress::upKey, KeyPress::leftKey }));
    EXPECT_EQ(keys.ups.size(), 1u) << "the second key is forgotten without a key-up";
    EXPECT_FALSE(keys.isHeld(KeyPress::upKey));
    EXPECT_FALSE(keys.isHeld(KeyPress::leftKey));
    EXPECT_TRUE(keys.isHeld(KeyPress::downKey)) << "still reported down";

    keys.handleUps = false;
    keys.ups.clear();
    // The down key is still held from the first half, so together with this press two keys are
    // released in one change.
    press(KeyPress::upKey);
    EXPECT_FALSE(release({ KeyPress::upKey, KeyPress::downKey }));
    EXPECT_EQ(keys.ups.size(), 2u) << "unhandled key-ups go on through the walk";
    EXPECT_TRUE(keys.getHeldKeys().empty());
}

TEST_F(TKQKeyHandlerTest, KeysThatMoveTheFocusOrAreNotHandledAreNotHeld)
{
    press(KeyPress::tabKey);
    EXPECT_FALSE(keys.isHeld(KeyPress::tabKey));
    keys.handleDowns = false;
    EXPECT_FALSE(handler().keyPressed(KeyPress('a'), &keys));
    EXPECT_FALSE(keys.isHeld('a'));

    juce::Component other;
    EXPECT_FALSE(handler().keyPressed(KeyPress('b'), &other)) << "keys of another component";
    EXPECT_FALSE(handler().keyPressed(KeyPress('b'), nullptr));
    // Only Tab and 'a' reached keyDown; the two presses of 'b' were turned away before it.
    EXPECT_EQ(keys.downs.size(), 2u);
}

TEST_F(TKQKeyHandlerTest, ReleasingAllKeysCallsKeyUpInKeyCodeOrder)
{
    press(KeyPress::rightKey);
    press('a');
    keys.releaseAllKeys();
    // The expected order is sorted rather than written out because the value of rightKey depends
    // on the platform.
    std::vector<int> expected { 'a', KeyPress::rightKey };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys.ups, expected);
    EXPECT_TRUE(keys.getHeldKeys().empty());

    press('a');
    keys.focusMoved();
    EXPECT_TRUE(keys.getHeldKeys().empty());
    EXPECT_EQ(keys.ups.size(), 2u) << "a focus change forgets keys without key-ups";
}
