// The preferences as the window's components apply them, and the menu commands that change a preference:
// what each does to the window, its controls and the sketch. Message thread.

#include "ui/editor/TKQAudioProcessorEditor.h"

#include "product/ProductDefinition.h"
#include "product/TKParamCodes.h"

#include <algorithm>
#include <utility>

namespace
{
// One overload for each preference's own enum, so the code below reads them all alike and a toggle
// can flip any of them with a plain negation.
bool isOn(TKQUserPrefs::Metering value) { return value == TKQUserPrefs::Metering::enabled; }
bool isOn(TKQUserPrefs::Scrolling value) { return value == TKQUserPrefs::Scrolling::enabled; }
bool isOn(TKQUserPrefs::Tooltips value) { return value == TKQUserPrefs::Tooltips::enabled; }
bool isOn(TKQUserPrefs::HoverMarkers value) { return value == TKQUserPrefs::HoverMarkers::enabled; }
} // namespace

// Hands the stored preferences to the controls, the sketch and the buttons. It reads everything
// again on each call, so a command first sets its preference and then calls this, without having
// to know which components are concerned.
void TKQAudioProcessorEditor::applyPreferencesToComponents()
{
    // Key entry by double click and focus by single click exclude each other: where a double click
    // opens key entry, a click must not take the keyboard focus.
    const bool keyEntryOnDoubleClick =
        prefs.doubleClickKeyEntry.getValue() == TKQUserPrefs::DoubleClickKeyEntry::doubleClick;
    const bool clickFocuses = !keyEntryOnDoubleClick;
    const bool scrolling = isOn(prefs.scrolling.getValue());
    const bool tooltips = isOn(prefs.tooltips.getValue());
    const bool coarseGranularity = prefs.granularity.getValue() == TKQUserPrefs::Granularity::coarse;
    for (const auto& control : controls)
    {
        control->setKeyEntryOnDoubleClick(keyEntryOnDoubleClick);
        control->setMouseClickGrabsKeyboardFocus(clickFocuses);
        // Both conditions must hold: with scrolling on, a control whose kind takes no wheel still
        // gets false.
        control->scrollEnabled.store(scrolling && TKControlKind::takesWheel(control->getDefinition().controlKind));
        control->tooltipsEnabled.store(tooltips);
        control->coarseGranularity.store(coarseGranularity);
    }
    // The window's own wish for focus is also read by mouseDown, which gives the focus away when
    // it is false, and by the focus traverser, which then offers no default component.
    setWantsKeyboardFocus(clickFocuses);
    sketchHost.setMouseClickGrabsKeyboardFocus(clickFocuses);
    sketchHost.coarseGranularity.store(coarseGranularity);

    // The parts from here on are tested for null, so this can run while some of them do not exist.
    if (hud != nullptr)
        for (auto& button : hud->buttons)
            button->tooltipsEnabled = tooltips;
    // The casts give both toolbars the same pointer type, which the braced list needs.
    for (TKQToolbar* toolbar : { static_cast<TKQToolbar*>(mainToolbar.get()), static_cast<TKQToolbar*>(bannerToolbar.get()) })
        if (toolbar != nullptr)
            for (auto& [id, button] : toolbar->buttons)
                button->tooltipsEnabled = tooltips;
    if (taskButtons != nullptr)
        for (auto& [id, button] : taskButtons->buttons)
            button->tooltipsEnabled = tooltips;
    if (modalViewer != nullptr && modalViewer->closeButton != nullptr)
        modalViewer->closeButton->tooltipsEnabled = tooltips;
}

// Fills the table with actions that run later, when a menu item is chosen. They capture this, so
// the table must not run them once the editor is gone. Some take their new value from the
// argument, while the on/off items ignore it and flip what is stored, so choosing them twice
// restores the first state.
void TKQAudioProcessorEditor::addPreferenceMenuCommands(TKQMenuDispatcher& table)
{
    using Command = TKQMenuCommand;
    // Only stores the choice: the pane that is open or closed now stays as it is.
    table.setAction(Command::alwaysOpenAdvancedPane, [this](int argument, const PopupInfo&) {
        prefs.alwaysOpenAdvPane.set(argument != 0 ? TKQUserPrefs::AlwaysOpenAdvPane::open : TKQUserPrefs::AlwaysOpenAdvPane::closed);
    });
    table.setAction(Command::keyEntry, [this](int argument, const PopupInfo&) { setKeyEntryPreference(argument); });
    const std::pair<Command, float> windowSizes[] = {
        { Command::windowSize80, 80.0f },
        { Command::windowSize100, 100.0f },
        { Command::windowSize120, 120.0f },
        { Command::windowSize140, 140.0f },
        { Command::windowSize200, 200.0f },
    };
    // The percentage is copied into each action, because the array is gone when this method
    // returns. The 120 entry calls setUIScalePercent(120), which stores the size only if the host
    // grants it.
    for (const auto& [command, percent] : windowSizes)
        table.setAction(command, [this, percent = percent](int, const PopupInfo&) { setUIScalePercent(percent); });
    // Metering concerns the sketch alone, so the new value goes straight to sketchHost and the
    // components are not gone through.
    table.setAction(Command::metering, [this](int, const PopupInfo&) {
        const bool on = !isOn(prefs.metering.getValue());
        prefs.metering.set(on ? TKQUserPrefs::Metering::enabled : TKQUserPrefs::Metering::disabled);
        sketchHost.metering.set(on);
    });
    table.setAction(Command::scrollInput, [this](int, const PopupInfo&) {
        const bool on = !isOn(prefs.scrolling.getValue());
        prefs.scrolling.set(on ? TKQUserPrefs::Scrolling::enabled : TKQUserPrefs::Scrolling::disabled);
        applyPreferencesToComponents();
    });
    table.setAction(Command::tooltips, [this](int, const PopupInfo&) {
        const bool on = !isOn(prefs.tooltips.getValue());
        prefs.tooltips.set(on ? TKQUserPrefs::Tooltips::enabled : TKQUserPrefs::Tooltips::disabled);
        applyPreferencesToComponents();
    });
    table.setAction(Command::granularity, [this](int argument, const PopupInfo&) { setGranularityPreference(argument); });
    // The markers reach the controls along with the language and theme, so those are applied again
    // instead of calling applyPreferencesToComponents.
    table.setAction(Command::hoverMarkers, [this](int, const PopupInfo&) {
        const bool on = !isOn(prefs.hoverMarkers.getValue());
        prefs.hoverMarkers.set(on ? TKQUserPrefs::HoverMarkers::enabled : TKQUserPrefs::HoverMarkers::disabled);
        applyLanguageAndThemeToControls(getLanguage(), currentTheme());
    });
    // The number becomes a Language only after it was found among the offered ones. Any other
    // argument leaves the language as it is.
    table.setAction(Command::language, [this](int argument, const PopupInfo&) {
        if (std::find(offeredLanguages.begin(), offeredLanguages.end(), argument) != offeredLanguages.end())
            setLanguagePreference(static_cast<TKQLanguage::Language>(argument));
    });
    table.setAction(Command::darkMode, [this](int argument, const PopupInfo&) { setDarkModePreference(argument); });
    // Zero selects reduced acceleration, any other argument full use.
    table.setAction(Command::gpuAcceleration, [this](int argument, const PopupInfo&) {
        prefs.gpuAcceleration.set(argument != 0 ? TKQUserPrefs::GPUAcceleration::enabled : TKQUserPrefs::GPUAcceleration::reduced);
    });
}
