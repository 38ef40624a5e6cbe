/*
 * Turns the signals of a preset controller into a list of short texts, so that a test can compare
 * a whole sequence at once. The constructor connects one private handler to each signal, and each
 * handler appends to the shared events list. A test triggers an action and then calls take, which
 * hands over the list and leaves it empty for the next step.
 */
#pragma once

#include "plugin/TKQPresetController.h"

#include <string>
#include <vector>

// Records the preset controller's signals in the order they come, one text each.
class PresetSignalRecorder : public TKQSignals::Trackable
{
public:
    // Signals sent before this constructor runs are not recorded.
    explicit PresetSignalRecorder(TKQPresetController& controller)
    {
        controller.defaultPresetChanged.connect(&PresetSignalRecorder::onDefault, this);
        controller.modifiedChanged.connect(&PresetSignalRecorder::onModified, this);
        controller.currentPresetNameChanged.connect(&PresetSignalRecorder::onName, this);
        controller.currentPresetUuidChanged.connect(&PresetSignalRecorder::onUuid, this);
        controller.presetChangeBegins.connect(&PresetSignalRecorder::onBegins, this);
        controller.currentPresetIndexChanged.connect(&PresetSignalRecorder::onIndex, this);
        controller.sectionExpanded.connect(&PresetSignalRecorder::onExpanded, this);
        controller.presetChangeEnds.connect(&PresetSignalRecorder::onEnds, this);
        controller.presetsReloaded.connect(&PresetSignalRecorder::onReloaded, this);
    }

    std::vector<std::string> take()
    {
        auto taken = std::move(events);
        // A moved-from vector has no guaranteed content, so clearing it ensures that the next take
        // returns only later signals.
        events.clear();
        return taken;
    }

    std::vector<std::string> events;

private:
    // Flags are written as 1 or 0 at the end: the name "Mine" with loaded true becomes "name Mine
    // 1".
    void onDefault() { events.push_back("default"); }
    void onModified(bool flag) { events.push_back(std::string("modified ") + (flag ? "1" : "0")); }
    void onName(const juce::String& name, bool loaded) { events.push_back("name " + name.toStdString() + (loaded ? " 1" : " 0")); }
    void onUuid(const juce::String& uuid) { events.push_back("uuid " + uuid.toStdString()); }
    void onBegins(juce::String uuid) { events.push_back("begins " + uuid.toStdString()); }
    void onIndex(unsigned int index) { events.push_back("index " + std::to_string(index)); }
    void onExpanded(unsigned int section) { events.push_back("expanded " + std::to_string(section)); }
    void onEnds(juce::String uuid) { events.push_back("ends " + uuid.toStdString()); }
    void onReloaded() { events.push_back("reloaded"); }
};
