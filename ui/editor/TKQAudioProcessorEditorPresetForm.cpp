// The preset forms the modal viewer shows. Message thread.

#include "ui/editor/TKQAudioProcessorEditor.h"
#include "ui/editor/forms/TKQPresetModalKinds.h"

// Reads the parameter values once, while the form is being built. An exception on the way, such as
// at() finding too few parameters, ends in setModalState, which keeps the current view.
std::shared_ptr<juce::Component> TKQAudioProcessorEditor::buildPresetForm(const ModalSettings& settings)
{
    TKQPresetController::PresetValues values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.parameters.at(i)->value.load();
    auto form = buildPresetModal(presetController, getCurrentSettingsUrl(), settings, values);
    if (form != nullptr)
    {
        form->closeRequested.connect(&TKQAudioProcessorEditor::popModalStates, this);
        // A form can open another one: showModal pushes the present form, so closing the new one
        // returns to it.
        form->modalRequested.connect(&TKQAudioProcessorEditor::showModal, this, PresetForm);
    }
    return form;
}
