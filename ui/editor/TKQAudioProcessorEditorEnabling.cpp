// How a parameter value shows in the window: the control, the sketch, the HUD, the controls and sketch
// elements one value hides, disables or dims, and the preset's modified flag; the lock flags and the
// language, theme and granularity preferences applied to every control. Message thread.

#include "ui/editor/TKQAudioProcessorEditor.h"

#include "product/ParameterSnapping.h"
#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"

#include <algorithm>
#include <cstring>

namespace
{
// Low half the latest value, high half the previous one: the sketch reads both from one exchange.
uint64_t packValuePair(float value, float previous)
{
    // memcpy keeps the exact bits, where a conversion to an integer would drop the fraction. With
    // value 1.0 (bits 3F800000) and previous 0.0 the pair is 000000003F800000; with the two
    // swapped it is 3F80000000000000.
    uint32_t low = 0;
    uint32_t high = 0;
    std::memcpy(&low, &value, sizeof low);
    std::memcpy(&high, &previous, sizeof high);
    return uint64_t { low } | (uint64_t { high } << 32);
}

std::pair<float, float> unpackValuePair(uint64_t pair)
{
    // The cast keeps the low 32 bits, which hold the value; the shift brings down the previous
    // one.
    const auto low = static_cast<uint32_t>(pair);
    const auto high = static_cast<uint32_t>(pair >> 32);
    float value = 0.0f;
    float previous = 0.0f;
    std::memcpy(&value, &low, sizeof value);
    std::memcpy(&previous, &high, sizeof previous);
    return { value, previous };
}

bool listHas(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// The list a plain value selects in a by-value table: only an exact key counts.
const std::vector<int>* entryFor(const std::map<float, std::vector<int>>& table, float plain)
{
    // The comparison is exact, so callers pass the snapped plain value from
    // denormaliseParameterValue; a value slightly off a key would find no list.
    const auto entry = table.find(plain);
    return entry == table.end() ? nullptr : &entry->second;
}
} // namespace

// Takes normalised values; the by-value tables are looked up with the plain value made from them.
// An index past the controls throws from at().
void TKQAudioProcessorEditor::parameterValueChanged(uint32_t index, float value, float previous)
{
    const bool changed = controls.at(index)->setNormalisedValue(value);

    const auto [oldValue, oldPrevious] = unpackValuePair(
        sketchHost.parameterValues[std::min<uint32_t>(index, 4)].exchange(packValuePair(value, previous)));
    // The exchange returned the pair stored before, so a repeated notice with the same two values
    // does not raise the flag. The pair is stored first, so that whoever sees the flag finds the
    // new values.
    if (oldValue != value || oldPrevious != previous)
        sketchHost.parameterValuesChanged.store(true);

    hud->parameterChanged(index, value);

    const TKParamSpec& definition = paramDefinitions.at(index);
    // Both tables must have entries; a definition with just one of them changes no visibility
    // here.
    if (!definition.shownForValue.empty() && !definition.hiddenForValue.empty())
    {
        // Hiding comes first, so a control on both lists ends up visible.
        const auto visibility = definition.visibilityFor(denormaliseParameterValue(index, value));
        for (int m : visibility.hidden)
            controls.at(static_cast<size_t>(m))->setVisible(false);
        for (int m : visibility.shown)
            controls.at(static_cast<size_t>(m))->setVisible(true);
    }

    if (!definition.disablesParameters.empty())
    {
        // A value without an entry gives null, which enables every target again as far as this
        // parameter is concerned.
        const auto* entry = entryFor(definition.disablesParameters, denormaliseParameterValue(index, value));
        for (int m : definition.disableTargets)
        {
            auto& control = controls.at(static_cast<size_t>(m));
            const bool disabled = entry != nullptr && listHas(*entry, m);
            // Each control keeps one flag per disabling parameter, so releasing it here does not
            // cancel another parameter's hold. The exchange returns the old flag, and the dim
            // state is worked out again only if that flag changed.
            if (control->disabledBy.at(index).exchange(disabled) != disabled)
                control->updateDimmedState();
        }
    }

    // The linked-parameter rule: a control dimmed by every linked parameter together follows their dim states.
    for (uint32_t k = 0; k < juce::TKQAudioProcessor::numParameters; ++k)
    {
        // This has to follow the step above, which may just have changed dim states. Every
        // parameter is gone through, not just the changed one, because a control dimmed above can
        // itself be linked to others.
        const bool dimmed = controls.at(k)->isDimmed();
        for (int m : paramDefinitions.at(k).disableTargets)
        {
            if (paramDefinitions.at(static_cast<size_t>(m)).disableMode != TKDisableMode::enablers)
                continue;
            auto& control = controls.at(static_cast<size_t>(m));
            // The entry is true while the linked parameter k is not dimmed.
            if (control->setLinkedParameterEntry(k, !dimmed))
                control->updateDimmedState();
        }
    }

    if (!definition.disablesElements.empty())
    {
        // Every element this parameter can affect is told again for the new value; those missing
        // from the value's list, or all of them when there is no list, get false.
        const auto* entry = entryFor(definition.disablesElements, denormaliseParameterValue(index, value));
        for (int e : definition.elementTargets)
            sketchHost.setElementVisibility(e, static_cast<int>(index), entry != nullptr && listHas(*entry, e));
    }

    presetController->updateModified(index, value);

    // With the advanced pane closed, a change to one of its controls would go unseen, so the
    // button that opens the pane pulses. The task buttons, or this one among them, may not exist.
    if (!advancedPaneOpen && changed && TKPlacement::inAdvancedPane(definition.placement) && taskButtons != nullptr)
        if (const auto button = taskButtons->buttons.find(AdvancedControls); button != taskButtons->buttons.end())
            button->second->getPainter()->animations[TKQTextButton::Painter::pulseAnimation].start();
}

// Scales by the parameter's maximum, then snaps: 0.5 with a maximum of 10 is 5 before snapping. An
// index out of range gives 0 instead of throwing.
float TKQAudioProcessorEditor::denormaliseParameterValue(uint32_t index, float value) const
{
    if (index >= juce::TKQAudioProcessor::numParameters)
        return 0.0f;
    return snapParameterValue(index, value * paramDefinitions.at(index).maxValue);
}

void TKQAudioProcessorEditor::applyParameterLockStates(std::array<bool, QVNParameter::count> flags)
{
    std::array<bool, QVNParameter::count> shown {};
    for (size_t i = 0; i < flags.size(); ++i)
    {
        controls.at(i)->setLocked(flags[i]);
        // Read back from the control, since setLocked may have been refused.
        shown[i] = controls.at(i)->isLocked();
    }
    // A control that cannot be locked keeps showing unlocked: the stored flag follows it.
    if (shown != flags)
        processor.pluginState.setParameterLockStates(shown);
}

// Flips one flag in a copy of the stored set and stores it before showing it. A control that
// cannot be locked is left alone.
void TKQAudioProcessorEditor::toggleParameterLock(uint32_t index)
{
    if (!controls.at(index)->isLockable())
        return;
    auto flags = processor.pluginState.getParameterLockStates();
    flags.at(index) = !flags.at(index);
    processor.pluginState.setParameterLockStates(flags);
    applyParameterLockStates(flags);
}

void TKQAudioProcessorEditor::resetAllToDefault()
{
    presetController->loadPreset(presetController->defaultPresetIndex, TKQPresetController::undoableLoad, true);
    // The empty braces make every flag false; the controls are then set from what was stored.
    processor.pluginState.setParameterLockStates({});
    applyParameterLockStates(processor.pluginState.getParameterLockStates());
}

// The value is normalised, as JUCE's setValueNotifyingHost expects, and the host hears of the
// change. An index past the parameter list is ignored.
void TKQAudioProcessorEditor::setParameterFromHUD(unsigned int index, float value)
{
    const auto& parameters = processor.getParameters();
    if (index < static_cast<unsigned int>(parameters.size()))
        parameters[static_cast<int>(index)]->setValueNotifyingHost(value);
}

// Passes the two actions on as toolbar items, so the switch and the toolbar's state are handled in
// one place; other actions do nothing.
void TKQAudioProcessorEditor::onABAction(TKQControl::ABAction action)
{
    if (action == TKQControl::ABAction::first)
        showMainMenu(9, 0);
    else if (action == TKQControl::ABAction::second)
        showMainMenu(10, 0);
}

void TKQAudioProcessorEditor::applyLanguageAndThemeToControls(TKQLanguage::Language language, int32_t theme)
{
    // Theme in the high half, language in the low one: theme 1 with language 2 is 0x100000002.
    // Casting to 32 bits unsigned first keeps a negative language from spilling into the theme's
    // half.
    const uint64_t languageAndTheme = (uint64_t { static_cast<uint32_t>(theme) } << 32) | static_cast<uint32_t>(language);
    const auto hoverMarkers = static_cast<int32_t>(prefs.hoverMarkers.getValue());
    for (auto& control : controls)
        control->setLanguageAndTheme(languageAndTheme, hoverMarkers);
}

void TKQAudioProcessorEditor::publishLayoutData(TKQLanguage::Language language, int32_t theme)
{
    for (auto* layout : { &backgroundLayout, &advancedBackgroundLayout })
    {
        // Both fields are written before publish, so the layout receives them together.
        layout->dataMover.data.language = static_cast<int32_t>(language);
        layout->dataMover.data.theme = theme;
        layout->dataMover.publish();
        layout->repaint();
    }
}

void TKQAudioProcessorEditor::setLanguagePreference(TKQLanguage::Language language)
{
    prefs.language.set(language);
    // The preference is set first because getLanguage reads it. What the components get is this
    // result, not the argument, which may be None.
    const auto shown = getLanguage();
    sketchHost.language.set(static_cast<int32_t>(shown));
    publishLayoutData(shown, currentTheme());
    hud->setLanguage(static_cast<int>(shown));
    applyLanguageAndThemeToControls(shown, currentTheme());
    layoutDirty.store(true);
}

void TKQAudioProcessorEditor::setDarkModePreference(int32_t mode)
{
    prefs.darkMode.set(static_cast<TKQUserPrefs::DarkMode>(mode));
    // Read after the preference is set: for Auto this is the system's setting, so the components
    // receive 0 or 1 and not the mode.
    const int32_t theme = currentTheme();
    sketchHost.colourScheme.set(theme);
    publishLayoutData(getLanguage(), theme);
    // The look and feel must have the new theme before sendLookAndFeelChange, which makes
    // components fetch their colours again.
    lookAndFeel->setDarkMode(theme);
    sendLookAndFeelChange();
    applyLanguageAndThemeToControls(getLanguage(), theme);
    layoutDirty.store(true);
}

void TKQAudioProcessorEditor::setGranularityPreference(int32_t value)
{
    prefs.granularity.set(static_cast<TKQUserPrefs::Granularity>(value));
    // Hands out the other component preferences as well, which is harmless as they have not
    // changed.
    applyPreferencesToComponents();
}
