#pragma once

#include "ui/controls/widgets/TKQModalSettings.h"
#include "vector/QVNChecked.h"

// The request that opens a preset form, as the browser, the editor's menu and the forms themselves
// ask for one: the form's kind and the settings it is built from, by key.
enum class TKQPresetFormKind : int
{
    save = 0,
    update = 1,
    edit = 2,
    remove = 3,
    replace = 4, // asked for by the Save form when the name is taken
};

namespace TKQPresetFormKey
{
inline constexpr int kind = 0;
inline constexpr int name = 1; // the Replace form's: the name typed into the Save form
inline constexpr int note = 2; // the Replace form's
inline constexpr int uuid = 3; // the preset the form addresses; every kind but save
inline constexpr int makeDefault = 4; // the Replace form's
// With the uuid, the list index of the preset the form addresses, where presets may share a uuid
// or have none; without it the first preset with the uuid is meant.
inline constexpr int listIndex = 5;
}

// A closable request for the form; the uuid and the list index are left out for the Save form.
inline TKQModalSettings presetFormRequest(TKQPresetFormKind kind, const juce::String& uuid = {},
                                          QVNChecked<unsigned int> listIndex = {})
{
    TKQModalSettings settings;
    settings.closable = true;
    settings.values[TKQPresetFormKey::kind] = static_cast<int>(kind);
    if (kind != TKQPresetFormKind::save)
    {
        settings.values[TKQPresetFormKey::uuid] = uuid;
        if (listIndex.isValid())
            settings.values[TKQPresetFormKey::listIndex] = static_cast<int>(listIndex.value());
    }
    return settings;
}
