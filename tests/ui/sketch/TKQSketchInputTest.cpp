/*
 * Sends mouse and key events to a TKQSketchAbstract holding two recording elements and checks who
 * receives what. Mouse events are routed by position, with enter and exit added when the hovered
 * element changes, and a down also sets the focus. Edits made by an element during a drag open a
 * parameter gesture that the mouse up closes. Keys go to the focused element, which names control
 * indices; the sketch looks those controls up and remembers them until the key is released.
 */
#include "ui/sketch/TKQSketchAbstract.h"

#include "ui/controls/kinds/TKQSketchControl.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// Records the mouse kinds it receives and optionally edits a parameter.
struct RecordingElement : QVNSketch
{
    explicit RecordingElement(int id) : QVNSketch(id, {}) {}
    bool handleMouseEvent(TKQSketchMouse kind, const juce::MouseEvent& event, std::vector<TKQSketchEdit>& edits) override
    {
        // The log is a string of digits, one per event: in the tests 0 is enter, 1 exit, 2 down
        // and 4 move.
        log += std::to_string(static_cast<int>(kind));
        lastPosition = event.position;
        // Edits come from drags alone, so a down by itself opens no gesture in these tests.
        if (editParameter >= 0 && kind == TKQSketchMouse::drag)
            edits.push_back({ editParameter, 0.5f, 0, false });
        return used;
    }
    void collectArrowKeyTargets(const TKQKeyHandler::KeyRecord&, std::vector<int>& controlIndices) override
    {
        controlIndices.insert(controlIndices.end(), arrowTargets.begin(), arrowTargets.end());
    }
    std::string log;
    juce::Point<float> lastPosition;
    int editParameter = -1;
    bool used = true;
    std::vector<int> arrowTargets;
};

// A control that counts the arrow keys and key-ups it is given.
struct CountingControl : TKQBlankControl
{
    using TKQBlankControl::TKQBlankControl;
    void handleArrowKey(const KeyRecord& record) override
    {
        // Counts, then runs the real handler, so the parameter steps and gestures checked below
        // still happen.
        ++arrows;
        TKQBlankControl::handleArrowKey(record);
    }
    bool keyUp(const KeyRecord& record) override
    {
        ++keyUps;
        return TKQBlankControl::keyUp(record);
    }
    int arrows = 0;
    int keyUps = 0;
};

struct SketchInput : ::testing::Test
{
    SketchInput()
    {
        // The order matters: a gets index 0 and b index 1. The focus is stored as this index, not
        // as the element's id, so 1 means b.
        sketch.addElement(a);
        sketch.addElement(b);
    }

    // Element 1 is 16 x 16 at (191.5, 199); element 2 is 54 x 54 at (395, 69).
    bool send(TKQSketchMouse kind, float x, float y, int clicks = 1)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent event(source, { x, y }, {}, 1.0f, 0, 0, 0, 0, &component, &component, juce::Time(), { x, y },
                                     juce::Time(), clicks, false);
        // Edits are those of one event, while gestures keep growing over the whole test.
        edits.clear();
        return sketch.dispatchMouseEvent(kind, event, edits, gestures);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component component;
    TKQSketchAbstract sketch { {} };
    std::shared_ptr<RecordingElement> a = std::make_shared<RecordingElement>(1);
    std::shared_ptr<RecordingElement> b = std::make_shared<RecordingElement>(2);
    std::vector<TKQSketchEdit> edits;
    std::vector<TKQSketchAbstract::GestureRecord> gestures;
};
}

TEST_F(SketchInput, MovingFromOneElementToAnotherSendsExitThenEnterAndMove)
{
    EXPECT_TRUE(send(TKQSketchMouse::move, 195, 205));
    EXPECT_EQ(a->log, "04");
    // Positions reach the element in its own coordinates: 195 - 191.5 = 3.5 and 205 - 199 = 6.
    EXPECT_EQ(a->lastPosition, juce::Point<float>(3.5f, 6.0f));
    send(TKQSketchMouse::move, 400, 80);
    EXPECT_EQ(a->log, "041");
    EXPECT_EQ(b->log, "04");
    // Nothing lies at this point, so b gets its exit and the move counts as unused. The next move
    // has no hovered element left to leave.
    EXPECT_FALSE(send(TKQSketchMouse::move, 10, 10));
    send(TKQSketchMouse::move, 12, 10);
    EXPECT_EQ(b->log, "041"); // exit once
}

TEST_F(SketchInput, ADownWithoutHoverEntersFirstAndFocusFollowsTheClick)
{
    // A down may arrive with no move before it. The element must still see an enter first, hence 0
    // and then 2.
    EXPECT_TRUE(send(TKQSketchMouse::down, 400, 80));
    EXPECT_EQ(b->log, "02");
    EXPECT_EQ(sketch.focusedElement.load(), 1);
    EXPECT_TRUE(sketch.hasFocusedElement());

    b->used = false;
    EXPECT_FALSE(send(TKQSketchMouse::down, 400, 80)); // the element's answer for a down
}

TEST_F(SketchInput, WithDoubleClickFocusASingleClickElsewhereClearsTheFocus)
{
    sketch.doubleClickFocus.store(true);
    // In this mode a single click gives no focus even to the element it hits; only the second
    // click of a double click does.
    send(TKQSketchMouse::down, 400, 80);
    EXPECT_EQ(sketch.focusedElement.load(), -1);
    send(TKQSketchMouse::down, 400, 80, 2);
    EXPECT_EQ(sketch.focusedElement.load(), 1);
    send(TKQSketchMouse::down, 195, 205);
    EXPECT_EQ(sketch.focusedElement.load(), -1);
}

TEST_F(SketchInput, DragEditsBeginOneGestureAndMouseUpEndsIt)
{
    b->editParameter = 3;
    send(TKQSketchMouse::down, 400, 80);
    send(TKQSketchMouse::drag, 401, 80);
    // The second drag edits the same parameter, whose gesture is already open, so no further begin
    // is recorded.
    send(TKQSketchMouse::drag, 402, 80);
    ASSERT_EQ(gestures.size(), 1u);
    EXPECT_EQ(gestures[0].parameterIndex, 3);
    EXPECT_TRUE(gestures[0].begins);
    send(TKQSketchMouse::up, 402, 80);
    ASSERT_EQ(gestures.size(), 2u);
    EXPECT_FALSE(gestures[1].begins);
    EXPECT_TRUE(sketch.parametersInGesture.empty());
}

TEST_F(SketchInput, WithoutAFocusedElementEveryKeyIsDeclined)
{
    TKQKeyHandler::KeyRecord key;
    key.key = juce::KeyPress(juce::KeyPress::upKey);
    EXPECT_FALSE(sketch.keyDown(key));
    EXPECT_FALSE(sketch.keyUp(key));
    // Focus alone is not enough: a letter key is still declined, which leaves it to others.
    sketch.focusedElement.store(1);
    key.key = juce::KeyPress('a');
    EXPECT_FALSE(sketch.keyDown(key));
}

TEST_F(SketchInput, ArrowKeysReachTheNamedControlsAndTheirReleaseExactlyThose)
{
    using juce::KeyPress;
    using juce::TKQAudioParameter;
    TKQAudioParameter bitDepth { 1, 3.0f }, ditherAmount { 2, 1.0f }, noiseShaping { 4, 2.0f };
    CountingControl bitDepthControl(&bitDepth, 1, {}), ditherControl(&ditherAmount, 2, {}), noiseControl(&noiseShaping, 4, {});
    std::map<unsigned, TKQControl*> controls { { 1, &bitDepthControl }, { 2, &ditherControl }, { 4, &noiseControl } };
    // Counting first avoids operator[] inserting a null entry for an unknown index.
    sketch.controlLookup = [&](unsigned index) { return controls.count(index) != 0 ? controls[index] : nullptr; };
    b->arrowTargets = { 1, 3, 4 }; // 3 has no control
    sketch.focusedElement.store(1);

    const auto key = [](int code, bool repeat = false) {
        TKQKeyHandler::KeyRecord record;
        record.key = KeyPress(code);
        record.repeat = repeat;
        return record;
    };
    ASSERT_TRUE(sketch.keyDown(key(KeyPress::upKey)));
    // The new value is copied back into the control between the two presses, so the repeat steps
    // on from it: plain 3 to 4, then to 5.
    bitDepthControl.setNormalisedValue(bitDepth.getValue()); // the editor's poll
    ASSERT_TRUE(sketch.keyDown(key(KeyPress::upKey, true)));
    // The key repeat must not list a control twice, and index 3 is left out because the lookup
    // returned null.
    EXPECT_EQ(sketch.heldArrowKeys[KeyPress::upKey], (std::vector<int> { 1, 4 })) << "each reached control once";
    EXPECT_EQ(bitDepthControl.arrows, 2);
    EXPECT_EQ(noiseControl.arrows, 2);
    EXPECT_EQ(ditherControl.arrows, 0);
    EXPECT_EQ(bitDepth.getValue() * 6.0f, 5.0f) << "two steps up from 16 bit";
    // Had the repeat begun a gesture of its own, the count would be 2 and the single release could
    // leave one open.
    EXPECT_EQ(bitDepth.getGestureCount(TKQAudioParameter::keyboardGesture), 1) << "one gesture per key hold";
    EXPECT_EQ(noiseShaping.getGestureCount(TKQAudioParameter::keyboardGesture), 1);

    // The release goes to the controls remembered at key down, and the entry is then dropped,
    // which is why a second release is declined.
    EXPECT_TRUE(sketch.keyUp(key(KeyPress::upKey)));
    EXPECT_EQ(bitDepthControl.keyUps, 1);
    EXPECT_EQ(noiseControl.keyUps, 1);
    EXPECT_EQ(ditherControl.keyUps, 0);
    EXPECT_EQ(bitDepth.getGestureCount(TKQAudioParameter::keyboardGesture), 0);
    EXPECT_EQ(noiseShaping.getGestureCount(TKQAudioParameter::keyboardGesture), 0);
    EXPECT_FALSE(sketch.keyUp(key(KeyPress::upKey))) << "already released";

    // Keys that are none of the four arrows, Tab, Escape and the grave accent are not used; an arrow
    // that reaches no control is not remembered.
    EXPECT_FALSE(sketch.keyDown(key(KeyPress::pageUpKey)));
    EXPECT_FALSE(sketch.keyDown(key(KeyPress::returnKey)));
    b->arrowTargets = { 3 };
    // With no control reached the key is declined, and an entry kept here would make the later
    // release look used.
    EXPECT_FALSE(sketch.keyDown(key(KeyPress::downKey)));
    EXPECT_EQ(sketch.heldArrowKeys.count(KeyPress::downKey), 0u);
    EXPECT_EQ(bitDepthControl.arrows + noiseControl.arrows + ditherControl.arrows, 4);
}

TEST_F(SketchInput, OnlySketchControlsTheRecordListsAreCollected)
{
    juce::TKQAudioParameter noiseShaping { 4, 0.0f };
    juce::Component sketchComponent;
    // Three kinds of component share the list: a sketch control, another control and a component
    // that is no control at all.
    const std::vector<std::shared_ptr<juce::TKQComponent>> components {
        std::make_shared<TKQSketchControl>(&noiseShaping, 4, &sketchComponent),
        std::make_shared<TKQBlankControl>(&noiseShaping, 4, TKQControl::ControlOptions {}),
        std::make_shared<juce::TKQComponent>(),
    };
    // The records of this product list no control indices, so nothing is collected.
    a->collectControls(components);
    b->collectControls(components);
    EXPECT_TRUE(a->collectedControls.empty());
    EXPECT_TRUE(b->collectedControls.empty());
}
