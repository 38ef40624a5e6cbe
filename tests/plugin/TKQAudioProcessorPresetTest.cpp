/*
 * Tests how the full processor works with presets read from a user preset file: starting values,
 * loading, undo, and the choice of the default preset. The fixture writes the file and then builds
 * the processor, which takes its values from the favourite preset "u-1". The tests then act
 * through the preset controller or a parameter and compare all five plain values, the defaults and
 * the recorded preset id.
 */
#include "plugin/PresetTestFolders.h"

#include "plugin/TKQAudioProcessor.h"

#include <gtest/gtest.h>

#include <array>

using namespace juce;

namespace
{
// "Mine" stores 1.5 for bit depth, beyond the range, and nothing for auto blanking and noise shaping.
const char* const userText = R"({"TS3X": {"favorite": "u-1", "sections": [{"section": "User", "presets": [
    {"name": "Mine", "uuid": "u-1", "values": {"0": 1, "1": 9, "2": 0}},
    {"name": "Other", "uuid": "u-2", "values": {"0": 1, "1": 2, "2": 3, "3": 0, "4": 4}}]}]}})";

class TKQAudioProcessorPresetTest : public testing::Test
{
protected:
    TKQAudioProcessorPresetTest()
    {
        // Has to come before the processor is built, since the starting values are read from this
        // file during construction.
        folders.writeUser(userText);
        processor = std::make_unique<TKQAudioProcessor>();
    }

    std::array<float, 5> plainValues() const
    {
        std::array<float, 5> values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = processor->parameters[i]->value.load();
        return values;
    }

    std::array<float, 5> defaultValues() const
    {
        std::array<float, 5> values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = processor->parameters[i]->defaultValue;
        return values;
    }

    // Members are destroyed in reverse order: the processor goes first, then the folders, and JUCE
    // is shut down last. The processor needs both, so this order must stay.
    ScopedJuceInitialiser_GUI messageThread;
    PresetTestFolders folders;
    std::unique_ptr<TKQAudioProcessor> processor;
};
} // namespace

TEST_F(TKQAudioProcessorPresetTest, ParametersStartFromTheDefaultPreset)
{
    // Bit depth limited to its maximum; the record's defaults where the preset stores nothing.
    EXPECT_EQ(plainValues(), (std::array<float, 5> { 1, 6, 0, 1, 0 }));
    // The default preset supplies the defaults as well as the current values.
    EXPECT_EQ(defaultValues(), plainValues());
    EXPECT_EQ(processor->pluginState.getLastPresetRecorded(), "u-1");
    EXPECT_FALSE(processor->presetController->modified);
    // Applying the default preset during construction leaves no undo step behind.
    EXPECT_FALSE(processor->undoManager.canUndo());
}

TEST_F(TKQAudioProcessorPresetTest, PresetLoadsAreUndoStepsOfTheProcessor)
{
    auto& controller = *processor->presetController;
    ASSERT_TRUE(controller.loadPresetByUuid("u-2"));
    EXPECT_EQ(plainValues(), (std::array<float, 5> { 1, 2, 3, 0, 4 }));
    EXPECT_EQ(processor->pluginState.getLastPresetRecorded(), "u-2");

    // One undo takes back the whole load: all five values and the recorded preset id return
    // together.
    ASSERT_TRUE(processor->undoManager.undo());
    EXPECT_EQ(plainValues(), (std::array<float, 5> { 1, 6, 0, 1, 0 }));
    EXPECT_EQ(processor->pluginState.getLastPresetRecorded(), "u-1");
    ASSERT_TRUE(processor->undoManager.redo());
    EXPECT_EQ(processor->pluginState.getLastPresetRecorded(), "u-2");
}

TEST_F(TKQAudioProcessorPresetTest, ANewDefaultPresetChangesOnlyTheDefaults)
{
    auto& controller = *processor->presetController;
    // value() throws if the preset is not found, so a missing "u-2" fails the test here.
    ASSERT_TRUE(controller.setFavorite(controller.findPresetIndex("u-2").value()));
    EXPECT_EQ(defaultValues(), (std::array<float, 5> { 1, 2, 3, 0, 4 }));
    EXPECT_EQ(plainValues(), (std::array<float, 5> { 1, 6, 0, 1, 0 }));
    // The host sees the new default too: dither step 3 of 3 is 1.0 normalised.
    EXPECT_FLOAT_EQ(processor->parameters[2]->getDefaultValue(), 1.0f);
}

TEST_F(TKQAudioProcessorPresetTest, GesturesOnTheParametersAreUndoSteps)
{
    auto& bitDepth = *processor->parameters[1];
    bitDepth.beginGesture(TKQAudioParameter::pointerGesture);
    // 2 / 6 is step 2, so undoing has a real change to take back to 6.
    bitDepth.setValueNotifyingHost(2.0f / 6.0f);
    bitDepth.endGesture(TKQAudioParameter::pointerGesture);
    ASSERT_TRUE(processor->undoManager.canUndo());
    processor->undoManager.undo();
    EXPECT_EQ(bitDepth.value.load(), 6.0f);
}
