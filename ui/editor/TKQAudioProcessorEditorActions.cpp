// What the toolbar and task buttons do, and the preference and language menus. Message thread.

#include "ui/editor/TKQAudioProcessorEditor.h"

#include "ui/controls/TKQOpenInBrowser.h"
#include "ui/editor/TKQLanguageMenu.h"
#include "ui/editor/TKQMenuActions.h"
#include "ui/editor/TKQPreferencesMenu.h"
#include "ui/editor/TKQScaleChoices.h"
#include "ui/editor/TKQToolbarActions.h"
#include "ui/editor/TKQWindowScale.h"

#include "product/ProductDefinition.h"

namespace
{
// Toolbar items, by id.
enum ToolbarItem : unsigned int
{
    undoItem = 4,
    redoItem = 5,
    previousPresetItem = 6,
    presetBrowserItem = 7,
    nextPresetItem = 8,
    slotAItem = 9,
    copyABItem = 10,
    slotBItem = 11,
    preferencesItem = 12,
    diagnosticsItem = 13,
    manualItem = 14,
    languageItem = 15,
    settingsLinkItem = 16,
    zoomInItem = 17,
    zoomOutItem = 18,
    midiLearnItem = 19,
};

// A link the launcher refuses, or one it cannot start, opens nothing; there is nobody to tell.
void openLink(const juce::String& link)
{
    openInBrowser(juce::URL(link));
}
} // namespace

juce::PopupMenu TKQAudioProcessorEditor::buildLanguageMenu()
{
    return ::buildLanguageMenu(offeredLanguages, getLanguage());
}

juce::PopupMenu TKQAudioProcessorEditor::buildPreferencesMenu()
{
    return ::buildPreferencesMenu(prefs, systemHasDarkMode(juce::SystemStats::getOperatingSystemType()), gpuAcceleration,
                                  gpuAccelerationAllowed);
}

void TKQAudioProcessorEditor::showMainMenu(unsigned int itemId, unsigned int state)
{
    switch (itemId)
    {
    case undoItem: processor.undoManager.undo(); break;
    case redoItem: processor.undoManager.redo(); break;
    case previousPresetItem:
    case nextPresetItem:
    {
        const auto& presets = *presetController;
        const auto index = TKQToolbarActions::steppedPresetIndex(presets.presets.size(), presets.hasCurrentPreset,
                                                                 presets.currentPresetIndex, itemId == nextPresetItem ? 1 : -1);
        if (index.isValid())
            presetController->loadPreset(index.value(), TKQPresetController::undoableLoad, true);
        break;
    }
    case presetBrowserItem:
        if (state == 1)
            setModalState(PresetBrowser, true, {});
        else
            popModalState();
        break;
    case slotAItem:
    case slotBItem:
    case copyABItem:
    {
        const int active = processor.parameterManager.toggleAB(processor.pluginState.getLastPresetRecorded(), itemId == copyABItem);
        mainToolbar->setABState(active == 1);
        break;
    }
    case preferencesItem: showMenuBeside(TKQToolbarActions::menuAreaOf(toolbarItemSpec(preferencesItem)), buildPreferencesMenu()); break;
    case diagnosticsItem: showMenuBeside(TKQToolbarActions::menuAreaOf(toolbarItemSpec(diagnosticsItem)), getDiagnosticsMenu()); break;
    case manualItem: openLink(manualURL); break;
    case languageItem: showMenuBeside(TKQToolbarActions::menuAreaOf(toolbarItemSpec(languageItem)), buildLanguageMenu()); break;
    case zoomInItem:
    case zoomOutItem:
    {
        const auto limits = TKQWindowScale::widthLimitsFor(processor.wrapperType);
        const TKQScaleChoices choices = scaleChoices(prefs.uiScale.getValue(), static_cast<uint32_t>(limits.minimum),
                                                     static_cast<uint32_t>(limits.maximum), baseWidth);
        setUIScalePercent(itemId == zoomInItem ? choices.larger : choices.smaller);
        break;
    }
    case midiLearnItem: showMenuBeside(TKQToolbarActions::menuAreaOf(toolbarItemSpec(midiLearnItem)), buildMidiLearnMenu()); break;
    case settingsLinkItem: openLink(getCurrentSettingsUrl()); break;
    default: break;
    }
}

void TKQAudioProcessorEditor::handleToolbarButtonAlt(unsigned int itemId)
{
    if (itemId == zoomInItem || itemId == zoomOutItem)
        setUIScalePercent(100.0f);
    else if (itemId == presetBrowserItem)
        TKQMenuActions::reloadRecordedPreset(processor);
}

void TKQAudioProcessorEditor::handleToolbarButtonCommand(unsigned int itemId)
{
    // 80 % gives the same width (362) as the single-precision value just below 0.8.
    if (itemId == zoomOutItem)
        setUIScalePercent(80.0f);
    else if (itemId == zoomInItem)
        setUIScalePercent(200.0f);
    else if (itemId == settingsLinkItem)
        juce::SystemClipboard::copyTextToClipboard(getCurrentSettingsUrl());
}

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
