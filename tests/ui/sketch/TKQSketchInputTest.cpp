#include "ui/sketch/TKQSketchAbstract.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Records the mouse kinds it receives and optionally edits a parameter.
struct RecordingElement : QVNSketch
{
    explicit RecordingElement(int id) : QVNSketch(id, {}) {}
    bool handleMouseEvent(int kind, const juce::MouseEvent& event, std::vector<TKQSketchEdit>& edits) override
    {
        log += std::to_string(kind);
        lastPosition = event.position;
        if (editParameter >= 0 && kind == 5)
            edits.push_back({ editParameter, 0.5f, 0, false });
        return used;
    }
    std::string log;
    juce::Point<float> lastPosition;
    int editParameter = -1;
    bool used = true;
};

struct SketchInput : ::testing::Test
{
    SketchInput()
    {
        sketch.addElement(a);
        sketch.addElement(b);
    }

    // Element 1 is 16 x 16 at (191.5, 199); element 2 is 54 x 54 at (395, 69).
    bool send(int kind, float x, float y, int clicks = 1)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent event(source, { x, y }, {}, 1.0f, 0, 0, 0, 0, &component, &component, juce::Time(), { x, y },
                                     juce::Time(), clicks, false);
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
    EXPECT_TRUE(send(4, 195, 205));
    EXPECT_EQ(a->log, "04");
    EXPECT_EQ(a->lastPosition, juce::Point<float>(3.5f, 6.0f));
    send(4, 400, 80);
    EXPECT_EQ(a->log, "041");
    EXPECT_EQ(b->log, "04");
    EXPECT_FALSE(send(4, 10, 10));
    send(4, 12, 10);
    EXPECT_EQ(b->log, "041"); // exit once
}

TEST_F(SketchInput, ADownWithoutHoverEntersFirstAndFocusFollowsTheClick)
{
    EXPECT_TRUE(send(2, 400, 80));
    EXPECT_EQ(b->log, "02");
    EXPECT_EQ(sketch.focusedElement.load(), 1);
    EXPECT_TRUE(sketch.hasFocusedElement());

    b->used = false;
    EXPECT_FALSE(send(2, 400, 80)); // the element's answer for a down
}

TEST_F(SketchInput, WithDoubleClickFocusASingleClickElsewhereClearsTheFocus)
{
    sketch.doubleClickFocus.store(true);
    send(2, 400, 80);
    EXPECT_EQ(sketch.focusedElement.load(), -1);
    send(2, 400, 80, 2);
    EXPECT_EQ(sketch.focusedElement.load(), 1);
    send(2, 195, 205);
    EXPECT_EQ(sketch.focusedElement.load(), -1);
}

TEST_F(SketchInput, DragEditsBeginOneGestureAndMouseUpEndsIt)
{
    b->editParameter = 3;
    send(2, 400, 80);
    send(5, 401, 80);
    send(5, 402, 80);
    ASSERT_EQ(gestures.size(), 1u);
    EXPECT_EQ(gestures[0].parameterIndex, 3);
    EXPECT_EQ(gestures[0].begin, 1);
    send(3, 402, 80);
    ASSERT_EQ(gestures.size(), 2u);
    EXPECT_EQ(gestures[1].begin, 0);
    EXPECT_TRUE(sketch.parametersInGesture.empty());
}

TEST_F(SketchInput, WithoutAFocusedElementEveryKeyIsDeclined)
{
    TKQKeyHandler::KeyRecord key;
    key.key = juce::KeyPress(juce::KeyPress::upKey);
    EXPECT_FALSE(sketch.keyDown(key));
    EXPECT_FALSE(sketch.keyUp(key));
    sketch.focusedElement.store(1);
    key.key = juce::KeyPress('a');
    EXPECT_FALSE(sketch.keyDown(key));
}
