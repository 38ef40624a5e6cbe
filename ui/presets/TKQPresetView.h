#pragma once

#include "ui/controls/TKQPresetFormRequest.h"
#include "ui/controls/widgets/TKQModalSettings.h"
#include "ui/controls/widgets/TKQTextBlock.h"
#include "ui/controls/widgets/TKQTextButton.h"
#include "ui/controls/widgets/TKQViewport.h"
#include "ui/presets/TKQPresetComponent.h"
#include "ui/presets/TKQPresetToolbar.h"
#include "ui/render/TKQComponent.h"

#include "plugin/TKQPresetController.h"
#include "base/TKQSignals.h"
#include "vector/QVNChecked.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <string>

// The preset browser panel: the "Presets" band with new, gear and close buttons over the scrolling
// preset list. Turns buttons, keys and the per-preset menu into requests: close, open a preset form,
// make a preset the default. The list is rebuilt on a later message-loop turn after every reload, only
// while the view is shown: showing it reloads, and a hidden view keeps its last list (none before it is
// first shown). Between the band and the list it tells what is wrong with the user preset file
// (TKQPresetController::userFileNotice); a notice of where a damaged file's bytes were kept ends when the
// browser that showed it closes.
// Message thread, except the painters (render thread).
class TKQPresetView : public juce::TKQMetaComponentWithBackground, public TKQSignals::Trackable, public juce::AsyncUpdater
{
public:
    enum MenuItem
    {
        makeDefaultItem = 1,
        editItem = 2,
        updateItem = 3,
        deleteItem = 4,
    };

    struct ToolbarButton
    {
        int alignment = 0; // 0 left, 1 right
        std::shared_ptr<TKQTextButton> button;
        std::string glyph;
    };

    // Fills the panel with the panel colour at alpha 0xF2.
    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        void paint(SkCanvas* canvas) override;
    };

    explicit TKQPresetView(const std::shared_ptr<TKQPresetController>& controller);
    ~TKQPresetView() override;

    // async: one rebuild on a later turn however often it is asked for. Nothing while hidden.
    void rebuildPresetList(bool async);
    // Scrolls the least distance that shows the whole row of the preset.
    void scrollToPreset(unsigned int index);
    // The menu for the preset at the list index, or for the current preset when the index is not
    // valid; nothing when that preset is not listed.
    void showPresetMenu(QVNChecked<unsigned int> listIndex);
    virtual void refresh();

    // The preset menu's items for the preset at index (user presets add Edit, Update and Delete).
    juce::PopupMenu buildPresetMenu(unsigned int index) const;
    // The choice for the preset the menu was shown for, as (list index, uuid) when it was shown.
    static void presetMenuFinished(int result, TKQPresetView* view, unsigned int listIndex, std::string uuid);
    // Makes the preset addressed as (list index, uuid) the default (TKQPresetController::
    // findAddressedPreset); throws when there is none.
    static void makeDefault(TKQPresetController& controller, unsigned int listIndex, const std::string& uuid);

    void mouseDown(const juce::MouseEvent&) override {}
    void setVisible(bool shouldBeVisible) override;
    void lookAndFeelChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    bool updateAnimations(bool force) override;
    void handleAsyncUpdate() override;

    // The words of the controller's notice of the user preset file; empty when there is none.
    static std::string fileNoticeText(const TKQPresetController& controller);
    // The block that shows them, of height 0 while there are none.
    const TKQTextBlock& getFileNotice() const { return *fileNotice; }

    // Null until the view was first shown.
    const std::shared_ptr<TKQPresetComponent>& getPresetList() const { return presetList; }
    TKQViewport& getViewport() { return viewport; }
    const std::array<ToolbarButton, 3>& getButtons() const { return buttons; }

    TKQSignals::Signal<void()> closeRequested;
    TKQSignals::Signal<void(TKQModalSettings)> modalRequested;
    TKQSignals::Signal<void(bool)> popupMenuOpenChanged;

private:
    void requestNewPreset();
    void showCurrentPresetMenu();
    void requestClose();
    void buttonClicked(unsigned int state, unsigned int buttonId);
    void createButtons();
    void resetButtons();
    void sizeSections(int width);
    void reloaded();
    void currentPresetChanged(unsigned int index);
    void showMenuRequestedByRow(unsigned int listIndex);
    // Asks for a form for the preset addressed as (list index, uuid).
    void requestForm(TKQPresetFormKind kind, unsigned int listIndex, const juce::String& uuid);
    // The list takes the keyboard focus while it is on screen.
    void focusList();
    // Sets the notice's text and height at the view's width and places the list below it.
    void layOutNotice();

    TKQViewport viewport;
    std::shared_ptr<TKQPresetToolbar> toolbar;
    std::array<ToolbarButton, 3> buttons;
    std::shared_ptr<TKQPresetComponent> presetList;
    std::shared_ptr<TKQTextBlock> fileNotice;
    std::string shownNotice;
    std::shared_ptr<TKQPresetController> controller;
    std::shared_ptr<Painter> painter;
};
