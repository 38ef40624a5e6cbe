/*
 * Switches MIDI learn on and off for the whole window and clears mappings chosen in its menu. The
 * menu's callback turns plain keys into the processor's typed ones for midiClearMap, which turns
 * them back for removeMidiMappings and keeps the map that returns. toggleMidiLearnOverlay brings
 * the processor, toolbar button, controls and overlay to the same state.
 */
#include "ui/editor/TKQAudioProcessorEditorMidiLearnOverlay.h"

#include "product/TKToolbarItemId.h"

juce::PopupMenu TKQAudioProcessorEditor::buildMidiLearnMenu()
{
    // The callback may run after the editor is gone, so it holds a SafePointer, which then turns
    // null, instead of this.
    return ::buildMidiLearnMenu(midiMap, midiLearnActive, [editor = juce::Component::SafePointer<TKQAudioProcessorEditor>(this)](std::vector<TKQMidiMapKey> keys) {
        if (editor == nullptr)
            return;
        std::vector<std::pair<juce::TKQAudioProcessor::MidiMessageType, int>> typed;
        for (const auto& [type, number] : keys)
            typed.emplace_back(static_cast<juce::TKQAudioProcessor::MidiMessageType>(type), number);
        editor->midiClearMap(std::move(typed));
    });
}

void TKQAudioProcessorEditor::midiClearMap(std::vector<std::pair<juce::TKQAudioProcessor::MidiMessageType, int>> keys)
{
    std::vector<TKQMidiMapKey> plain;
    for (const auto& [type, number] : keys)
        plain.emplace_back(static_cast<int32_t>(type), number);
    // The editor's map is replaced by the result, so the next menu is built from the remaining
    // mappings.
    midiMap = removeMidiMappings(processor, plain);
}

void TKQAudioProcessorEditor::toggleMidiLearnOverlay()
{
    midiLearnActive = !midiLearnActive;
    processor.midiLearnActive.store(midiLearnActive);

    if (bannerToolbar != nullptr)
        if (const auto button = bannerToolbar->buttons.find(TKToolbarItem::midiLearn); button != bannerToolbar->buttons.end() && button->second != nullptr)
        {
            // Stopping is a request to the animation, not a reset of it here.
            auto& pulse = button->second->getPainter()->animations[TKQTextButton::Painter::pulseAnimation];
            if (midiLearnActive)
                pulse.start();
            else
                pulse.requestStop();
        }

    // Read anew at each toggle, so clicks take the focus unless key entry is set to double-click.
    const bool clickTakesFocus = prefs.doubleClickKeyEntry.getValue() != TKQUserPrefs::DoubleClickKeyEntry::doubleClick;
    for (const auto& control : controls)
        if (control != nullptr)
        {
            control->midiLearnActive = midiLearnActive;
            control->setMouseClickGrabsKeyboardFocus(clickTakesFocus);
            control->updateMouseCursor();
        }

    // The null tests keep a second overlay from being made. Each activation makes a new one, sized
    // to the content root as it is then.
    if (midiLearnActive && midiLearnOverlay == nullptr)
    {
        midiLearnOverlay = std::make_shared<MidiLearnOverlay>();
        midiLearnOverlay->setBounds(0, 0, contentRoot.getWidth(), contentRoot.getHeight());
        contentRoot.addAndMakeVisible(*midiLearnOverlay); // the last child: above everything else
    }
    else if (!midiLearnActive && midiLearnOverlay != nullptr)
    {
        contentRoot.removeChildComponent(midiLearnOverlay.get());
        midiLearnOverlay.reset();
    }
}
