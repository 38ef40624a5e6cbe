#pragma once

#include "ui/controls/widgets/TKQModalSettings.h"
#include "ui/controls/widgets/TKQTextBlock.h"
#include "ui/controls/widgets/TKQTextButton.h"
#include "ui/editor/forms/TKQGenericForm.h"

#include "base/TKQSignals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

// A notice the window shows over the controls, as a host shows the user no stderr: a title, what
// happened in a few wrapped lines, and an OK button. OK, Return and the viewer's Escape close it.
// Message thread, except the painters.
class TKQNoticeForm : public TKQGenericForm, public TKQSignals::Trackable
{
public:
    // The settings keys of a notice request.
    enum Key
    {
        titleKey = 0,
        messageKey = 1,
    };
    static TKQModalSettings request(const std::string& title, const std::string& message);

    // Built from a request; a missing key shows empty text.
    explicit TKQNoticeForm(const TKQModalSettings& settings);

    bool keyPressed(const juce::KeyPress& key) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // How many forms the editor goes back: this one.
    TKQSignals::Signal<void(unsigned int)> closeRequested;
    std::shared_ptr<TKQTextBlock> title;
    std::shared_ptr<TKQTextBlock> message;
    std::shared_ptr<TKQTextButton> okButton;

    static constexpr float messageWidth = 360.0f;

private:
    void okClicked(unsigned int state, unsigned int buttonId);
};
