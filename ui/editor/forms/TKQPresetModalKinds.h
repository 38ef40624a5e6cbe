#pragma once

#include "ui/editor/forms/TKQPresetModal.h"

#include <memory>

// The five preset forms. Each constructor builds the whole column from the request's settings;
// each submit is the kind's confirm action. Message thread.

// Creates a preset from the current settings; a name already in the list asks for the Replace form.
class TKQPresetSaveModal : public TKQPresetModal
{
public:
    TKQPresetSaveModal(std::shared_ptr<TKQPresetController> presetController, juce::String url, TKQModalSettings settings,
                       const PresetValues& values);
    void submit() override;

    std::shared_ptr<TKQTextEditorWithLabel> nameField;
    std::shared_ptr<TKQTextEditorWithLabel> notesField;
    std::shared_ptr<TKQTextEditorWithLabel> urlField;
    std::shared_ptr<TKQComponentWithLabel<TKQTextButton>> makeDefaultToggle;
};

// Stores the current settings into a user preset, which keeps its name and note.
class TKQPresetUpdateModal : public TKQPresetModal
{
public:
    TKQPresetUpdateModal(std::shared_ptr<TKQPresetController> presetController, juce::String url,
                         TKQModalSettings settings, const PresetValues& values);
    void submit() override;

    std::shared_ptr<TKQTextEditorWithLabel> urlField;
};

// Renames a preset, changes its note and whether it is the default.
class TKQPresetEditModal : public TKQPresetModal
{
public:
    TKQPresetEditModal(std::shared_ptr<TKQPresetController> presetController, juce::String url, TKQModalSettings settings,
                       const PresetValues& values);
    void submit() override;

    std::shared_ptr<TKQTextEditorWithLabel> nameField;
    std::shared_ptr<TKQTextEditorWithLabel> notesField;
    std::shared_ptr<TKQComponentWithLabel<TKQTextButton>> makeDefaultToggle;
};

class TKQPresetDeleteModal : public TKQPresetModal
{
public:
    TKQPresetDeleteModal(std::shared_ptr<TKQPresetController> presetController, juce::String url,
                         TKQModalSettings settings, const PresetValues& values);
    void submit() override;
};

// Confirms saving over the preset of the same name; goes back past the Save form that asked.
class TKQPresetReplaceModal : public TKQPresetModal
{
public:
    TKQPresetReplaceModal(std::shared_ptr<TKQPresetController> presetController, juce::String url,
                          TKQModalSettings settings, const PresetValues& values);
    void submit() override;
};

// The form that settings key 0 names (0 Save, 1 Update, 2 Edit, 3 Delete, 4 Replace), fully built;
// empty for any other kind. Throws std::runtime_error when key 0, or key 3 of a kind that addresses
// a preset, is missing, and for an Edit form of a uuid the controller does not know. The editor
// connects the two signals and shows the form in its modal viewer.
std::shared_ptr<TKQPresetModal> buildPresetModal(std::shared_ptr<TKQPresetController> controller, const juce::String& presetUrl,
                                                 const TKQModalSettings& settings,
                                                 const TKQPresetController::PresetValues& values);
