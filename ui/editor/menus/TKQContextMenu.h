#pragma once

#include "product/ParameterIndex.h"
#include "product/TKHUDSpec.h"
#include "product/TKUIElementSpec.h"
#include "ui/controls/parameter/TKQControl.h"
#include "vector/QVNChecked.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The editor's right-click menu: what a click is about, and the menu built for it. Message thread.

// What a right-click landed on: a parameter's control, or an interface element drawn by a sketch control.
struct TKQMenuTarget
{
    juce::String title;
    QVNChecked<unsigned int> parameterIndex; // an element's first parameter, when it lists one
    QVNChecked<unsigned int> elementId;      // valid only for an element
    std::size_t elementParameterCount = 0;
};

// Where targets are looked for.
struct TKQMenuTargetSources
{
    juce::Component* canvas = nullptr; // the component whose coordinates the click position is in
    std::vector<TKQControl*> controls; // by parameter index; null where a parameter has none
    std::vector<int> tabOrder;         // parameter indices, first to last
    const std::map<int, TKUIElementSpec>* elements = nullptr;
    const TKHUDSpec* hud = nullptr;
};

// The control under the click, walking the tab order from its last entry (a sketch control's own hit
// area wins at once; only inside its bounds, its element is remembered while the walk goes on), then
// the HUD's buttons. Empty on the background, and when clicked is null but for the HUD.
std::optional<TKQMenuTarget> findMenuTarget(juce::Point<int> position, juce::Component* clicked,
                                            const TKQMenuTargetSources& sources);

// What the menu shows, gathered when it opens.
struct TKQContextMenuContent
{
    struct TargetItems
    {
        juce::String title;
        bool resetEnabled = false; // the target parameter's control is enabled
        bool plural = false;       // an element of several parameters
        bool lockable = false;
        bool locked = false;
    };

    // The background's own submenus; built only when the menu has no target.
    struct GeneralSection
    {
        bool offersLanguages = false; // more than one offered language
        juce::String languageLabel;
        std::function<juce::PopupMenu()> languageMenu;
        std::function<juce::PopupMenu()> preferencesMenu;
        std::function<juce::PopupMenu()> diagnosticsMenu;
        std::function<juce::PopupMenu()> midiLearnMenu;
        juce::String productName;
    };

    std::optional<TargetItems> target;
    bool canPaste = false;
    juce::String recordedPresetName; // empty when none is recorded
    bool modified = false;
    bool factoryPreset = false; // the current preset is a factory preset
    GeneralSection general;
};

// The target's items: the reset enabled with its control, plural for an element of several parameters,
// the lock offered for a parameter other than power that presets may lock, ticked by its stored flag.
TKQContextMenuContent::TargetItems targetItemsFor(const TKQMenuTarget& target, const std::vector<TKQControl*>& controls,
                                                  const std::array<bool, QVNParameter::count>& lockFlags);

// Whether clipboard text may hold settings: it contains one of the markers (case-sensitive) and is no longer
// than a settings link can be.
bool clipboardMayHoldSettings(const juce::String& clipboardText, const std::vector<std::string>& markers);

juce::PopupMenu buildContextMenu(const TKQContextMenuContent& content);
