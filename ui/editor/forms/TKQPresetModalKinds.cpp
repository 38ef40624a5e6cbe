/*
 * Turns a form request into a finished preset form. buildPresetModal reads the kind from the
 * settings and constructs the matching class, whose constructor lays out its column with the
 * base's helpers, the order of the calls being the order on screen. Fields that submit reads later
 * are kept in members. A missing kind or uuid leaves by exception, while a number outside the
 * known kinds gives an empty pointer.
 */
#include "ui/editor/forms/TKQPresetModalKinds.h"

#include "ui/controls/TKQPresetFormRequest.h"

namespace
{
// The name of the preset the request addresses: "None" for a preset that is not listed or an empty
// name. Throws when the request names no uuid.
juce::String presetName(const TKQPresetModal& form)
{
    // The result is dropped on purpose: the call is here to throw. addressedPreset is invalid both
    // for a missing uuid and for an unlisted preset, and only the second may become "None".
    form.getSettingText(TKQPresetFormKey::uuid).value();
    const auto index = form.addressedPreset();
    // The validity test has to come first, as it guards the list access after it.
    const bool named = index.isValid() && form.controller->presets[index.value()].name.isNotEmpty();
    return named ? form.controller->presets[index.value()].name : juce::String("None");
}

// Invalid when the request names no kind.
QVNChecked<TKQPresetFormKind> formKind(const TKQModalSettings& settings)
{
    const auto found = settings.values.find(TKQPresetFormKey::kind);
    if (found == settings.values.end())
        return {};
    // The number is not range-checked here: a 7 passes through as a kind without a name and ends
    // in the default branch of buildPresetModal.
    return static_cast<TKQPresetFormKind>(static_cast<int>(found->second));
}
} // namespace

// The one kind that looks up no preset while it is built, so its request needs no uuid.
TKQPresetSaveModal::TKQPresetSaveModal(std::shared_ptr<TKQPresetController> presetController, juce::String url,
                                       TKQModalSettings settings, const PresetValues& values)
    : TKQPresetModal(std::move(presetController), std::move(url), std::move(settings), values)
{
    addTitle("Create New Preset");
    // The name starts as empty text, which submit refuses with an error.
    nameField = makeNameField({}, "New Preset");
    notesField = makeNotesField({});
    makeDefaultToggle = makeToggleField("Make Default");
    urlField = makeUrlField();
    addErrorText();
    addButtonRow("Save");
}

TKQPresetUpdateModal::TKQPresetUpdateModal(std::shared_ptr<TKQPresetController> presetController, juce::String url,
                                           TKQModalSettings settings, const PresetValues& values)
    : TKQPresetModal(std::move(presetController), std::move(url), std::move(settings), values)
{
    // For a preset no longer listed the title says "None", and submit then closes the form without
    // writing.
    addTitleNaming("Update ", presetName(*this), "");
    urlField = makeUrlField();
    addShareText();
    addButtonRow("Save");
    addFloatingErrorText();
}

TKQPresetEditModal::TKQPresetEditModal(std::shared_ptr<TKQPresetController> presetController, juce::String url,
                                       TKQModalSettings settings, const PresetValues& values)
    : TKQPresetModal(std::move(presetController), std::move(url), std::move(settings), values)
{
    addTitleNaming("Edit ", presetName(*this), "");
    // A preset that is not listed has nothing to edit: the look-up throws.
    const unsigned int index = addressedPreset().value();
    nameField = makeNameField(presetName(*this), {});
    notesField = makeNotesField(controller->presets[index].note);
    makeDefaultToggle = makeToggleField("Make Default");
    // State 1 is what submit reads as checked. With default index 3, editing entry 3 starts
    // checked and entry 2 unchecked.
    makeDefaultToggle->component->setState(index == controller->defaultPresetIndex ? 1 : 0, false);
    addErrorText();
    addButtonRow("Save");
}

TKQPresetDeleteModal::TKQPresetDeleteModal(std::shared_ptr<TKQPresetController> presetController, juce::String url,
                                           TKQModalSettings settings, const PresetValues& values)
    : TKQPresetModal(std::move(presetController), std::move(url), std::move(settings), values)
{
    addTitleNaming("Delete ", presetName(*this), "?");
    addButtonRow("Delete");
    addFloatingErrorText();
}

TKQPresetReplaceModal::TKQPresetReplaceModal(std::shared_ptr<TKQPresetController> presetController, juce::String url,
                                             TKQModalSettings settings, const PresetValues& values)
    : TKQPresetModal(std::move(presetController), std::move(url), std::move(settings), values)
{
    // The new name, note and default choice have no fields here; submit takes them from the
    // request's settings, where the Save form put them.
    addTitleNaming("Replace ", presetName(*this), "?");
    addButtonRow("Replace");
    addFloatingErrorText();
}

std::shared_ptr<TKQPresetModal> buildPresetModal(std::shared_ptr<TKQPresetController> controller, const juce::String& presetUrl,
                                                 const TKQModalSettings& settings,
                                                 const TKQPresetController::PresetValues& values)
{
    std::shared_ptr<TKQPresetModal> form;
    switch (formKind(settings).value())
    {
    case TKQPresetFormKind::save:
        // Each case moves the controller, which works because only one case runs; after the switch
        // the parameter must not be used.
        form = std::make_shared<TKQPresetSaveModal>(std::move(controller), presetUrl, settings, values);
        break;
    case TKQPresetFormKind::update:
        form = std::make_shared<TKQPresetUpdateModal>(std::move(controller), presetUrl, settings, values);
        break;
    case TKQPresetFormKind::edit:
        form = std::make_shared<TKQPresetEditModal>(std::move(controller), presetUrl, settings, values);
        break;
    case TKQPresetFormKind::remove:
        form = std::make_shared<TKQPresetDeleteModal>(std::move(controller), presetUrl, settings, values);
        break;
    case TKQPresetFormKind::replace:
        form = std::make_shared<TKQPresetReplaceModal>(std::move(controller), presetUrl, settings, values);
        break;
    default:
        return nullptr;
    }
    // Must follow construction, since the constructors fill the component list.
    form->setComponents(form->components);
    return form;
}
