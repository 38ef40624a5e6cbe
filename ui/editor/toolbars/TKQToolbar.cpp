/*
 * Builds the buttons of one toolbar from the item table and keeps their glyphs, states and tips in
 * step with undo, A/B, zoom and the preset name. buildItem serves both construction and a change
 * of look, so it can run again on a button that exists. The main toolbar holds the wanted name and
 * modified flag apart from those last drawn, and refreshPresetName compares the two to skip
 * needless redraws. Methods that reach buttons through checkedAt throw when the table gave this
 * toolbar no such item.
 */
#include "ui/editor/toolbars/TKQToolbar.h"

#include "product/TKToolbarItemId.h"
#include "ui/editor/toolbars/TKQCheckedAt.h"
#include "ui/editor/preferences/TKQScaleChoices.h"
#include "ui/editor/preferences/TKQUserPrefs.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/text/TKQBoundedText.h"
#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQTextCharacters.h"
#include "ui/text/TKQTextStyle.h"

namespace
{
constexpr uint32_t transparentWhite = 0x00ffffff;
constexpr uint32_t white = 0xffffffff;
namespace Item = TKToolbarItem;

// Replaces the top byte and keeps the colour: white with alpha 0x3f becomes 0x3fffffff. Alpha has
// to stay within 0 to 0xff, as higher bits are shifted out.
uint32_t withAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00ffffffu) | (alpha << 24); }

TKQTextStyle glyphStyle(TKQFontKind kind, uint32_t colour, float size)
{
    return TKQTextStyle(kind, colour, TKQTextAlign::centre, 0xff111111, 0, size);
}

std::string glyph(juce::juce_wchar codePoint) { return juce::String::charToString(codePoint).toStdString(); }

void setBothStates(TKQTextButton& button, const std::string& text, const TKQTextStyle& style)
{
    button.setText(text, style, false);
}

// State 0 takes the off style and state 1 the on style, so a later setState is enough to switch
// the look, as setUndoRedoState does.
void setPerState(TKQTextButton& button, const std::string& text, const TKQTextStyle& off, const TKQTextStyle& on)
{
    button.setStateText(0, text, off, false);
    button.setStateText(1, text, on, false);
}

// Buttons whose state the toolbar sets itself (undo and redo, A/B, zoom) pass false for cycle, so
// that a click does not compete with that state.
void setLook(TKQTextButton& button, TKQTextButton::Shape shape, bool outline, bool cycle)
{
    button.painterData().shape = shape;
    button.painterData().outline = outline;
    button.publishData();
    button.cycleOnClick = cycle;
}
} // namespace

TKQToolbar::TKQToolbar(int type, const std::map<int, TKToolbarItemSpec>& itemTable)
    : toolbarType(type), items(itemTable)
{
    for (const auto& [id, item] : items)
        if (item.container == toolbarType)
            buildItem(id);
}

TKQToolbar::~TKQToolbar() = default;

// Read afresh at each call, but styles and palette entries keep the value they were built with;
// that is why lookAndFeelChanged builds the items again.
uint32_t TKQToolbar::primaryText() const { return scaffold->findColour(juce::TKQLookAndFeel::primaryTextColourId); }

uint32_t TKQToolbar::primaryText(uint32_t alpha) const { return withAlpha(primaryText(), alpha); }

void TKQToolbar::buildItem(int id)
{
    // The result is not needed: the call throws for an unknown id before buttons[id] can insert an
    // empty entry for it.
    checkedAt(items, id);
    std::unique_ptr<TKQTextButton>& slot = buttons[id];
    // An existing button is reused, so its current state survives a rebuild;
    // TKQMainToolbar::lookAndFeelChanged relies on this to learn which slot is active.
    if (slot == nullptr)
        slot = std::make_unique<TKQTextButton>(static_cast<unsigned int>(id), 2);
    TKQTextButton& button = *slot;
    auto* palette = button.scaffold.get();
    const uint32_t c = primaryText();

    switch (id)
    {
    case Item::undo:
    case Item::redo:
        setPerState(button, glyph(id == Item::undo ? 0xe110 : 0xe111), glyphStyle(TKQFontKind::symbols, primaryText(0x59), 14.0f),
                    glyphStyle(TKQFontKind::symbols, primaryText(0xff), 14.0f));
        setLook(button, TKQTextButton::Rect, false, false);
        button.addNonClickableState();
        palette->setColour(TKQTextButton::fillOffColourId, transparentWhite);
        palette->setColour(TKQTextButton::fillOnColourId, transparentWhite);
        break;
    case Item::previousPreset:
    case Item::nextPreset:
        setBothStates(button, glyph(id == Item::previousPreset ? 0xe80a : 0xe80b), glyphStyle(TKQFontKind::symbols, c, 18.0f));
        setLook(button, TKQTextButton::Rect, false, false);
        palette->setColour(TKQTextButton::fillHighlightColourId, primaryText(0x26));
        break;
    case Item::presetBrowser:
        // refreshPresetName replaces this text with the preset's name, so a rebuild has to be
        // followed by a fresh draw of the name.
        setBothStates(button, "", glyphStyle(TKQFontKind::textRegular, c, 14.0f));
        setLook(button, TKQTextButton::Rect, false, true);
        for (const int colourId : { TKQTextButton::fillOffColourId, TKQTextButton::outlineOffColourId, TKQTextButton::outlineOnColourId,
                                    TKQTextButton::outlineHighlightColourId })
            palette->setColour(colourId, transparentWhite);
        palette->setColour(TKQTextButton::fillOnColourId, primaryText(0x26));
        palette->setColour(TKQTextButton::fillHighlightColourId, primaryText(0x26));
        break;
    case Item::slotA:
    case Item::slotB:
        // The active slot, in state 1, shows a full-strength letter and an outline at alpha 0x80,
        // about half. The other has a faint letter and an outline at alpha 0. The fill stays clear
        // in both states.
        setPerState(button, id == Item::slotA ? "A" : "B", glyphStyle(TKQFontKind::symbols, primaryText(0x59), 15.0f), glyphStyle(TKQFontKind::symbols, c, 15.0f));
        setLook(button, TKQTextButton::RoundedRect, true, false);
        palette->setColour(TKQTextButton::fillOffColourId, transparentWhite);
        palette->setColour(TKQTextButton::fillOnColourId, transparentWhite);
        palette->setColour(TKQTextButton::outlineOffColourId, primaryText(0));
        palette->setColour(TKQTextButton::outlineOnColourId, primaryText(0x80));
        palette->setColour(TKQTextButton::fillHighlightColourId, primaryText(0x26));
        break;
    case Item::copyAB:
        // No glyph is set here, because it depends on the active slot; setABState supplies it
        // together with the tip.
        setLook(button, TKQTextButton::RoundedRect, false, false);
        break;
    case Item::preferences:
    case Item::diagnostics:
    case Item::manual:
    case Item::language:
    case Item::settingsLink:
    case Item::midiLearn:
    {
        // Each case label of this group needs an entry here, as icons.at throws for an id without
        // one.
        static const std::map<int, juce::juce_wchar> icons { { Item::preferences, 0xe104 }, { Item::diagnostics, 0xe11e }, { Item::manual, 0xe11b },
                                                             { Item::language, 0xe11c }, { Item::settingsLink, 0xe11d }, { Item::midiLearn, 0xe120 } };
        // Based on plain white rather than primaryText, so these icons keep their colour when the
        // look changes.
        setBothStates(button, glyph(icons.at(id)), glyphStyle(TKQFontKind::symbols, withAlpha(white, 0xf2), 14.0f));
        // The manual and the settings link open at once; the others show state 1 while their menu is open.
        setLook(button, TKQTextButton::RoundedRect, false, id != Item::manual && id != Item::settingsLink);
        break;
    }
    case Item::zoomIn:
    case Item::zoomOut:
        // State 0 is the faint glyph, at alpha 0x3f or about a quarter, for a direction with no
        // further size; updateZoomButtons chooses the state.
        setPerState(button, glyph(id == Item::zoomIn ? 0xe23b : 0xe23a), glyphStyle(TKQFontKind::symbols, withAlpha(white, 0x3f), 14.0f),
                    glyphStyle(TKQFontKind::symbols, withAlpha(white, 0xf2), 14.0f));
        setLook(button, TKQTextButton::RoundedRect, false, false);
        button.addNonClickableState();
        palette->setColour(TKQTextButton::fillOffColourId, transparentWhite);
        palette->setColour(TKQTextButton::fillOnColourId, transparentWhite);
        break;
    default: break;
    }
    if (id == Item::midiLearn)
    {
        // The MIDI-learn overlay pulses the icon, one pass a second, until it stops it.
        TKQAnimatedValue& pulse = button.getPainter()->animations[TKQTextButton::Painter::pulseAnimation];
        pulse.setDuration(1000.0f);
        pulse.setRepeats(1, 0);
    }

    button.setWantsKeyboardFocus(false);
    button.setStoredTip(getTooltipText(id));
    // On a rebuild the button is already a child. Adding it again would also make it visible,
    // undoing a hide made in the meantime.
    if (button.getParentComponent() != this)
        addAndMakeVisible(button);
}

std::string TKQToolbar::getTooltipText(int id) const
{
    // These are starting tips: updateZoomButtons replaces the zoom ones with the target factor,
    // and copyAB has no entry because setABState writes its tip.
    static const std::map<int, std::string> tips {
        { Item::undo, "Undo" },
        { Item::redo, "Redo" },
        { Item::previousPreset, "Prev Preset" },
        { Item::presetBrowser, "Presets" },
        { Item::nextPreset, "Next Preset" },
        { Item::slotA, "Toggle A/B" },
        { Item::slotB, "Toggle A/B" },
        { Item::preferences, "Preferences" },
        { Item::diagnostics, "Diagnostics" },
        { Item::manual, "Manual" },
        { Item::language, "Language" },
        { Item::settingsLink, "Settings URL" },
        { Item::zoomIn, "Zoom" },
        { Item::zoomOut, "Zoom" },
        { Item::midiLearn, "MIDI Learn" },
    };
    const auto found = tips.find(id);
    return found != tips.end() ? found->second : std::string();
}

void TKQToolbar::lookAndFeelChanged()
{
    for (const auto& [id, item] : items)
        if (item.container == toolbarType)
            buildItem(id);
}

void TKQToolbar::resized()
{
    for (const auto& [id, button] : buttons)
    {
        // Both coordinates are made relative to the toolbar: an item at (120, 40) in a toolbar at
        // (100, 30) lands at (20, 10). JUCE stores the new position before it calls resized, so
        // getX and getY are current.
        const TKRect& bounds = checkedAt(items, id).bounds;
        button->setBounds(static_cast<int>(bounds.x - static_cast<float>(getX())),
                          static_cast<int>(bounds.y - static_cast<float>(getY())), static_cast<int>(bounds.width),
                          static_cast<int>(bounds.height));
    }
}

bool TKQToolbar::updateAnimations(bool force)
{
    bool any = false;
    // The button is ticked on the left of the ||. The other way round, once one button had
    // returned true, the rest would be skipped and their animations would stall.
    for (const auto& [id, button] : buttons)
        any = button->updateAnimations(force) || any;
    return any;
}

void TKQToolbar::resetMenuButtons()
{
    // These three must exist in the toolbar this is called on, or checkedAt throws; the language
    // button below is optional.
    for (const int id : { Item::preferences, Item::diagnostics, Item::midiLearn })
        checkedAt(buttons, id)->setState(0, false);
    if (const auto language = buttons.find(Item::language); language != buttons.end())
        language->second->setState(0, false);
}

void TKQToolbar::updateZoomButtons(int currentPercent, int minimumWidth, int maximumWidth, int baseWidth)
{
    if (buttons.count(Item::zoomIn) == 0 || buttons.count(Item::zoomOut) == 0)
        return;
    // The widths are cast to unsigned, so a negative one would turn into a huge limit; callers
    // have to pass values of 0 or more.
    const TKQScaleChoices choices = scaleChoices(currentPercent, static_cast<uint32_t>(minimumWidth),
                                                 static_cast<uint32_t>(maximumWidth), static_cast<uint32_t>(baseWidth));
    TKQTextButton& larger = *buttons.at(Item::zoomIn);
    TKQTextButton& smaller = *buttons.at(Item::zoomOut);
    larger.setState(choices.canGrow ? 1 : 0, false);
    smaller.setState(choices.canShrink ? 1 : 0, false);
    larger.setStoredTip("Zoom: " + scaleFactorText(choices.larger) + "x");
    smaller.setStoredTip("Zoom: " + scaleFactorText(choices.smaller) + "x");
}

TKQBannerToolbar::TKQBannerToolbar(const std::map<int, TKToolbarItemSpec>& itemTable)
    : TKQToolbar(bannerToolbarType, itemTable)
{
}

TKQMainToolbar::TKQMainToolbar(bool bActive, const std::map<int, TKToolbarItemSpec>& itemTable)
    : TKQToolbar(mainToolbarType, itemTable), refreshTimer([this] { refreshPresetName(false); })
{
    // The base constructor has already built the buttons, so the slots and the copy button can be
    // found here.
    setABState(bActive);
}

// The callback uses the buttons and the stored name, so the timer stops before the members are
// destroyed.
TKQMainToolbar::~TKQMainToolbar() { refreshTimer.stopTimer(); }

void TKQMainToolbar::setPresetName(const juce::String& name, bool animate)
{
    // The isValid check lets the very first name through, whatever value an unset one would
    // compare as.
    if (presetName.isValid() && presetName.value() == name)
        return;
    presetName = name;
    refreshPresetName(animate);
}

void TKQMainToolbar::setModified(bool m)
{
    if (modified.isValid() && modified.value() == m)
        return;
    modified = m;
    // Without a name there is nothing to draw yet; the flag is stored and refreshPresetName reads
    // it when the first name arrives.
    if (!presetName.isValid())
        return;
    if (m && nameShown)
    {
        // One slanted redraw for a burst of edits.
        if (refreshTimer.getTimerInterval() <= 0)
            refreshTimer.startTimer(modifiedNameDelayMs);
    }
    else
    {
        // Clearing the flag draws at once. If it was set and cleared within the delay, the shown
        // flag never changed, so both this call and the pending timer return early in
        // refreshPresetName.
        refreshPresetName(false);
    }
}

void TKQMainToolbar::setUndoRedoState(bool canUndo, bool canRedo)
{
    checkedAt(buttons, Item::undo)->setState(canUndo ? 1 : 0, false);
    checkedAt(buttons, Item::redo)->setState(canRedo ? 1 : 0, false);
}

void TKQMainToolbar::setABState(bool bActive)
{
    // With B active, slot A gets state 0, slot B state 1, and the copy button offers B to A; with
    // A active all three are reversed.
    TKQTextButton& copy = *checkedAt(buttons, Item::copyAB);
    copy.setText(glyph(bActive ? 0xe208 : 0xe207), glyphStyle(TKQFontKind::symbols, primaryText(), 17.0f), false);
    checkedAt(buttons, Item::slotA)->setState(bActive ? 0 : 1, false);
    checkedAt(buttons, Item::slotB)->setState(bActive ? 1 : 0, false);
    copy.setStoredTip(bActive ? "Copy B to A" : "Copy A to B");
}

void TKQMainToolbar::refreshPresetName(bool animate)
{
    const juce::String name = presetName.value();
    const bool isModified = modified.value();
    // An animated call goes through even when nothing differs; a plain one redraws just when the
    // name or flag changed or nameShown was reset.
    if (nameShown && name == shownName && isModified == shownModified && !animate)
        return;
    shownName = name;
    shownModified = isModified;
    nameShown = true;

    TKQTextButton& button = *checkedAt(buttons, Item::presetBrowser);
    // A new data object is built for each redraw and then shared as const between the states, so
    // the paragraph already on show is not altered while the next is laid out.
    auto data = std::make_shared<TKQTextButton::ButtonData>();
    data->paragraph = std::make_unique<TKQParagraph>();
    data->paragraph->reset(true);
    // Read in the direction of its first strong character, as its row and the name field read it.
    data->paragraph->setRightToLeft(TKQTextCharacters::startsRightToLeft(name));
    // One line ending in "…", its breaks marked as the field marks them: no more of a long name is ever shaped than
    // it can show.
    const std::string start = TKQBoundedText::shownStart(name);
    // The size passed to fromUTF8 counts bytes, not characters. Italic is what marks a modified
    // preset.
    data->paragraph->addText(TKQTextCharacters::shownOnOneLine(juce::String::fromUTF8(start.data(), int(start.size()))).toStdString(), TKQTextStyle(isModified ? TKQFontKind::textItalic : TKQFontKind::textRegular, primaryText(), TKQTextAlign::centre, 0xff111111, 0, 14.0f));
    // The line gets the button's width less 20: a button 200 wide leaves 180 for the name.
    data->paragraph->layout(static_cast<float>(button.getWidth() - 20));
    const std::shared_ptr<const TKQTextButton::ButtonData> shared = std::move(data);
    // The states not on show are set first and without animation; the current one follows on its
    // own, so the animate flag affects just the text in view.
    for (unsigned int state = 0; state < button.getNumStates(); ++state)
        if (state != button.getCurrentState())
            button.setStateData(state, shared, false);
    button.setStateData(button.getCurrentState(), shared, animate);
}

void TKQMainToolbar::lookAndFeelChanged()
{
    TKQToolbar::lookAndFeelChanged();
    // Slot A in state 1 means A is active, which gives false here. The call redraws the copy glyph
    // in the new text colour.
    setABState(checkedAt(buttons, Item::slotA)->getCurrentState() != 1);
    // Name and flag are unchanged after a change of look, so without this reset refreshPresetName
    // would return early and the name would not be drawn in the new colour.
    nameShown = false;
    refreshPresetName(false);
}
