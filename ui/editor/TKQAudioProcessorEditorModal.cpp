// Which view covers the controls (nothing, the preset browser or a preset form) and the history that
// closing a view returns through. Message thread.

#include "ui/editor/TKQAudioProcessorEditor.h"
#include "ui/editor/forms/TKQNoticeForm.h"

#include "base/EntryProblem.h"
#include "plugin/TKQPreferenceStore.h"

#include "product/TKParamCodes.h"
#include "product/TKToolbarItemId.h"

#include <exception>

// Every change of view goes through here, forwards and back. The form is built first, so a failed
// build returns before a component, the history or the stored state is touched. The state being
// left is pushed and the new one stored only after the view has switched.
void TKQAudioProcessorEditor::setModalState(TKQModalState state, bool pushHistory, const ModalSettings& settings)
{
    // Asking again for the view already shown with equal settings ends here, so it adds no second
    // history entry that would have to be closed twice.
    if (state == modalState.load() && settings == modalSettings)
        return;

    // A request the forms cannot be built from (a missing kind or uuid, an unknown preset) changes nothing.
    std::shared_ptr<juce::Component> form;
    if (state == Notice)
        form = buildNoticeForm(settings);
    if (state == PresetForm)
    {
        try
        {
            form = buildPresetForm(settings);
        }
        catch (const std::exception&)
        {
            return;
        }
    }

    switch (state)
    {
    case Closed:
        presetView->setVisible(false);
        modalViewer->setVisible(false);
        modalViewer->shown = false;
        modalViewer->clearContent();
        for (auto& control : controls)
            control->setObscured(false);
        if (const auto button = mainToolbar->buttons.find(TKToolbarItem::presetBrowser); button != mainToolbar->buttons.end())
            button->second->setState(0, false);
        break;
    case PresetBrowser:
        // All controls are uncovered before those of the main panel are obscured, so the result
        // does not depend on the view before. Controls placed elsewhere stay usable beside the
        // browser, and isObscured also keeps covered ones out of the Tab order.
        modalViewer->setVisible(false);
        modalViewer->shown = false;
        modalViewer->clearContent();
        for (auto& control : controls)
            control->setObscured(false);
        presetView->setVisible(true);
        for (auto& control : controls)
            if (control->getDefinition().placement == TKPlacement::mainPanel)
                control->setObscured(true);
        break;
    case PresetForm:
    case Notice:
        presetView->setVisible(false);
        setModalContent(std::move(form), settings);
        break;
    default: break;
    }

    // The entry is the view being left, so it must be taken before the two members below are
    // overwritten. Opening the browser and then a form from Closed leaves Closed and PresetBrowser
    // in the history, and closing the form returns to the browser.
    if (pushHistory)
        modalHistory.push_back({ static_cast<TKQModalState>(modalState.load()), modalSettings });
    modalState.store(state);
    modalSettings = settings;
}

// Goes back one view without pushing, otherwise two views would alternate for ever. An empty
// history means Closed.
void TKQAudioProcessorEditor::popModalState()
{
    if (modalHistory.empty())
    {
        setModalState(Closed, false, {});
        return;
    }
    // Copied, because setModalState takes the settings by reference and pop_back destroys the
    // stored entry.
    const ModalHistoryEntry entry = modalHistory.back();
    modalHistory.pop_back();
    setModalState(entry.state, false, entry.settings);
}

// A count larger than the history ends at Closed, where each further step finds nothing to change.
void TKQAudioProcessorEditor::popModalStates(unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        popModalState();
}

void TKQAudioProcessorEditor::showModal(TKQModalState state, const ModalSettings& settings)
{
    setModalState(state, true, settings);
}

// The form reports how many views to go back, and popModalStates takes that number directly.
std::shared_ptr<juce::Component> TKQAudioProcessorEditor::buildNoticeForm(const ModalSettings& settings)
{
    auto form = std::make_shared<TKQNoticeForm>(settings);
    form->closeRequested.connect(&TKQAudioProcessorEditor::popModalStates, this);
    return form;
}

void TKQAudioProcessorEditor::tellStoreProblem()
{
    const auto problem = TKQPreferenceStore::shared().takeProblemToTell();
    if (!problem)
        return;
    // Over whatever is shown: closing the notice goes back to it.
    showModal(Notice, TKQNoticeForm::request("Preferences are not kept",
                                             "The preferences cannot be kept in\n" + pathAsShown(problem->file) + ":\n" + problem->reason
                                                 + ".\nWhat you set now lasts until this session ends."));
}
