/*
 * Turns a right-click into a target, and a target into a menu. findMenuTarget asks the controls
 * first and the HUD's buttons second; targetItemsFor reduces what it found to the title and flags
 * the target's items need. buildContextMenu then lays out the menu from the gathered content
 * alone, without looking at a control or the processor. The items added here carry only a packed
 * command id, so what a choice does is decided where that id is dispatched.
 */
#include "ui/editor/menus/TKQContextMenu.h"

#include "ui/editor/menus/TKQMenuIds.h"
#include "ui/editor/menus/TKQSettingsUrl.h"
#include "ui/render/TKQLookAndFeelText.h"
#include "ui/render/TKQPopupMenuItems.h"
#include "ui/text/TKQBoundedText.h"

#include "product/TKParamCodes.h"

namespace
{
// Half-open on both axes: in a component 40 wide, x = 39 is inside and x = 40 is not, so two
// controls that share an edge never both claim a point.
bool insideBounds(const juce::Component& component, juce::Point<int> point)
{
    return point.x >= 0 && point.y >= 0 && point.x < component.getWidth() && point.y < component.getHeight();
}

TKQMenuTarget elementTarget(const TKUIElementSpec& element)
{
    TKQMenuTarget target;
    target.title = juce::String::fromUTF8(element.name);
    // An empty list or a negative first entry leaves parameterIndex unset; targetItemsFor then
    // keeps the reset disabled and offers no lock.
    if (!element.parameters.empty() && element.parameters.front() >= 0)
        target.parameterIndex = static_cast<unsigned int>(element.parameters.front());
    target.elementId = static_cast<unsigned int>(element.id);
    target.elementParameterCount = element.parameters.size();
    return target;
}

std::optional<TKQMenuTarget> controlTarget(juce::Point<int> position, const TKQMenuTargetSources& sources)
{
    // Each further sketch control whose bounds hold the point overwrites this, so of several the
    // one earliest in the tab order is kept. It counts only if the walk ends without a direct hit:
    // an ordinary control under a sketch control's empty area still wins.
    std::optional<TKQMenuTarget> remembered;
    for (auto entry = sources.tabOrder.rbegin(); entry != sources.tabOrder.rend(); ++entry)
    {
        if (*entry < 0 || static_cast<std::size_t>(*entry) >= sources.controls.size())
            continue;
        TKQControl* control = sources.controls[static_cast<std::size_t>(*entry)];
        if (control == nullptr || !control->isShowing())
            continue;
        // The click is in canvas coordinates, while hitTest and the bounds check need the
        // control's own.
        const auto local = control->getLocalPoint(sources.canvas, position);
        const TKParamSpec& definition = control->getDefinition();
        if (definition.controlKind == TKControlKind::sketch)
        {
            // An element missing from the table gets no element items.
            if (sources.elements == nullptr)
                continue;
            const auto element = sources.elements->find(definition.uiElementId);
            if (element == sources.elements->end())
                continue;
            if (control->hitTest(local.x, local.y))
            {
                // Title and parameter come from the control, but the element's id and parameter
                // count stay, so the reset is still worded for the whole element.
                TKQMenuTarget target = elementTarget(element->second);
                target.title = juce::String::fromUTF8(definition.name);
                target.parameterIndex = control->getParameterIndex();
                return target;
            }
            if (insideBounds(*control, local))
                remembered = elementTarget(element->second);
            continue;
        }
        if (insideBounds(*control, local))
        {
            TKQMenuTarget target;
            target.title = juce::String::fromUTF8(definition.name);
            target.parameterIndex = control->getParameterIndex();
            return target;
        }
    }
    return remembered;
}

std::optional<TKQMenuTarget> hudTarget(juce::Point<int> position, const TKQMenuTargetSources& sources)
{
    if (sources.hud == nullptr)
        return std::nullopt;
    const auto x = static_cast<float>(position.x);
    const auto y = static_cast<float>(position.y);
    for (const auto& button : sources.hud->buttons)
    {
        // Same half-open edges as insideBounds; where buttons overlap, the first in the list wins.
        if (x < button.x || y < button.y || x >= button.x + button.width || y >= button.y + button.height)
            continue;
        TKQMenuTarget target;
        // A button whose parameter has no control still gives a target, with an empty title.
        // targetItemsFor leaves its reset disabled when it is given the same controls.
        const auto index = static_cast<std::size_t>(button.parameterIndex);
        if (index < sources.controls.size() && sources.controls[index] != nullptr)
            target.title = juce::String::fromUTF8(sources.controls[index]->getDefinition().name);
        target.parameterIndex = static_cast<unsigned int>(button.parameterIndex);
        return target;
    }
    return std::nullopt;
}

void addItem(juce::PopupMenu& menu, TKQMenuCommand command, const juce::String& text, bool enabled = true, bool ticked = false)
{
    // The argument stays 0, so the id is the command's triangular number: lockParameter (24)
    // becomes 24 * 25 / 2 = 300, which decodeMenuItemId turns back into command 24, argument 0.
    menu.addItem(menuItemId(command), text, enabled, ticked);
}

void addTargetItems(juce::PopupMenu& menu, const TKQContextMenuContent::TargetItems& target)
{
    TKQPopupMenu::addHeader(menu, target.title);
    addItem(menu, TKQMenuCommand::showInManual, "Show in Plugin Manual");
    addItem(menu, TKQMenuCommand::resetToFactoryDefault,
            target.plural ? "Reset to Factory Default Values" : "Reset to Factory Default Value", target.resetEnabled);
    // The lock is left out when it does not apply, whereas the reset above stays visible and is
    // only disabled.
    if (target.lockable)
        addItem(menu, TKQMenuCommand::lockParameter, "Lock When Switching Presets", true, target.locked);
}

void addGeneralSection(juce::PopupMenu& menu, const TKQContextMenuContent::GeneralSection& general)
{
    menu.addSeparator();
    TKQPopupMenu::addHeader(menu, "General");
    // Calling an empty std::function would throw, so a missing builder gives an empty submenu
    // instead.
    const auto build = [](const std::function<juce::PopupMenu()>& make) { return make ? make() : juce::PopupMenu(); };
    if (general.offersLanguages)
        menu.addSubMenu(general.languageLabel, build(general.languageMenu));
    menu.addSubMenu("Preferences", build(general.preferencesMenu));
    menu.addSubMenu("Diagnostics", build(general.diagnosticsMenu));
    menu.addSubMenu("MIDI Learn", build(general.midiLearnMenu));
    menu.addSeparator();
    addItem(menu, TKQMenuCommand::readManual, "Read " + general.productName + " Manual");
}
} // namespace

std::optional<TKQMenuTarget> findMenuTarget(juce::Point<int> position, juce::Component* clicked,
                                            const TKQMenuTargetSources& sources)
{
    std::optional<TKQMenuTarget> target;
    // Only whether clicked is null matters here; the position alone decides which control is
    // meant.
    if (clicked != nullptr && !sources.tabOrder.empty())
        target = controlTarget(position, sources);
    if (!target)
        target = hudTarget(position, sources);
    return target;
}

TKQContextMenuContent::TargetItems targetItemsFor(const TKQMenuTarget& target, const std::vector<TKQControl*>& controls,
                                                  const std::array<bool, QVNParameter::count>& lockFlags)
{
    TKQContextMenuContent::TargetItems items;
    items.title = target.title;
    // A single-parameter element keeps the singular wording, and so does a plain control, whose
    // elementId is unset.
    items.plural = target.elementId.isValid() && target.elementParameterCount > 1;
    if (!target.parameterIndex.isValid())
        return items;
    const unsigned int index = target.parameterIndex.value();
    const TKQControl* control = index < controls.size() ? controls[index] : nullptr;
    items.resetEnabled = control != nullptr && control->isEnabled();
    // The lock flags have a fixed size of their own, so the index is checked against them as well
    // as against the controls.
    if (control != nullptr && index < lockFlags.size())
    {
        items.lockable = control->isLockable();
        items.locked = lockFlags[index];
    }
    return items;
}

bool clipboardMayHoldSettings(const juce::String& clipboardText, const std::vector<std::string>& markers)
{
    // The length is checked first, so that a huge clipboard text is turned away without being
    // searched for every marker.
    if (clipboardText.length() > TKQSettingsUrl::maxTextLength)
        return false;
    for (const auto& marker : markers)
        if (clipboardText.contains(juce::String::fromUTF8(marker.c_str())))
            return true;
    return false;
}

juce::PopupMenu buildContextMenu(const TKQContextMenuContent& content)
{
    juce::PopupMenu menu;
    if (content.target)
        addTargetItems(menu, *content.target);

    menu.addSeparator();
    TKQPopupMenu::addHeader(menu, "Plugin Settings");
    addItem(menu, TKQMenuCommand::copySettingsUrl, "Copy as URL to Clipboard");
    addItem(menu, TKQMenuCommand::pasteSettings, "Paste From Clipboard", content.canPaste);
    addItem(menu, TKQMenuCommand::resetAllToDefaults, "Reset All to Defaults");
    menu.addSeparator();
    TKQPopupMenu::addHeader(menu, "Presets");
    // A long name is cut to two lines as the look and feel lays an item out.
    const auto naming = [&content](const std::string& lead) {
        return juce::String::fromUTF8(TKQBoundedText::fit(lead + "\u201c", content.recordedPresetName, "\u201d Preset",
                                                          plainParagraphStyle(0), TKQParagraphCache::layoutWidth, 2)
                                          .c_str());
    };
    addItem(menu, TKQMenuCommand::reloadRecordedPreset, naming("Reset to "), content.modified);
    // Both items need a change to act on, but a changed factory preset can only be reset, not
    // updated.
    addItem(menu, TKQMenuCommand::updatePreset, naming("Update "), content.modified && !content.factoryPreset);
    addItem(menu, TKQMenuCommand::createPreset, "Create New Preset");

    // The general section belongs to the background: a click on a control or HUD button gets the
    // target's items at the top instead.
    if (!content.target)
        addGeneralSection(menu, content.general);
    return menu;
}
