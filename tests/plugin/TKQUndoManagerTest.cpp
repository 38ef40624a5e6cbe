/*
 * Drives the undo manager with actions that write their calls to a shared log, and with a listener
 * that collects each announced pair of can-undo and can-redo. Actions are grouped into sets; the
 * history holds the sets, and the index counts those currently done. The newSet flag decides
 * whether the next action opens a set or joins the last one, so the tests set it directly or reach
 * it through undo, redo and the gesture timer.
 */
#include "plugin/TKQUndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// Logs the call before returning its result, so a refusing action still shows that it was asked.
struct LoggingAction : TKQUndoableAction
{
    LoggingAction(Log& logToUse, std::string nameToUse, bool succeedsToUse = true)
        : log(logToUse), name(std::move(nameToUse)), succeeds(succeedsToUse)
    {
    }

    bool perform() override
    {
        log.push_back("perform " + name);
        return succeeds;
    }

    bool undo() override
    {
        log.push_back("undo " + name);
        return succeeds;
    }

    // A reference, so the log has to outlive each action that the manager holds.
    Log& log;
    std::string name;
    bool succeeds;
};

struct StateListener : TKQSignals::Trackable
{
    void onState(bool canUndo, bool canRedo) { states.emplace_back(canUndo, canRedo); }
    std::vector<std::pair<bool, bool>> states;
};

using States = std::vector<std::pair<bool, bool>>;

class TKQUndoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { undoManager->stateChanged.connect(&StateListener::onState, &listener); }

    // Records one action as its own step.
    void recordStep(const std::string& name)
    {
        // Has to be set before perform, which otherwise adds the action to the last done set.
        undoManager->newSet = true;
        undoManager->perform(new LoggingAction(log, name), false);
    }

    Log log;
    StateListener listener;
    // Declared last and so destroyed first: its destructor still signals the listener, and its
    // actions refer to the log.
    std::unique_ptr<TKQUndoManager> undoManager = std::make_unique<TKQUndoManager>();
};

TEST_F(TKQUndoManagerTest, NothingToUndoOrRedoOnANewManager)
{
    EXPECT_FALSE(undoManager->undo());
    EXPECT_FALSE(undoManager->redo());
    EXPECT_TRUE(listener.states.empty());
    // The flag starts out true, so the first action opens a set without being asked to.
    EXPECT_TRUE(undoManager->newSet);
    EXPECT_GE(undoManager->history.capacity(), 1000u);
}

TEST_F(TKQUndoManagerTest, ActionsRecordedWithoutANewStepFormOneStepUndoneInReverse)
{
    undoManager->perform(new LoggingAction(log, "a"), false);
    EXPECT_EQ(undoManager->history.size(), 1u);
    EXPECT_EQ(undoManager->index, 1u);
    EXPECT_EQ(listener.states, (States { { true, false } }));

    undoManager->perform(new LoggingAction(log, "b"), true);
    EXPECT_EQ(undoManager->history.size(), 1u);
    EXPECT_EQ(undoManager->history[0]->actions.size(), 2u);

    EXPECT_TRUE(undoManager->undo());
    EXPECT_EQ(undoManager->index, 0u);
    EXPECT_EQ(listener.states.back(), std::make_pair(false, true));

    EXPECT_TRUE(undoManager->redo());
    EXPECT_EQ(undoManager->index, 1u);
    EXPECT_EQ(listener.states.back(), std::make_pair(true, false));
    // With false as the second argument an action is recorded without being run, for an edit that
    // has already happened; that is why the log starts with "perform b". Undo runs backwards
    // through the set and redo forwards.
    EXPECT_EQ(log, (Log { "perform b", "undo b", "undo a", "perform a", "perform b" }));
}

TEST_F(TKQUndoManagerTest, ANewActionAfterUndoDropsTheRedoTail)
{
    struct Case
    {
        int undos;
        size_t setsAfter;
    };
    // Three steps less one undo leave two, and the new action makes three; after two undos one is
    // left and the new action makes two.
    for (const Case c : { Case { 1, 3 }, Case { 2, 2 } })
    {
        // The replacement manager is not connected to the listener, so this test checks the
        // manager's own state instead of the announcements.
        undoManager = std::make_unique<TKQUndoManager>();
        for (const char* name : { "1", "2", "3" })
            recordStep(name);
        for (int i = 0; i < c.undos; ++i)
            undoManager->undo();

        // Undo asked for a new step, so the new action does not join the last done set.
        undoManager->perform(new LoggingAction(log, "new"), false);
        EXPECT_EQ(undoManager->history.size(), c.setsAfter) << c.undos;
        EXPECT_EQ(undoManager->index, c.setsAfter) << c.undos;
        EXPECT_EQ(undoManager->history.back()->actions.size(), 1u) << c.undos;
        EXPECT_FALSE(undoManager->redo()) << c.undos;
        EXPECT_TRUE(undoManager->canUndo());
    }
}

TEST_F(TKQUndoManagerTest, AFailingActionStopsItsStepWhichStaysDone)
{
    undoManager->perform(new LoggingAction(log, "a"), false);
    undoManager->perform(new LoggingAction(log, "refuses", false), false);
    undoManager->perform(new LoggingAction(log, "c"), false);

    // Undo reports true because there was a step to try, even though one action refused. "c" is
    // already undone, "a" is not reached, and the index stays at 1.
    EXPECT_TRUE(undoManager->undo());
    EXPECT_EQ(undoManager->index, 1u);
    EXPECT_EQ(log, (Log { "undo c", "undo refuses" }));
    EXPECT_EQ(listener.states.back(), std::make_pair(true, false));
}

TEST_F(TKQUndoManagerTest, AGestureEndStartsANewStepHalfASecondAfterTheStepBegan)
{
    // No step is done yet: the stamp counts as 0, so any time is late enough.
    undoManager->newSet = false;
    undoManager->startNewSetAfterGestureIfDue(TKQUndoManager::currentTimeMs());
    EXPECT_TRUE(undoManager->newSet);

    undoManager->perform(new LoggingAction(log, "first gesture"), false);
    const int64_t began = undoManager->lastDoneSetTimeMs();
    EXPECT_NEAR(static_cast<double>(began), static_cast<double>(TKQUndoManager::currentTimeMs()), 1000.0);

    // Two overlapping gestures commit one after the other within the half second: one step.
    undoManager->startNewSetAfterGestureIfDue(began + 499);
    undoManager->perform(new LoggingAction(log, "second gesture"), false);
    EXPECT_EQ(undoManager->history.size(), 1u);
    EXPECT_EQ(undoManager->history[0]->timeMs, began); // joining does not move the stamp

    // The limit is inclusive: 499 ms after the step began still joins it, 500 ms opens a new one.
    undoManager->startNewSetAfterGestureIfDue(began + 500);
    undoManager->perform(new LoggingAction(log, "late gesture"), false);
    EXPECT_EQ(undoManager->history.size(), 2u);

    // A preset change asks for its own step directly.
    undoManager->newSet = true;
    undoManager->perform(new LoggingAction(log, "preset"), false);
    EXPECT_EQ(undoManager->history.size(), 3u);

    // Redo also starts a new step, even when the last set is done again.
    undoManager->undo();
    undoManager->redo();
    // Passing the stamp itself makes the elapsed time zero, so the timer has no reason to ask for
    // a new step and the one that follows comes from redo.
    undoManager->startNewSetAfterGestureIfDue(undoManager->lastDoneSetTimeMs());
    undoManager->perform(new LoggingAction(log, "after redo"), false);
    EXPECT_EQ(undoManager->history.size(), 4u);
}

TEST_F(TKQUndoManagerTest, DestroyingTheManagerTellsItsListenersNothingIsLeft)
{
    recordStep("a");
    undoManager.reset();
    // The destructor announces that neither undo nor redo is left, so a button bound to the signal
    // does not stay enabled.
    EXPECT_EQ(listener.states, (States { { true, false }, { false, false } }));
}
} // namespace
