#include "ui/editor/forms/TKQPresetModalKinds.h"

#include "ui/controls/TKQPresetFormRequest.h"

#include "base/ValidUtf8.h"

#include <algorithm>
#include <cerrno>

// What each preset form does when it is confirmed. A write the controller reports as failed is
// shown in the error line and the form stays open; the controller writes each file whole, so
// the old file is left as it was. A request without a key an action needs ends it without effect.

namespace
{
namespace Key = TKQPresetFormKey;

bool isChecked(const TKQComponentWithLabel<TKQTextButton>& toggle) { return toggle.component->getCurrentState() == 1; }

// The name as the controller stores it: a pasted name that is no UTF-8 is saved with replacement
// characters, so it is that name another preset may already have.
juce::String asStored(const juce::String& typed)
{
    return juce::String::fromUTF8(withReplacementCharacters(typed.toStdString()).c_str());
}
} // namespace

void TKQPresetSaveModal::submit()
{
    const juce::String name = asStored(nameField->editor->text);
    // Not trimmed: a name of spaces is a name.
    if (name.isEmpty())
    {
        showError(nameRequiredMessage);
        return;
    }
    const juce::String note = notesField->editor->text;
    const bool makeDefault = isChecked(*makeDefaultToggle);

    // Factory and user presets alike; the same name in another letter case is a new preset.
    const auto& presets = controller->presets;
    const auto existing = std::find_if(presets.begin(), presets.end(), [&name](const TKPresetRecord& preset) { return preset.name == name; });
    if (existing != presets.end())
    {
        TKQModalSettings replace = presetFormRequest(TKQPresetFormKind::replace, existing->uuid,
                                                     static_cast<unsigned int>(existing - presets.begin()));
        replace.values[Key::name] = name;
        replace.values[Key::note] = note;
        replace.values[Key::makeDefault] = makeDefault;
        modalRequested.emit(replace);
        return;
    }

    const juce::String uuid = TKQPresetController::newPresetUuid();
    if (written(controller->savePreset(name, note, presetUrl, uuid, parameterValues))
        && applyMakeDefault(controller->findPresetIndex(uuid), makeDefault))
        closeRequested.emit(1);
}

void TKQPresetUpdateModal::submit()
{
    if (!getSettingText(Key::uuid).isValid())
        return;
    // Only a user preset is updated; the form closes for any other, as there is nothing to write.
    const auto index = addressedPreset();
    const bool userPreset = index.isValid() && controller->presets[index.value()].fileKind == TKPresetFileKind::user;
    if (userPreset && !written(controller->updatePresetAt(index.value(), presetUrl, parameterValues)))
        return;
    closeRequested.emit(1);
}

void TKQPresetEditModal::submit()
{
    if (!getSettingText(Key::uuid).isValid())
        return;
    const juce::String name = nameField->editor->text;
    if (name.isEmpty())
    {
        showError(nameRequiredMessage);
        return;
    }
    // Another preset may already have the name. The edited entry keeps its place after the reload.
    const auto index = addressedPreset();
    if (written(index.isValid() ? controller->editPresetAt(index.value(), name, notesField->editor->text) : WriteOutcome::failedWith(EINVAL))
        && applyMakeDefault(addressedPreset(), isChecked(*makeDefaultToggle)))
        closeRequested.emit(1);
}

void TKQPresetDeleteModal::submit()
{
    if (!getSettingText(Key::uuid).isValid())
        return;
    // A preset that is gone already needs nothing written.
    const auto index = addressedPreset();
    if (index.isValid() && !written(controller->deletePreset(index.value())))
        return;
    closeRequested.emit(1);
}

void TKQPresetReplaceModal::submit()
{
    const auto uuid = getSettingText(Key::uuid);
    const auto name = getSettingText(Key::name);
    const auto note = getSettingText(Key::note);
    const auto makeDefault = modalSettings.values.find(Key::makeDefault);
    if (!uuid.isValid() || !name.isValid() || !note.isValid() || makeDefault == modalSettings.values.end())
        return;
    // A factory preset's uuid is saved into the user file under that uuid; a preset that is gone is
    // saved under the uuid as well. A user preset keeps its place after the reload.
    const auto index = addressedPreset();
    const WriteOutcome replaced = index.isValid() ? controller->replacePresetAt(index.value(), name.value(), note.value(), presetUrl, parameterValues)
                                          : controller->replacePreset(uuid.value(), name.value(), note.value(), presetUrl, parameterValues);
    if (written(replaced) && applyMakeDefault(addressedPreset(), static_cast<bool>(makeDefault->second)))
        closeRequested.emit(2); // past the Save form that asked for this one
}
