#pragma once

#include "ui/controls/widgets/TKQTextButton.h"
#include "ui/editor/toolbars/TKQAsyncFunction.h"
#include "ui/render/TKQComponent.h"

#include "base/TKQSignals.h"
#include "product/TKToolbarItemSpec.h"
#include "vector/QVNChecked.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>

// A row of two-state buttons built from the items of one toolbar type in the product's item table:
// each styled, placed and given its tooltip by item id. The editor connects their click signals and
// carries out the commands. Message thread; the buttons' painters run on the render thread.
class TKQToolbar : public juce::TKQComponent, public TKQSignals::Trackable
{
public:
    enum ToolbarType : int
    {
        taskButtonsType = 0,
        mainToolbarType = 1,
        bannerToolbarType = 2,
    };

    TKQToolbar(int type, const std::map<int, TKToolbarItemSpec>& itemTable);
    ~TKQToolbar() override;

    // Restyles every button from the current palette.
    void lookAndFeelChanged() override;
    void resized() override;
    bool updateAnimations(bool force) override;
    virtual std::string getTooltipText(int id) const;

    // Creates the button on first use, then styles it and sets its tooltip.
    void buildItem(int id);

    // Banner: the menu buttons back to state 0.
    void resetMenuButtons();
    // Banner: zoom in (17) and out (18) show whether a larger or smaller offered size exists, and name it.
    void updateZoomButtons(int currentPercent, int minimumWidth, int maximumWidth, int baseWidth);

    const int toolbarType;
    std::map<int, std::unique_ptr<TKQTextButton>> buttons;

protected:
    // The primary text colour C as the toolbar's palette gives it, and with its alpha replaced.
    uint32_t primaryText() const;
    uint32_t primaryText(uint32_t alpha) const;

    const std::map<int, TKToolbarItemSpec> items;
};

// The strip along the bottom edge: preferences, diagnostics, manual, settings link, language, MIDI learn
// and the zoom buttons.
class TKQBannerToolbar : public TKQToolbar
{
public:
    explicit TKQBannerToolbar(const std::map<int, TKToolbarItemSpec>& itemTable);
};

// The row under the display: undo and redo, preset stepping, the preset name (slanted while the preset is
// modified, 300 ms after the first change) and the A/B group.
class TKQMainToolbar : public TKQToolbar, public std::enable_shared_from_this<TKQMainToolbar>
{
public:
    static constexpr int modifiedNameDelayMs = 300;

    TKQMainToolbar(bool bActive, const std::map<int, TKToolbarItemSpec>& itemTable);
    ~TKQMainToolbar() override;

    void setPresetName(const juce::String& name, bool animate);
    void setModified(bool m);
    void setUndoRedoState(bool canUndo, bool canRedo);
    void setABState(bool bActive);
    // Throws std::runtime_error while the name or the modified flag was never set.
    void refreshPresetName(bool animate);
    void lookAndFeelChanged() override;

    QVNChecked<juce::String> presetName;
    QVNChecked<bool> modified;
    juce::String shownName;
    bool shownModified = false;
    bool nameShown = false;
    TKQHelpers::AsyncFunction refreshTimer;
};
