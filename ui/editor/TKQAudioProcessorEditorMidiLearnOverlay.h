#pragma once

#include "ui/editor/TKQAudioProcessorEditor.h"
#include "ui/editor/menus/TKQMidiLearn.h"

// The window's glowing frame while MIDI learn is armed.
class TKQAudioProcessorEditor::MidiLearnOverlay : public TKQMidiLearnOverlay
{
};
