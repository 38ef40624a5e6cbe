// What the toolbar and task buttons do, and the preference and language menus. Message thread.

#include "ui/editor/TKQAudioProcessorEditor.h"

#include "ui/controls/widgets/TKQOpenInBrowser.h"
#include "ui/editor/preferences/TKQLanguageMenu.h"
#include "ui/editor/menus/TKQMenuActions.h"
#include "ui/editor/preferences/TKQPreferencesMenu.h"
#include "ui/editor/preferences/TKQScaleChoices.h"
#include "ui/editor/toolbars/TKQToolbarActions.h"
#include "ui/editor/preferences/TKQWindowScale.h"

#include "product/ProductDefinition.h"
#include "product/TKToolbarItemId.h"

namespace
{
namespace Item = TKToolbarItem;

// A link the launcher refuses, or one it cannot start, opens nothing; there is nobody to tell.
void openLink(const juce::String& link)
{
    openInBrowser(juce::URL(link));
}
} // namespace

// The leading :: is needed: inside this member the plain name finds the member itself, which takes
// no arguments. The free function gets the language in effect from getLanguage, so when the
// preference is None the menu is built with the host's language.
juce::PopupMenu TKQAudioProcessorEditor::buildLanguageMenu()
{
    return ::buildLanguageMenu(offeredLanguages, getLanguage());
}

// As with the language menu, :: reaches the free function of the same name. The acceleration
// setting comes from the editor's own gpuAcceleration member, passed beside the preferences.
juce::PopupMenu TKQAudioProcessorEditor::buildPreferencesMenu()
{
    return ::buildPreferencesMenu(prefs, systemHasDarkMode(juce::SystemStats::getOperatingSystemType()), gpuAcceleration,
                                  gpuAccelerationAllowed);
}

// Runs one toolbar item. onABAction also comes in here, so both routes share this code. The state
// argument matters to the preset browser alone; an unknown item does nothing.
void TKQAudioProcessorEditor::showMainMenu(unsigned int itemId, unsigned int state)
{
    const auto item = static_cast<int32_t>(itemId);
    switch (item)
    {
    case Item::undo: processor.undoManager.undo(); break;
    case Item::redo: processor.undoManager.redo(); break;
    case Item::previousPreset:
    case Item::nextPreset:
    {
        const auto& presets = *presetController;
        // Both preset items share this code and differ in the step: +1 for the next one, -1 for
        // the previous one. When the stepping yields no valid index, nothing is loaded and the
        // current preset stays.
        const auto index = TKQToolbarActions::steppedPresetIndex(presets.presets.size(), presets.hasCurrentPreset,
                                                                 presets.currentPresetIndex, item == Item::nextPreset ? 1 : -1);
        if (index.isValid())
            presetController->loadPreset(index.value(), TKQPresetController::undoableLoad, true);
        break;
    }
    case Item::presetBrowser:
        // State 1 opens the browser and pushes the view it covers onto the history; any other
        // state goes back one view through popModalState.
        if (state == 1)
            setModalState(PresetBrowser, true, {});
        else
            popModalState();
        break;
    case Item::slotA:
    case Item::slotB:
    case Item::copyAB:
    {
        // Slots A and B make the same call, so pressing either one switches to the other slot
        // instead of choosing the one named on the button. The copy item differs by the flag
        // alone. The toolbar is then set from the slot number returned, not from the item pressed.
        const int active = processor.parameterManager.toggleAB(processor.pluginState.getLastPresetRecorded(), item == Item::copyAB);
        mainToolbar->setABState(active == 1);
        break;
    }
    case Item::preferences: showMenuBeside(TKQToolbarActions::menuAreaOf(toolbarItemSpec(Item::preferences)), buildPreferencesMenu()); break;
    case Item::diagnostics: showMenuBeside(TKQToolbarActions::menuAreaOf(toolbarItemSpec(Item::diagnostics)), getDiagnosticsMenu()); break;
    case Item::manual: openLink(manualURL); break;
    case Item::language: showMenuBeside(TKQToolbarActions::menuAreaOf(toolbarItemSpec(Item::language)), buildLanguageMenu()); break;
    case Item::zoomIn:
    case Item::zoomOut:
    {
        // The limits are window widths and depend on the plug-in format, while the stored scale is
        // a percentage. scaleChoices needs baseWidth to relate the two: 200 % of 453 is a width of
        // 906.
        const auto limits = TKQWindowScale::widthLimitsFor(processor.wrapperType);
        const TKQScaleChoices choices = scaleChoices(prefs.uiScale.getValue(), static_cast<uint32_t>(limits.minimum),
                                                     static_cast<uint32_t>(limits.maximum), baseWidth);
        setUIScalePercent(item == Item::zoomIn ? choices.larger : choices.smaller);
        break;
    }
    case Item::midiLearn: showMenuBeside(TKQToolbarActions::menuAreaOf(toolbarItemSpec(Item::midiLearn)), buildMidiLearnMenu()); break;
    case Item::settingsLink: openLink(getCurrentSettingsUrl()); break;
    default: break;
    }
}

// The alternative click: either zoom button returns to 100 %, and the preset browser button
// reloads the recorded preset. Other items ignore it.
void TKQAudioProcessorEditor::handleToolbarButtonAlt(unsigned int itemId)
{
    const auto item = static_cast<int32_t>(itemId);
    if (item == Item::zoomIn || item == Item::zoomOut)
        setUIScalePercent(100.0f);
    else if (item == Item::presetBrowser)
        TKQMenuActions::reloadRecordedPreset(processor);
}

// The command click jumps to a fixed size instead of stepping, and the settings link is copied to
// the clipboard where a plain click opens it.
void TKQAudioProcessorEditor::handleToolbarButtonCommand(unsigned int itemId)
{
    const auto item = static_cast<int32_t>(itemId);
    // 80 % gives the same width (362) as the single-precision value just below 0.8.
    if (item == Item::zoomOut)
        setUIScalePercent(80.0f);
    else if (item == Item::zoomIn)
        setUIScalePercent(200.0f);
    else if (item == Item::settingsLink)
        juce::SystemClipboard::copyTextToClipboard(getCurrentSettingsUrl());
}

// Only the advanced-controls button uses the state: non-zero opens the pane, 0 closes it. The
// options button shows the right-click menu below itself, with a null component because no control
// was clicked.
void TKQAudioProcessorEditor::handleHeaderButton(TKTaskButtonId id, int state)
{
    switch (id)
    {
    case AdvancedControls: setAdvancedPaneOpen(state != 0, false); break;
    case OptionsMenu: showContextMenu(TKQToolbarActions::positionBelow(toolbarItemSpec(OptionsMenu)), nullptr); break;
    case CurrentSettings: openLink(getCurrentSettingsUrl()); break;
    case PrereleaseVersion: openLink(prereleaseURL()); break;
    default: break;
    }
}
