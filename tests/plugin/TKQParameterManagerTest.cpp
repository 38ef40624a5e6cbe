/*
 * Runs the parameter manager together with a small processor, an undo manager and a preset
 * controller. Gesture and preset signals open a pending action in the manager, which compares the
 * state before and after and hands a real change to the undo manager as part of a step. Undo and
 * redo then restore values, preset and modified flag together. The A/B tests use the same kind of
 * snapshot but leave the undo history alone.
 */
#include "plugin/PresetTestFolders.h"
#include "plugin/PresetTestProcessor.h"

#include "plugin/TKQParameterManager.h"
#include "plugin/TKQPresetController.h"
#include "plugin/TKQUndoManager.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using Plain = std::array<float, 5>;

// The values of f-1, { 1, 6, 2, 1, 0 }, are also the state the tests start from, so an untouched
// fixture counts as unmodified.
const char* const factoryText = R"({"TS3X": {"favorite": "f-1", "sections": [{"section": "Factory", "presets": [
    {"name": "Pass Thru", "uuid": "f-1", "values": {"0": 1, "1": 6, "2": 2, "3": 1, "4": 0}},
    {"name": "16 Bit", "uuid": "f-2", "values": {"0": 1, "1": 2, "2": 2, "3": 1, "4": 0}},
    {"name": "8 Bit", "uuid": "f-3", "values": {"0": 1, "1": 0, "2": 0, "3": 0, "4": 1}}]}]}})";

struct ValueRecorder : TKQSignals::Trackable
{
    // The value arrives normalised, not plain.
    void onValue(int index, float value) { values.emplace_back(index, value); }
    std::vector<std::pair<int, float>> values;
};

// The processor's wiring of the managers and the preset controller, on a small processor.
class ParameterManagerTest : public ::testing::Test
{
protected:
    ParameterManagerTest()
    {
        folders.writeFactory(factoryText);
        manager = std::make_unique<TKQParameterManager>(processor.get(), &undoManager);
        controller = std::make_shared<TKQPresetController>(*processor, processor->pluginState);
        controller->bundleFolder = folders.bundle();
        manager->presetController = controller;
        controller->presetChangeBegins.connect(&TKQParameterManager::beginPresetChange, manager.get());
        controller->presetChangeEnds.connect(&TKQParameterManager::endPresetChange, manager.get());
        controller->currentPresetUuidChanged.connect(&TKQPluginState::setLastPresetRecorded, &processor->pluginState);
        // Comes last: the bundle folder must be set for the factory presets to be found, and the
        // signals are connected so that whatever this call emits reaches its receivers.
        controller->initialisePresetFiles();
    }

    // A gesture as a control makes one: begin, set (the editor then updates the modified flag), end.
    void gesture(size_t index, float plain)
    {
        auto& parameter = *processor->parameters[index];
        parameter.beginGesture(juce::TKQAudioParameter::pointerGesture);
        processor->setPlain(index, plain);
        // Done before the gesture ends, so the state captured at the end already carries the new
        // flag and redo can bring it back.
        controller->updateModified({}, {});
        parameter.endGesture(juce::TKQAudioParameter::pointerGesture);
    }

    // These call the listener directly, past the parameter, so tests can send indices and orders
    // that a control would not produce.
    void begin(int index) { manager->audioProcessorParameterChangeGestureBegin(processor.get(), index); }
    void end(int index) { manager->audioProcessorParameterChangeGestureEnd(processor.get(), index); }

    // Makes the next gesture start a new undo step, as if the last one were long ago.
    void ageLastStep() { undoManager.history.back()->timeMs -= 1000; }

    // Needs currentPresetIndex to be a valid index into the presets.
    juce::String currentUuid() const { return controller->presets[controller->currentPresetIndex].uuid; }

    PresetTestFolders folders;
    std::unique_ptr<PresetTestProcessor> processor = std::make_unique<PresetTestProcessor>();
    // The manager keeps raw pointers to the processor and this object, so both are declared before
    // it and outlive it.
    TKQUndoManager undoManager;
    std::unique_ptr<TKQParameterManager> manager;
    std::shared_ptr<TKQPresetController> controller;
};
} // namespace

TEST_F(ParameterManagerTest, GestureWithoutChangeRecordsNothing)
{
    // Parameter 1 already stands at 6, so the states before and after are equal and the action is
    // thrown away.
    gesture(1, 6);
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_EQ(manager->pendingAction, nullptr);
}

TEST_F(ParameterManagerTest, GestureIsOneUndoStepWithTheModifiedFlag)
{
    gesture(1, 2);
    ASSERT_TRUE(undoManager.canUndo());
    EXPECT_TRUE(controller->modified);

    EXPECT_TRUE(undoManager.undo());
    EXPECT_EQ(processor->plainValues(), (Plain { 1, 6, 2, 1, 0 }));
    // The flag comes back from the state before the gesture, along with the values.
    EXPECT_FALSE(controller->modified);
    EXPECT_TRUE(undoManager.redo());
    EXPECT_EQ(processor->plainValues(), (Plain { 1, 2, 2, 1, 0 }));
}

TEST_F(ParameterManagerTest, OverlappingGesturesBecomeOneActionWhenTheLastEnds)
{
    begin(1);
    begin(2);
    processor->setPlain(1, 3);
    processor->setPlain(2, 0);
    end(1);
    // Parameter 2 is still held, so the action stays open and nothing can be undone yet.
    EXPECT_NE(manager->pendingAction, nullptr);
    EXPECT_FALSE(undoManager.canUndo());
    end(2);
    EXPECT_EQ(manager->pendingAction, nullptr);
    ASSERT_EQ(undoManager.history.size(), 1u);
    // One action holds both changes because it spans the whole overlap; separate quick gestures
    // give one step with two actions instead.
    EXPECT_EQ(undoManager.history[0]->actions.size(), 1u);

    undoManager.undo();
    EXPECT_EQ(processor->plainValues(), (Plain { 1, 6, 2, 1, 0 }));
}

TEST_F(ParameterManagerTest, RepeatedBeginOnAnOpenParameterStillRecords)
{
    begin(1);
    begin(2);
    // The manager must track which parameters are open and not count begins: with three begins and
    // two ends, a counter would leave the action pending for good.
    begin(1);
    processor->setPlain(1, 4);
    end(2);
    end(1);
    EXPECT_EQ(manager->pendingAction, nullptr);
    ASSERT_TRUE(undoManager.canUndo());
    undoManager.undo();
    EXPECT_EQ(processor->plainValues()[1], 6.0f);
}

TEST_F(ParameterManagerTest, IgnoredGestureEvents)
{
    // The processor has parameters 0 to 4, so neither index may open or close anything.
    begin(5);
    end(-1);
    EXPECT_EQ(manager->pendingAction, nullptr);
    begin(1);
    end(2); // not listed
    // Ending a gesture that was not open must not close the one on parameter 1.
    EXPECT_NE(manager->pendingAction, nullptr);
    manager->endPresetChange("f-2"); // records what is pending, as a preset load would
    EXPECT_TRUE(undoManager.canUndo());

    TKQUndoManager otherUndo;
    TKQParameterManager other(processor.get(), &otherUndo);
    // An end without a begin has no state to compare with, so it records nothing.
    other.endPresetChange("f-2");
    EXPECT_FALSE(otherUndo.canUndo());
}

TEST_F(ParameterManagerTest, QuickGesturesJoinOneStepAndLaterOnesStartANewStep)
{
    gesture(1, 5);
    gesture(2, 1);
    ASSERT_EQ(undoManager.history.size(), 1u);
    EXPECT_EQ(undoManager.history[0]->actions.size(), 2u);

    // Moves the step's time back by a second, beyond the span in which a new gesture joins it.
    ageLastStep();
    gesture(4, 3);
    ASSERT_EQ(undoManager.history.size(), 2u);

    undoManager.undo();
    // Undoing the second step resets parameter 4 only; both changes of the joined first step
    // remain until the next undo.
    EXPECT_EQ(processor->plainValues(), (Plain { 1, 5, 1, 1, 0 }));
    undoManager.undo();
    EXPECT_EQ(processor->plainValues(), (Plain { 1, 6, 2, 1, 0 }));
}

TEST_F(ParameterManagerTest, UndoAndRedoAcrossGesturesAndPresetLoads)
{
    gesture(1, 5);
    // A preset load is a step of its own, however soon it follows.
    ASSERT_TRUE(controller->loadPresetByUuid("f-2"));
    // Without this the gesture would follow the load at once; ageing makes sure that it forms a
    // third step.
    ageLastStep();
    gesture(4, 2);
    ASSERT_EQ(undoManager.history.size(), 3u);

    // Entry i is the state after step i of the history. With three steps done, the first undo
    // lands on entry 1 and the second on entry 0; the third reaches the starting state, which is
    // not in the table. Redo walks the entries upwards.
    const struct
    {
        Plain values;
        const char* uuid;
        bool modified;
    } states[] = {
        { { 1, 5, 2, 1, 0 }, "f-1", true },  // after the first gesture
        { { 1, 2, 2, 1, 0 }, "f-2", false }, // after the load
        { { 1, 2, 2, 1, 2 }, "f-2", true },  // after the second gesture
    };
    for (int step = 1; step >= 0; --step)
    {
        ASSERT_TRUE(undoManager.undo());
        EXPECT_EQ(processor->plainValues(), states[step].values) << step;
        EXPECT_EQ(currentUuid(), states[step].uuid) << step;
        EXPECT_EQ(controller->modified, states[step].modified) << step;
    }
    ASSERT_TRUE(undoManager.undo());
    EXPECT_EQ(processor->plainValues(), (Plain { 1, 6, 2, 1, 0 }));
    EXPECT_FALSE(controller->modified);

    for (int step = 0; step < 3; ++step)
    {
        ASSERT_TRUE(undoManager.redo());
        EXPECT_EQ(processor->plainValues(), states[step].values) << step;
        EXPECT_EQ(currentUuid(), states[step].uuid) << step;
        EXPECT_EQ(controller->modified, states[step].modified) << step;
    }
    // The uuid also travels through the controller's signal to the plugin state, so redoing the
    // load must leave f-2 recorded there.
    EXPECT_EQ(processor->pluginState.getLastPresetRecorded(), "f-2");
}

TEST_F(ParameterManagerTest, ABWithoutCopyStoresTheSideLeftAndRestoresTheSideEntered)
{
    // The first toggle only stores "A".
    EXPECT_EQ(manager->toggleAB(controller->getLastPresetRecorded(), false), 1);
    EXPECT_EQ(processor->plainValues(), (Plain { 1, 6, 2, 1, 0 }));
    EXPECT_EQ(manager->abSnapshots.count("A"), 1u);
    // "B" has no snapshot yet, so there is nothing to restore and the values stay as they were.
    EXPECT_EQ(manager->abSnapshots.count("B"), 0u);

    // Edit "B": another preset and a change on top of it.
    controller->loadPresetByUuid("f-3");
    processor->setPlain(4, 4);
    // Preset f-3 has 1 for parameter 4, so setting 4 makes the state differ and the flag must be
    // stored with side "B".
    controller->updateModified({}, {});
    const auto historyBefore = undoManager.history.size();

    // Stores the edited "B" before restoring "A"; in the other order the edit would be lost and
    // the next toggle could not bring back { 1, 0, 0, 0, 4 }.
    EXPECT_EQ(manager->toggleAB(controller->getLastPresetRecorded(), false), 0);
    EXPECT_EQ(processor->plainValues(), (Plain { 1, 6, 2, 1, 0 }));
    EXPECT_EQ(currentUuid(), "f-1");
    EXPECT_FALSE(controller->modified);

    EXPECT_EQ(manager->toggleAB(controller->getLastPresetRecorded(), false), 1);
    EXPECT_EQ(processor->plainValues(), (Plain { 1, 0, 0, 0, 4 }));
    EXPECT_EQ(currentUuid(), "f-3");
    EXPECT_TRUE(controller->modified);

    // Switching sides is not an undo step.
    EXPECT_EQ(undoManager.history.size(), historyBefore);
}

TEST_F(ParameterManagerTest, ABWithCopyStoresTheSameStateOnBothSides)
{
    processor->setPlain(1, 3);
    // With copy, the side entered receives the current state, so the values do not move.
    EXPECT_EQ(manager->toggleAB("f-1", true), 1);
    EXPECT_EQ(processor->plainValues(), (Plain { 1, 3, 2, 1, 0 }));
    ASSERT_EQ(manager->abSnapshots.size(), 2u);
    EXPECT_EQ(manager->abSnapshots["A"]->values, manager->abSnapshots["B"]->values);
    EXPECT_EQ(manager->abSnapshots["B"]->presetUuid, "f-1");

    processor->setPlain(1, 0);
    EXPECT_EQ(manager->toggleAB("f-1", false), 0); // stores "B", restores "A"
    EXPECT_EQ(processor->plainValues()[1], 3.0f);
    // "B" held 0 from the toggle before; the copy overwrites it with the 3 of "A", so the value
    // stays 3.
    EXPECT_EQ(manager->toggleAB("f-1", true), 1);
    EXPECT_EQ(processor->plainValues()[1], 3.0f);
}

TEST_F(ParameterManagerTest, LostControllerRestoresOnlyTheValues)
{
    manager->beginPresetChange("f-1");
    processor->setPlain(1, 1);
    manager->endPresetChange("f-2");
    ASSERT_TRUE(undoManager.canUndo());

    // Keeps hold of the recorded action so that it can be undone by itself once the controller is
    // gone.
    const auto action = undoManager.history.back()->actions.back();
    controller.reset();
    StateSnapshot snapshot { processor.get(), {}, {}, false, {} };
    snapshot.capture("f-2");
    // Without a controller to ask, capture marks the state as modified, although the snapshot was
    // built with false.
    EXPECT_TRUE(snapshot.modified);

    EXPECT_TRUE(action->undo());
    // The values come back from the snapshot without any preset to select: parameter 1 returns
    // from 1 to 6.
    EXPECT_EQ(processor->plainValues()[1], 6.0f);
}

TEST_F(ParameterManagerTest, ValueChangesAreReEmittedAndDriveNoOtherParameter)
{
    ValueRecorder recorder;
    manager->valueChanged.connect(&ValueRecorder::onValue, &recorder);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(manager->linkedTargets(static_cast<uint32_t>(i)).empty());

    begin(1);
    processor->setPlain(1, 1);
    // Parameter 3 has no open gesture, yet its change must be passed on as well.
    processor->setPlain(3, 0);
    end(1);
    // Exactly two entries show that neither change moved a further parameter.
    ASSERT_EQ(recorder.values.size(), 2u);
    EXPECT_EQ(recorder.values[0].first, 1);
    // Parameter 1 runs from 0 to 6, so plain 1 is 1/6 when normalised.
    EXPECT_FLOAT_EQ(recorder.values[0].second, 1.0f / 6.0f);
    EXPECT_EQ(recorder.values[1].first, 3);
    EXPECT_EQ(processor->plainValues(), (Plain { 1, 1, 2, 0, 0 }));
    EXPECT_TRUE(manager->linkedGestures.empty());
}
