/*
 * Creates a glyph button for each supported item of container 0 and keeps the buttons in a map by
 * id. Building and layout both read the same item table: buildButton takes the glyph size from it,
 * resized the bounds. The table is fixed at construction, so a button's entry cannot vanish
 * between the two.
 */
#include "ui/editor/toolbars/TKQTaskButtons.h"

#include "ui/editor/toolbars/TKQCheckedAt.h"
#include "ui/text/TKQTextStyle.h"

namespace
{
constexpr uint32_t white = 0xffffffff;

TKQTextStyle whiteStyle(TKQFontKind kind, int32_t size)
{
    return TKQTextStyle(kind, white, TKQTextAlign::centre, 0xff111111, 0, static_cast<float>(size));
}

// The symbol-font buttons: one state, a hand cursor, no keyboard focus.
std::unique_ptr<TKQTextButton> symbolButton(int id, const char* letter, int32_t size)
{
    auto button = std::make_unique<TKQTextButton>(static_cast<unsigned int>(id), 1);
    button->setText(letter, whiteStyle(TKQFontKind::pluginSymbols, size), false);
    button->cycleOnClick = false;
    button->pointingHandCursor = true;
    button->painterData().shape = TKQTextButton::RoundedRect;
    button->publishData();
    button->setWantsKeyboardFocus(false);
    return button;
}
} // namespace

juce::String taskButtonName(TKTaskButtonId id)
{
    switch (id)
    {
    case AdvancedControls: return "Advanced Controls";
    case OptionsMenu: return "Show Plugin Options";
    case CurrentSettings: return "Get Current Settings";
    case PrereleaseVersion: return "Prerelease Version";
    default: return {};
    }
}

TKQTaskButtons::TKQTaskButtons(const std::map<int, TKToolbarItemSpec>& itemTable) : items(itemTable)
{
    for (const auto& [id, item] : items)
        if (item.container == 0)
            buildButton(id);
    setInterceptsMouseClicks(false, true);
}

void TKQTaskButtons::buildButton(int id)
{
    // Looked up before the switch, so an id missing from the table throws even when it has no
    // task.
    const TKToolbarItemSpec& item = checkedAt(items, id);
    std::unique_ptr<TKQTextButton> button;
    switch (id)
    {
    case AdvancedControls:
        // The one task button with two states; unlike symbolButton it leaves shape, cursor and
        // click cycling as the widget sets them.
        button = std::make_unique<TKQTextButton>(static_cast<unsigned int>(id), 2);
        button->setText(juce::String::charToString(0xe118).toStdString(), whiteStyle(TKQFontKind::symbols, item.glyphSize), false);
        button->setWantsKeyboardFocus(false);
        break;
    case OptionsMenu: button = symbolButton(id, "D", item.glyphSize); break;
    case CurrentSettings: button = symbolButton(id, "A", item.glyphSize); break;
    case PrereleaseVersion:
        button = symbolButton(id, "G", item.glyphSize);
        // The top byte is alpha: 0x1a is 26 of 255, so black at about a tenth strength.
        button->scaffold->setColour(TKQTextButton::fillOffColourId, 0x1a000000);
        break;
    default: return;
    }

    button->setStoredTip(taskButtonName(static_cast<TKTaskButtonId>(id)));
    // symbolButton has already published its data, so this later change needs a publish of its
    // own.
    button->painterData().dropShadow = false;
    button->publishData();
    addAndMakeVisible(*button);
    // An id built before keeps its first button: the new one leaves the row again and is destroyed
    // with the local pointer.
    if (buttons.count(id) == 0)
        buttons.emplace(id, std::move(button));
    else
        removeChildComponent(button.get());
}

void TKQTaskButtons::resized()
{
    // x is relative to the row; y stays the item's own, as the editor places the row at the top.
    for (const auto& [id, button] : buttons)
    {
        const TKRect& bounds = checkedAt(items, id).bounds;
        // An item at x 500 in a row at 480 lands at 20; the casts cut fractions off.
        button->setBounds(static_cast<int>(bounds.x - static_cast<float>(getX())), static_cast<int>(bounds.y),
                          static_cast<int>(bounds.width), static_cast<int>(bounds.height));
    }
}

bool TKQTaskButtons::updateAnimations(bool force)
{
    for (const auto& [id, button] : buttons)
        button->updateAnimations(force);
    return false;
}
