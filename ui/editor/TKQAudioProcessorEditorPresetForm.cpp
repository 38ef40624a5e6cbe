// The preset forms the modal viewer shows. Message thread.

#include "ui/editor/TKQAudioProcessorEditor.h"

std::shared_ptr<juce::Component> TKQAudioProcessorEditor::buildPresetForm(const ModalSettings&) { return nullptr; }
