#pragma once

#include "ui/presets/BrowserFixture.h"

#include "ui/editor/forms/TKQPresetModalKinds.h"
#include "ui/render/TKQLookAndFeel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a form asked the editor for.
struct FormRequests : TKQSignals::Trackable
{
    void closed(unsigned int count) { closes.push_back(count); }
    void requested(TKQModalSettings settings) { forms.push_back(settings); }
    std::vector<unsigned int> closes;
    std::vector<TKQModalSettings> forms;
};

// The preset controller over temporary files, the look and feel, and forms built as the editor builds them.
class PresetFormFixture : public BrowserFixture
{
protected:
    enum Kind
    {
        save = 0,
        update = 1,
        edit = 2,
        remove = 3,
        replace = 4,
    };

    static constexpr const char* url = "https://www.quorvane.com/tessaline?v=1&bd=2&ns=1";
    static constexpr TKQPresetController::PresetValues values { 1, 2, 1, 0, 3 };

    static TKQModalSettings request(int kind, std::optional<std::string> uuid = {})
    {
        TKQModalSettings settings { true, { { 0, kind } } };
        if (uuid)
            settings.values[3] = juce::String(*uuid);
        return settings;
    }

    // The form, its signals recorded, laid out in the modal viewer's 453 x 312.
    std::shared_ptr<TKQPresetModal> open(const TKQModalSettings& settings)
    {
        auto form = buildPresetModal(controller, url, settings, values);
        if (form != nullptr)
        {
            form->closeRequested.connect(&FormRequests::closed, &requests);
            form->modalRequested.connect(&FormRequests::requested, &requests);
            form->setBounds(0, 0, 453, 312);
        }
        return form;
    }

    template <typename Form>
    std::shared_ptr<Form> open(int kind, std::optional<std::string> uuid = {})
    {
        return std::dynamic_pointer_cast<Form>(open(request(kind, std::move(uuid))));
    }

    std::string userFileText() const { return PresetTestFolders::read(folders.userFile()); }

    // The line the error block shows; empty before any message.
    static std::string errorLine(const TKQPresetModal& form)
    {
        const auto& paragraph = form.errorText->paragraph;
        return paragraph != nullptr && paragraph->laidOut() != nullptr ? paragraph->text() : std::string();
    }

    std::shared_ptr<juce::TKQLookAndFeel> lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    FormRequests requests;
};

// The key as JUCE delivers it: to the focused component, then up its parents until one takes it.
inline juce::Component* deliverKey(juce::Component& focused, const juce::KeyPress& key)
{
    for (juce::Component* c = &focused; c != nullptr; c = c->getParentComponent())
        if (c->keyPressed(key))
            return c;
    return nullptr;
}

inline void typeText(TKQTextEditor& editor, const std::string& text)
{
    for (const char c : text)
        editor.keyPressed(juce::KeyPress(c, 0, static_cast<juce::juce_wchar>(c)));
}
