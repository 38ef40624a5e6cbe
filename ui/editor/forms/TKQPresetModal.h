#pragma once

#include "ui/controls/widgets/TKQClickableLink.h"
#include "ui/controls/widgets/TKQComponentWithLabel.h"
#include "ui/controls/widgets/TKQModalSettings.h"
#include "ui/controls/widgets/TKQTextBlock.h"
#include "ui/controls/widgets/TKQTextButton.h"
#include "ui/editor/forms/TKQGenericForm.h"

#include "plugin/TKQPresetController.h"
#include "base/TKQSignals.h"
#include "vector/QVNChecked.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

// The base of the small preset forms (save, update, edit, delete, replace): a column of a title,
// labelled fields, an error line and a Save/Cancel button row, built once from the settings of the
// request. Return anywhere in the form confirms it; Tab walks the text fields and buttons with
// wrap-around. Results leave only through the two signals. Message thread, except the painters.
class TKQPresetModal : public TKQGenericForm, public TKQSignals::Trackable
{
public:
    using PresetValues = TKQPresetController::PresetValues;

    // Tab order over the form's focus list, which it refers to (the form outlives every traverser).
    class PresetKeyboardFocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        explicit PresetKeyboardFocusTraverser(const std::vector<std::shared_ptr<juce::Component>>& order);

        juce::Component* getDefaultComponent(juce::Component* parent) override;
        juce::Component* getNextComponent(juce::Component* current) override;
        juce::Component* getPreviousComponent(juce::Component* current) override;
        std::vector<juce::Component*> getAllComponents(juce::Component* parent) override;

    private:
        const std::vector<std::shared_ptr<juce::Component>>& focusOrder;
    };

    // Shown when the controller reports that the user preset file could not be written, with the reason
    // (the errno's text) after a colon where one call failed, and the file's path on the next line.
    static constexpr const char* writeFailedMessage = "The user preset file could not be written";
    // Shown instead when a save over a damaged user preset file could not keep its bytes aside first.
    static constexpr const char* keepAsideFailedMessage = "The damaged user preset file could not be kept aside";
    // Shown instead when it could not be written because another instance held it: nothing is wrong
    // with the file, and saving again later may succeed.
    static constexpr const char* fileBusyMessage = "The user preset file is busy with another instance";
    // Shown instead when a link on the way to the file is another user's: nothing is written there.
    static constexpr const char* foreignLinkMessage = "The user preset file leads through another user's link";
    static constexpr const char* nameRequiredMessage = "Preset name is required";

    TKQPresetModal(std::shared_ptr<TKQPresetController> presetController, juce::String url, TKQModalSettings settings,
                   const PresetValues& values);
    ~TKQPresetModal() override;

    // The kind's confirm action.
    virtual void submit() = 0;
    // Goes back one form.
    virtual void cancel();

    // Shows the message in the error line; the column is placed again around a message of several lines.
    void showError(const std::string& message);
    // What the error line says of a write that was not done.
    static std::string failureMessage(const WriteOutcome& outcome, const TKQPresetController& controller);

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    // Return, with any modifiers, submits.
    bool keyPressed(const juce::KeyPress& key) override;

    // Building, in column order.
    void addTitle(const juce::String& text);
    // lead, the name in curly quotes, then trail: cut within the quotes to the title's lines.
    void addTitleNaming(const std::string& lead, const juce::String& name, const std::string& trail);
    std::shared_ptr<TKQTextEditorWithLabel> makeTextEditorField(const std::string& label, bool optional);
    std::shared_ptr<TKQTextEditorWithLabel> makeNameField(const juce::String& text, const juce::String& placeholder);
    std::shared_ptr<TKQTextEditorWithLabel> makeNotesField(const juce::String& text);
    std::shared_ptr<TKQComponentWithLabel<TKQTextButton>> makeToggleField(const std::string& label);
    // The read-only settings URL, selected whole on focus, with the help link beside it.
    std::shared_ptr<TKQTextEditorWithLabel> makeUrlField();
    void addShareText();
    void addErrorText();
    // An error line that takes no room in the column, below the buttons, for the kinds whose column has none.
    void addFloatingErrorText();
    void addButtonRow(const std::string& primaryLabel);
    // The settings value as text; invalid when the key is absent.
    QVNChecked<juce::String> getSettingText(int key) const;
    // The list index of the preset the request addresses: by its list index and uuid where the request
    // gives both (presets may share a uuid or have none), else the first preset with the uuid; invalid
    // when it is not listed or the request names no uuid.
    QVNChecked<unsigned int> addressedPreset() const;

    // The help page the link beside the URL field opens.
    static juce::String helpLinkUrl();

    TKQSignals::Signal<void(unsigned int)> closeRequested;
    TKQSignals::Signal<void(TKQModalSettings)> modalRequested;
    std::shared_ptr<TKQPresetController> controller;
    PresetValues parameterValues;
    juce::String presetUrl;
    std::vector<std::shared_ptr<juce::Component>> components;
    std::vector<std::shared_ptr<juce::Component>> focusOrder;
    std::shared_ptr<TKQTextBlock> errorText;
    TKQModalSettings modalSettings;

protected:
    // The shared "Make Default" rule: checked makes the preset at the list index the default;
    // unchecked on the default hands the default to the first factory preset. Nothing for an invalid
    // index. False when a write failed.
    bool applyMakeDefault(QVNChecked<unsigned int> index, bool checked);
    // Whether a controller write succeeded; reports the failure in the error line otherwise, as a
    // file busy with another instance, or behind another user's link, where that was the reason.
    bool written(const WriteOutcome& outcome);

private:
    void primaryClicked(unsigned int state, unsigned int buttonId);
    void cancelClicked(unsigned int state, unsigned int buttonId);
    void addErrorBlock(bool floating);
    uint32_t formColour(int32_t id) const;
};
