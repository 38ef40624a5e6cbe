/*
 * Shows the editor's popup menus and carries out what is chosen in them. A right-click style
 * request goes through showContextMenu, which finds the target, collects the menu's content and
 * passes both on; ready-made menus enter through showMenuAsync and showMenuBeside. All of them end
 * in showMenu, which returns at once, and the choice arrives later in handleMenuResult together
 * with the PopupInfo saved when the menu was opened. That method first undoes the open-menu state
 * and then dispatches the result through menuCommands, a table of the kind makeMenuCommands fills.
 */
#include "ui/editor/TKQAudioProcessorEditor.h"

#include "product/ProductDefinition.h"
#include "ui/controls/widgets/TKQOpenInBrowser.h"
#include "ui/controls/TKQPresetFormRequest.h"
#include "ui/editor/menus/TKQContextMenu.h"
#include "ui/editor/diagnostics/TKQDiagnostic.h"
#include "ui/editor/menus/TKQMenuActions.h"

namespace
{
constexpr int contextMenuMinimumWidth = 30;
constexpr int menuItemHeight = 22;

// An empty link opens nothing, so callers can pass on a missing link unchecked.
void openLink(const juce::String& link)
{
    if (link.isNotEmpty())
        openInBrowser(juce::URL(link));
}

// Decodes explicitly because juce::String's constructor from a plain char pointer is meant for
// ASCII only.
juce::String text(const std::string& utf8) { return juce::String::fromUTF8(utf8.c_str()); }
} // namespace

// Gives one slot per parameter, null where no control has that index. The pointers own nothing and
// hold only as long as controls keeps its entries; of two controls with the same index the later
// one wins.
std::vector<TKQControl*> TKQAudioProcessorEditor::controlsByParameter() const
{
    std::vector<TKQControl*> byIndex(juce::TKQAudioProcessor::numParameters, nullptr);
    for (const auto& control : controls)
        if (control != nullptr && control->getParameterIndex() < byIndex.size())
            byIndex[control->getParameterIndex()] = control.get();
    return byIndex;
}

// The position is in the content root's coordinates, which screenPointOf relies on when it
// converts it.
void TKQAudioProcessorEditor::showContextMenu(juce::Point<int> position, juce::Component* clicked)
{
    TKQMenuTargetSources sources;
    sources.canvas = &contentRoot;
    sources.controls = controlsByParameter();
    sources.tabOrder = parameterDisplayOrder;
    sources.elements = &uiElements;
    sources.hud = &hudSpec;
    const auto target = findMenuTarget(position, clicked, sources);

    TKQContextMenuContent content;
    content.canPaste = clipboardMayHoldSettings(juce::SystemClipboard::getTextFromClipboard(), productSlugs);
    // A click that hits no target still gets a menu, just without the target's items.
    if (target)
        content.target = targetItemsFor(*target, sources.controls, processor.pluginState.getParameterLockStates());
    content.recordedPresetName = presetController->getLastPresetName();
    content.modified = presetController->modified;
    // The tests run left to right, so the list is indexed only when there is a current preset and
    // its index lies within the list.
    content.factoryPreset = presetController->hasCurrentPreset && presetController->currentPresetIndex < presetController->presets.size()
                            && presetController->presets[presetController->currentPresetIndex].fileKind == TKPresetFileKind::factory;

    auto& general = content.general;
    // A single language leaves nothing to choose, so the language menu is offered from two
    // upwards.
    general.offersLanguages = offeredLanguages.size() > 1;
    if (const auto language = prefs.prefsById.find(TKQUserPrefs::Prefs::Language); language != prefs.prefsById.end() && language->second != nullptr)
        general.languageLabel = text(language->second->getLabel());
    general.languageMenu = [this] { return buildLanguageMenu(); };
    general.preferencesMenu = [this] { return buildPreferencesMenu(); };
    general.diagnosticsMenu = [this] { return getDiagnosticsMenu(); };
    general.midiLearnMenu = [this] { return buildMidiLearnMenu(); };
    general.productName = text(productName);

    PopupInfo info;
    // Null when the click was on nothing or on another kind of component; handleMenuResult checks
    // for that before it resets the mouse state.
    info.source = dynamic_cast<juce::TKQComponent*>(clicked);
    if (target)
    {
        info.parameterIndex = target->parameterIndex;
        info.elementId = target->elementId;
    }
    showMenu(screenPointOf(position), buildContextMenu(content), info, contextMenuMinimumWidth);
}

// The empty PopupInfo means that a chosen command gets no parameter or element to act on, and 0
// leaves the minimum width unset.
void TKQAudioProcessorEditor::showMenuAsync(juce::Point<int> position, const juce::PopupMenu& menu)
{
    showMenu(screenPointOf(position), menu, PopupInfo {}, 0);
}

// Takes an area in the content root's coordinates and keeps its size, so that JUCE places the menu
// next to the area instead of over it.
void TKQAudioProcessorEditor::showMenuBeside(juce::Rectangle<int> area, const juce::PopupMenu& menu)
{
    // Through every parent's position and transform up to the screen.
    showMenu(contentRoot.localAreaToGlobal(area), menu, PopupInfo {}, 0);
}

// The rectangle has no size, so the menu opens at the point itself.
juce::Rectangle<int> TKQAudioProcessorEditor::screenPointOf(juce::Point<int> position) const
{
    // Through every parent's position and transform up to the screen.
    const auto onScreen = contentRoot.localPointToGlobal(position);
    return { onScreen.x, onScreen.y, 0, 0 };
}

// A minimumWidth of 0 leaves the width to JUCE. The info is copied into the callback, since this
// method has long returned when the user chooses.
void TKQAudioProcessorEditor::showMenu(juce::Rectangle<int> screenArea, juce::PopupMenu menu, PopupInfo info,
                                       int minimumWidth)
{
    juce::PopupMenu::dismissAllActiveMenus();
    setPopupMenuOpen(true);
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent(&contentRoot)
                       .withTargetScreenArea(screenArea)
                       .withMaximumNumColumns(1)
                       .withStandardItemHeight(menuItemHeight);
    if (minimumWidth > 0)
        options = options.withMinimumWidth(minimumWidth);
    // forComponent watches the editor: if it is deleted while the menu is open, the callback
    // receives null.
    menu.showMenuAsync(options, juce::ModalCallbackFunction::forComponent(handleMenuResult, this, info));
}

// The clean-up runs for a dismissed menu too, and before the dispatch, so a command that opens a
// form or another menu does not have its state undone afterwards.
void TKQAudioProcessorEditor::handleMenuResult(int result, TKQAudioProcessorEditor* editor, PopupInfo info)
{
    if (editor == nullptr)
        return;
    // The load figures are measured only while a diagnostics menu shows them.
    for (const auto& usage : { editor->dspUsage, editor->renderUsage })
        if (usage != nullptr)
        {
            // Measuring is switched off and the mean set to -1, so that the last figure does not
            // linger until the next menu.
            usage->enabled.store(false);
            usage->mean.store(-1.0f);
        }
    editor->setPopupMenuOpen(false);
    if (editor->bannerToolbar != nullptr)
        editor->bannerToolbar->resetMenuButtons();
    if (info.source != nullptr)
        info.source->resetMouseState();
    // JUCE reports 0 when a menu is closed without a choice.
    if (result > 0)
        editor->menuCommands.dispatch(result, info);
}

// Most actions capture this, so the table must not outlive the editor. Actions on a clicked target
// read it from the PopupInfo; the others ignore it and work on the whole editor.
TKQMenuDispatcher TKQAudioProcessorEditor::makeMenuCommands()
{
    using Command = TKQMenuCommand;
    TKQMenuDispatcher table;
    table.setAction(Command::copySettingsUrl, [this](int, const PopupInfo&) { juce::SystemClipboard::copyTextToClipboard(getCurrentSettingsUrl()); });
    table.setAction(Command::pasteSettings, [this](int, const PopupInfo&) { pasteParametersFromText(juce::SystemClipboard::getTextFromClipboard()); });
    table.setAction(Command::resetAllToDefaults, [this](int, const PopupInfo&) { resetAllToDefault(); });
    table.setAction(Command::reloadRecordedPreset, [this](int, const PopupInfo&) { TKQMenuActions::reloadRecordedPreset(processor); });
    table.setAction(Command::createPreset, [this](int, const PopupInfo&) { setModalState(PresetForm, true, presetFormRequest(TKQPresetFormKind::save)); });
    table.setAction(Command::updatePreset, [this](int, const PopupInfo&) {
        // The current preset itself, also where presets share its uuid or it has none.
        const bool listed = presetController->hasCurrentPreset && presetController->currentPresetIndex < presetController->presets.size();
        setModalState(PresetForm, true,
                      presetFormRequest(TKQPresetFormKind::update, presetController->getCurrentPresetUuid(),
                                        listed ? QVNChecked<unsigned int>(presetController->currentPresetIndex) : QVNChecked<unsigned int>()));
    });
    table.setAction(Command::resetToFactoryDefault, [this](int, const PopupInfo& info) {
        TKQMenuActions::resetToFactoryDefault(processor, TKQMenuActions::targetParameters(info, uiElements));
    });
    table.setAction(Command::showInManual, [](int, const PopupInfo& info) { openLink(TKQMenuActions::manualLink(info, uiElements)); });
    table.setAction(Command::openProductPage, [](int, const PopupInfo&) { openLink(text(productPageURL)); });
    // One menu item may stand for several parameters, and each index gets its own call.
    table.setAction(Command::lockParameter, [this](int, const PopupInfo& info) {
        for (const unsigned int index : TKQMenuActions::targetParameters(info, uiElements))
            toggleParameterLock(index);
    });
    table.setAction(Command::readManual, [](int, const PopupInfo&) { openLink(text(manualURL)); });
    table.setAction(Command::midiLearn, [this](int, const PopupInfo&) { toggleMidiLearnOverlay(); });
    addPreferenceMenuCommands(table);
    return table;
}
