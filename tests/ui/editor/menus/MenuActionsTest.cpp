/*
 * Drives the menu actions against a real processor: resetting parameters to defaults, reloading
 * the recorded preset, choosing which parameters a menu acts on, and finding the manual page. The
 * fixture's tests that change values put the processor in a known state with setValue, which adds
 * no undo step, run one action, then compare plain values with the undo manager's state. The
 * target and link tests work on an edited copy of uiElements, so the shared table stays as it was.
 */
#include "ui/editor/menus/TKQMenuActions.h"

#include "plugin/ProcessorInItsOwnHome.h"
#include "product/ProductDefinition.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Records the gestures the host would see.
struct HostGestures : juce::AudioProcessorListener
{
    // Each callback keeps the parameter index and drops the value. Because all three write to one
    // vector, a single comparison checks the order between begins, changes and ends as well as
    // their content.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { events.push_back("change " + std::to_string(index)); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override { events.push_back("begin " + std::to_string(index)); }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { events.push_back("end " + std::to_string(index)); }
    std::vector<std::string> events;
};

class MenuActions : public ProcessorInItsOwnHome
{
protected:
    // Reads the plain value, whereas setValue takes a normalised one: setValue(1.0f) on parameter
    // 4 reads back here as 4.0.
    float plain(size_t index) const { return processor->parameters[index]->value.load(); }
};

// A negative number leaves that field of the record at its default, so about(-1) names neither a
// parameter nor an element.
TKQPopupInfo about(int parameter, int element = -1)
{
    TKQPopupInfo info;
    if (parameter >= 0)
        info.parameterIndex = static_cast<unsigned>(parameter);
    if (element >= 0)
        info.elementId = static_cast<unsigned>(element);
    return info;
}
} // namespace

TEST_F(MenuActions, FactoryResetIsAGestureTheHostSeesAndOneUndoTakesBack)
{
    processor->parameters[2]->setValue(0.0f); // as a host sets them: no undo step
    processor->parameters[4]->setValue(1.0f);
    HostGestures host;
    processor->addListener(&host);

    TKQMenuActions::resetToFactoryDefault(*processor, { 2, 4 });
    // Removed before the undo below, so that the recorded events come from the reset alone, and
    // before the local listener goes out of scope.
    processor->removeListener(&host);
    EXPECT_EQ(plain(2), 2.0f) << "dither amount's default";
    EXPECT_EQ(plain(4), 0.0f) << "noise shaping's default";
    // Every gesture is opened before the first change and closed after the last one, so the two
    // parameters overlap as one group instead of running one after the other.
    EXPECT_EQ(host.events, (std::vector<std::string> { "begin 2", "begin 4", "change 2", "change 4", "end 2", "end 4" }));

    ASSERT_TRUE(processor->undoManager.undo());
    EXPECT_EQ(plain(2), 0.0f);
    EXPECT_EQ(plain(4), 4.0f);
    EXPECT_FALSE(processor->undoManager.canUndo()) << "one step";
    // No pointer gesture may stay open on the parameter once the reset and its undo are done.
    EXPECT_EQ(processor->parameters[2]->getGestureCount(juce::TKQAudioParameter::pointerGesture), 0);
}

TEST_F(MenuActions, TheTargetsParametersComeFromTheElementElseTheParameter)
{
    std::map<int, TKUIElementSpec> elements = uiElements;
    // The order 3, 1 is deliberately not ascending: the result below must keep the element's
    // order, not sort it.
    elements[1].parameters = { 3, 1 };
    EXPECT_EQ(TKQMenuActions::targetParameters(about(2), elements), (std::vector<unsigned> { 2 }));
    EXPECT_EQ(TKQMenuActions::targetParameters(about(3, 1), elements), (std::vector<unsigned> { 3, 1 }));
    // Once an element is named there is no falling back: parameter 3 is given here too, yet the
    // result is empty.
    EXPECT_TRUE(TKQMenuActions::targetParameters(about(3, 0), elements).empty()) << "an element of no parameters";
    EXPECT_TRUE(TKQMenuActions::targetParameters(about(3, 7), elements).empty()) << "an unknown element";
    EXPECT_TRUE(TKQMenuActions::targetParameters(about(-1), elements).empty());
}

TEST_F(MenuActions, ReloadingTheRecordedPresetIsOneUndoStepAndADeletedOneEndsWithoutEffect)
{
    auto& presets = *processor->presetController;
    // One plain value per parameter in index order, so parameter 1 is saved as 2.0, the value the
    // reload must bring back.
    const juce::String uuid = presets.saveNewPreset("Warm", "", "", { 1.0f, 2.0f, 1.0f, 0.0f, 3.0f });
    ASSERT_FALSE(uuid.isEmpty());
    ASSERT_EQ(processor->pluginState.getLastPresetRecorded(), uuid);

    processor->parameters[1]->setValue(0.0f);
    presets.updateModified({}, {}); // as an open editor does: modified, so the preset applies again
    // Read after saving, so the comparison below counts only what the reload adds.
    const uint32_t steps = processor->undoManager.index;
    EXPECT_TRUE(TKQMenuActions::reloadRecordedPreset(*processor));
    EXPECT_EQ(plain(1), 2.0f);
    EXPECT_EQ(processor->undoManager.index, steps + 1);

    processor->parameters[1]->setValue(0.0f);
    presets.updateModified({}, {});
    ASSERT_TRUE(presets.deletePreset(presets.findPresetIndex(uuid).value()));
    // Deleting the preset leaves its uuid recorded, so the reload that follows looks for a preset
    // that no longer exists.
    ASSERT_EQ(processor->pluginState.getLastPresetRecorded(), uuid);
    EXPECT_FALSE(TKQMenuActions::reloadRecordedPreset(*processor));
    EXPECT_EQ(plain(1), 0.0f);
    EXPECT_EQ(processor->undoManager.index, steps + 1) << "no undo step";
}

// Of two presets sharing a uuid, the second, once current and changed, is the one reset to.
TEST_F(MenuActions, ReloadingTheRecordedPresetResetsToTheCurrentOfPresetsSharingItsUuid)
{
    auto& presets = *processor->presetController;
    ASSERT_TRUE(presets.savePreset("First", "", "", "twin", { 1.0f, 2.0f, 1.0f, 0.0f, 3.0f }));
    ASSERT_TRUE(presets.savePreset("Second", "", "", "twin", { 1.0f, 4.0f, 1.0f, 0.0f, 3.0f }));
    // The lookup gives the first preset with the uuid, so the second is expected one place after
    // it; the name check below confirms that before the index is used.
    const uint32_t second = presets.findPresetIndex("twin").value() + 1;
    ASSERT_EQ(presets.presets[second].name, "Second");
    ASSERT_TRUE(presets.loadPreset(second, TKQPresetController::undoableLoad, true));

    processor->parameters[1]->setValue(0.0f);
    presets.updateModified({}, {});
    EXPECT_TRUE(TKQMenuActions::reloadRecordedPreset(*processor));
    // Bit depth tells the twins apart: 4.0 comes from the second, while a plain lookup by uuid
    // would have given the first one's 2.0.
    EXPECT_EQ(plain(1), 4.0f);
    EXPECT_EQ(presets.currentPresetIndex, second);
    EXPECT_EQ(presets.getLastPresetName(), "Second");
}

TEST(MenuActionLinks, TheManualOpensAtTheElementElseTheParameter)
{
    const juce::String manual = juce::String(manualURL);
    std::map<int, TKUIElementSpec> elements = uiElements;
    elements[2].identifier = "";
    struct Case
    {
        TKQPopupInfo info;
        juce::String link;
    };
    // When a record names both, the element decides: about(1, 0) links to element 0's identifier,
    // not to "#BitDepth". Parameter 5 is one past the last, and gets an empty link.
    const std::vector<Case> cases {
        { about(0), manual + "#MasterOnOff" },
        { about(1), manual + "#BitDepth" },
        { about(2), manual + "#DitherAmount" },
        { about(3), manual + "#AutoBlanking" },
        { about(4), manual + "#NoiseShaping" },
        { about(1, 0), manual + "#BitScope" },
        { about(1, 2), "" }, // an element without an identifier opens nothing
        { about(-1), "" },
        { about(5), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKQMenuActions::manualLink(c.info, elements), c.link) << c.link;
}
