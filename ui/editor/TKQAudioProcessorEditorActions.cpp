// What the toolbar and task buttons do. Message thread.

#include "ui/editor/TKQAudioProcessorEditor.h"

void TKQAudioProcessorEditor::showMainMenu(unsigned int, unsigned int) {}

void TKQAudioProcessorEditor::handleToolbarButtonAlt(unsigned int) {}

void TKQAudioProcessorEditor::handleToolbarButtonCommand(unsigned int) {}

void TKQAudioProcessorEditor::handleHeaderButton(TKTaskButtonId, int) {}
