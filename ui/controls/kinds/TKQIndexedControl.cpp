/*
 * Runs the control for a parameter with a list of choices, which is stepped by click, key or
 * wheel, or picked from a popup menu. Presses and keys open a gesture, change the value and leave
 * the gesture open until the matching release; menu picks open and close their own. All changes go
 * through the normalised parameter value, and currentPlainValue turns it back into a choice
 * number. Menus finish later through choiceMenuFinished, so openMenus counts those still to report
 * and menuGeneration tells the newest from those it replaced.
 */
#include "ui/controls/kinds/TKQIndexedControl.h"

#include "plugin/ParameterFormatting.h"
#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQChoiceDrawing.h"
#include "ui/controls/input/keys.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/TKQPopupMenuItems.h"

#include <cmath>

namespace
{
using juce::TKQAudioParameter;
// Pointer and keyboard gestures are counted separately, so releasing a key does not close a
// gesture that a mouse press opened.
constexpr int32_t pointer = TKQAudioParameter::pointerGesture;
constexpr int32_t keyboard = TKQAudioParameter::keyboardGesture;
constexpr float tapPulseDurationMs = 90.0f;
constexpr float valueDurationMs = 250.0f;
constexpr float stepFlashDurationMs = 125.0f;
constexpr float arrowHoverDurationMs = 250.0f;
constexpr int64_t heldStepFlashMs = 250;
// A menu dismissed this soon after the click that opened it resets the parameter.
constexpr int64_t dismissResetWindowMs = 499;
constexpr int menuAnchorOverhang = 6;

TKQControl::ControlOptions optionsFor(const TKParamSpec& definition)
{
    TKQControl::ControlOptions options;
    // A momentary control falls back to its default on release, so it takes no typed choice.
    options.entryMode =
        definition.valueMode == TKValueMode::momentary ? TKQEntryMode::none : TKQEntryMode::choiceNumbers;
    options.wrap = true;
    options.gestureOnMouseDown = false;
    options.invertWheel = true;
    options.ignoreKeyAutoRepeat = true;
    options.tapTempoKey = definition.referenceValue != 0.0f;
    // The tap key works for any kind with a reference value, but tapping by click is left out for
    // the slider kind.
    options.tapOnClick = definition.referenceValue != 0.0f && definition.controlKind != TKControlKind::slider;
    return options;
}

float focusRingOutset(const TKParamSpec& definition, float baseOutset)
{
    // The first matching case wins, so the order matters. With bounds 28 high and a value area 20
    // high, the slack of 8 is under 10 and the outset is 2.
    if (definition.textCode == TKTextCode::bare)
        return 0.0f;
    if (definition.textCode == TKTextCode::plain && definition.unitCode == TKUnitCode::onOff)
        return 1.0f;
    if (definition.bounds.height - definition.valueArea.height < 10.0f)
        return 2.0f;
    return baseOutset;
}

bool containsHalfOpen(const TKRect& area, juce::Point<float> p)
{
    // The right and bottom edges are outside: an area from 10 with width 20 contains 29.9 but not
    // 30.
    return p.x >= area.x && p.y >= area.y && p.x < area.x + area.width && p.y < area.y + area.height;
}
} // namespace

TKQIndexedControl::TKQIndexedControl(juce::TKQAudioParameter* parameterToUse, uint32_t index)
    : TKQIndexedControl(parameterToUse, index, paramDefinition(index))
{
}

TKQIndexedControl::TKQIndexedControl(juce::TKQAudioParameter* parameterToUse, uint32_t index,
                                     const TKParamSpec& definitionToUse)
    : TKQControl(parameterToUse, index, optionsFor(definitionToUse), definitionToUse),
      valueArea(definition.valueArea),
      drawing(TKDrawingJSON::getShared())
{
    // The anchor extends 6 above and 6 below the value area: y 10 and height 20 give y 4 and
    // height 32, ending at 36. The test keeps the height from going negative.
    const int anchorHeight = static_cast<int>(valueArea.height) < -11 ? 0 : static_cast<int>(valueArea.height) + 12;
    menuAnchor.setBounds(static_cast<int>(valueArea.x), static_cast<int>(valueArea.y) - menuAnchorOverhang,
                         std::max(static_cast<int>(valueArea.width), 0), anchorHeight);
    // Added as a child without being shown; it is there to give the menu a screen position.
    addChildComponent(menuAnchor);

    const float e = definition.controlKind == TKControlKind::indexedList ? 22.0f : 12.0f;
    // Each strip reaches e into the value area. With x 10, width 80 and e 12, decrement covers 0
    // to 22 and increment 78 to 100. The increment width reuses the left margin, so it ends at the
    // control's edge when both margins are equal.
    decrementStrip = { 0.0f, 0.0f, valueArea.x + e, definition.bounds.height };
    incrementStrip = { valueArea.x + valueArea.width - e, 0.0f, valueArea.x + e, definition.bounds.height };

    focusRingData->outset = focusRingOutset(definition, focusRingData->outset);
    // The colour is unpacked from ARGB bytes into the 0 to 1 floats of the focus ring. The theme
    // is read from the painter installed so far, which is replaced further down.
    const uint32_t accent = themeColourARGB(definition.themeColours, painter->pending().theme);
    focusRingData->red = static_cast<float>((accent >> 16) & 0xff) / 255.0f;
    focusRingData->green = static_cast<float>((accent >> 8) & 0xff) / 255.0f;
    focusRingData->blue = static_cast<float>(accent & 0xff) / 255.0f;
    focusRingData->alpha = 1.0f;
    // Shapes other than 0 and 2 get their ring one unit higher.
    const bool movedUp = focusRingData->shape != 0 && focusRingData->shape != 2;
    focusRingData->x = valueArea.x;
    focusRingData->y = valueArea.y - (movedUp ? 1.0f : 0.0f);
    focusRingData->width = valueArea.width;
    focusRingData->height = valueArea.height;
    focusRingData->cornerRadius = definition.cornerRadius;
    focusRingData->visible = true;

    // The painter is given the address of the member definition, not of the constructor argument,
    // which may be gone once construction ends. Durations and flags are set before setPainter
    // hands it over.
    controlPainter = std::make_shared<ControlPainter>(&definition, getNormalisedValue());
    controlPainter->animations[valueAnimation].setDuration(valueDurationMs);
    controlPainter->animations[typedChoiceAnimation].setDuration(stepFlashDurationMs);
    controlPainter->animations[kindAnimation].setDuration(arrowHoverDurationMs);
    controlPainter->animations[tapAnimation].setDuration(tapPulseDurationMs);
    // The record's no-animation switch: new values jump.
    if (definition.groupFlag)
        controlPainter->animations[valueAnimation].setAnimate(false);
    controlPainter->repaintFlag.store(true);
    painter = controlPainter;
    setPainter(painter);

    updateMouseCursor();
    updateParameterActivity();
    // Both calls bring the tooltip and the animations in line with the starting value, before any
    // change or tick arrives.
    valueChanged();
    updateAnimations(true);
}

TKQIndexedControl::~TKQIndexedControl() = default;

bool TKQIndexedControl::isArrowKind() const
{
    // These two kinds have arrow strips at the sides and open the menu from the middle. The others
    // step wherever they are clicked.
    return definition.controlKind == TKControlKind::indexed || definition.controlKind == TKControlKind::indexedList;
}

bool TKQIndexedControl::isMomentary() const { return definition.valueMode == TKValueMode::momentary; }

int32_t TKQIndexedControl::currentPlainValue() const
{
    // Snapping comes before the cast because the cast truncates: a third stored as 0.3333 times a
    // maximum of 3 is 0.9999, which would become choice 0 instead of 1.
    return static_cast<int32_t>(grid.snapParameterValueForMode(TKStepMode::fine, getNormalisedValue() * grid.maximum()));
}

void TKQIndexedControl::setToDefaultNotifying()
{
    // The default is a plain value, so it is snapped and then divided by the maximum to get the
    // normalised value the parameter takes.
    setParameterNotifying(grid.snapParameterValueForMode(TKStepMode::fine, definition.defaultValue) / grid.maximum());
}

// Mouse.

void TKQIndexedControl::stepWithPointer(bool up, juce::ModifierKeys modifiers)
{
    // The gesture is left open on purpose; mouseUp closes it, so a press and its release form one
    // change. The mouse button flags are removed so that the step sees keyboard modifiers alone.
    parameter->beginGesture(pointer);
    if (up)
        stepUp(modifiers.withoutMouseButtons());
    else
        stepDown(modifiers.withoutMouseButtons());
}

void TKQIndexedControl::setArrowHover(int32_t state)
{
    // exchange stores the new state and returns the old one in a single operation, so the fade
    // restarts on a real change and not on every mouse move. 0 is no arrow, 1 decrement and 2
    // increment.
    if (controlPainter->arrowHover.exchange(state) != state)
        controlPainter->animations[kindAnimation].start();
}

void TKQIndexedControl::mouseDown(const juce::MouseEvent& event)
{
    // The modifier click is tried only if handleMouseDown declines, as || stops at the first true
    // result.
    const bool consumed = handleMouseDown(event) || handleModifierClick(event.mods);
    if (!consumed)
    {
        const juce::Point<float> p = event.position;
        const int32_t kind = definition.controlKind;
        bool halves = false;
        if (isArrowKind())
        {
            // Increment is tested first and so wins where the strips overlap, which happens when
            // the value area is narrower than twice their reach into it.
            if (incrementStrip.contains(p))
                stepWithPointer(true, event.mods);
            else if (decrementStrip.contains(p))
                stepWithPointer(false, event.mods);
            else
            {
                // The highlight is cleared before the menu opens, so that no arrow stays lit
                // beneath it.
                setArrowHover(0);
                showChoiceMenu();
            }
        }
        else if (kind == TKControlKind::indexedPlain && definition.textCode == TKTextCode::plain)
            stepWithPointer(true, event.mods);
        else if (kind == TKControlKind::indexedPlain)
        {
            juce::Path shape;
            shape.addRoundedRectangle(valueArea.x, valueArea.y, valueArea.width, valueArea.height,
                                      definition.cornerRadius);
            // Inside the rounded value shape a click steps up; outside it, the side of the click
            // decides the direction. The path is needed because the cut-off corners count as
            // outside.
            if (shape.contains(p, 1.0f))
                stepWithPointer(true, event.mods);
            else
                halves = true;
        }
        else
            halves = true;

        if (halves)
            stepWithPointer(static_cast<float>(static_cast<int>(valueArea.x + valueArea.width / 2.0f)) < p.x, event.mods);
    }

    const auto& switches = definition.groupIds;
    const bool forwards = switches[0] != 0 || switches[1] != 0 || switches[2] != 0;
    const juce::ModifierKeys now = juce::ModifierKeys::currentModifiers;
    // With Shift or Command held, the parent gets the press as well, even if it was consumed
    // above. The live modifier state is read here, not the one stored in the event.
    if (forwards && !isMomentary() && (now.isShiftDown() || now.isCommandDown()))
        if (auto* parent = getParentComponent())
            parent->mouseDown(event);
}

void TKQIndexedControl::mouseUp(const juce::MouseEvent& event)
{
    if (!isDragging())
        return;
    // Holding Shift at release keeps the momentary value. Otherwise the default is sent before the
    // gesture ends, so that the return belongs to the same gesture.
    if (isMomentary() && !event.mods.isShiftDown())
    {
        // The flash of the step takes 125 ms and is over after a long hold, so a release later
        // than 250 ms plays it again for the return.
        if (event.eventTime.toMilliseconds() - mouseDownTimeMs > heldStepFlashMs)
            controlPainter->animations[typedChoiceAnimation].start();
        setToDefaultNotifying();
    }
    // A press that opened the menu started no gesture, so the count is checked before ending one.
    if (parameter->getGestureCount(pointer) > 0)
        parameter->endGesture(pointer);
    TKQControl::mouseUp(event);
}

void TKQIndexedControl::mouseMove(const juce::MouseEvent& event)
{
    const juce::Point<float> p = event.position;
    if (isArrowKind())
        setArrowHover(incrementStrip.contains(p) ? 2 : decrementStrip.contains(p) ? 1
                                                                                  : 0);
    const bool overValue = containsHalfOpen(valueArea, p);
    // The tooltip changes between parameter name and choice text, so it is rebuilt when the
    // pointer crosses the edge of the value area and not on each move.
    if (overValue != hoveringValue)
    {
        hoveringValue = overValue;
        updateTooltip(static_cast<float>(currentPlainValue()));
    }
    TKQControl::mouseMove(event);
}

void TKQIndexedControl::mouseExit(const juce::MouseEvent& event)
{
    if (hoveringValue)
    {
        hoveringValue = false;
        updateTooltip(static_cast<float>(currentPlainValue()));
    }
    if (controlPainter->arrowHover.load() != 0)
        setArrowHover(0);
    TKQControl::mouseExit(event);
}

// Keys.

bool TKQIndexedControl::keyDown(const KeyRecord& record)
{
    // Return is handled here when nothing has been typed. With text pending it goes to the base
    // class like any other key.
    const bool takesReturn = TKQKeys::keyFor(record.key) == TKQKeys::Key::returnKey && getTypedText().isEmpty()
                             && (options.entryMode == TKQEntryMode::none || options.entryMode == TKQEntryMode::choiceNumbers);
    if (!takesReturn)
        return TKQControl::keyDown(record);
    // With two choices and no arrows, a menu would add nothing, so Return steps to the other one.
    // The keyboard gesture opened here is closed in keyUp.
    if (!isArrowKind() && definition.choiceCount == 2.0f)
    {
        parameter->beginGesture(keyboard);
        stepUp({});
    }
    else if (openMenus <= 0)
        showChoiceMenu();
    return true;
}

bool TKQIndexedControl::keyUp(const KeyRecord& record)
{
    // With no keyboard gesture open there is nothing to finish, but arrow releases are still
    // claimed as handled.
    if (parameter->getGestureCount(keyboard) <= 0)
        return TKQKeys::isArrow(TKQKeys::keyFor(record.key));
    // The default is sent while the gesture is still open, as in mouseUp, and Shift keeps the
    // value here too.
    if (isMomentary() && !record.key.getModifiers().isShiftDown())
        setToDefaultNotifying();
    parameter->endGesture(keyboard);
    if (record.eventTimeMs - record.pressTimeMs > heldStepFlashMs)
        controlPainter->animations[typedChoiceAnimation].start();
    return true;
}

void TKQIndexedControl::handleArrowKey(const KeyRecord& record)
{
    // Repeats of a held key join the gesture of the first press. keyUp ends one gesture per
    // release, so beginning one per repeat would leave the count above zero.
    if (!record.repeat)
        parameter->beginGesture(keyboard);
    const TKQKeys::Key key = TKQKeys::keyFor(record.key);
    // Up and left go to the previous choice, the reverse of TKQKeys::isArrowUpward. The menu lists
    // low choices at the top, so up moves the same way in both.
    if (key == TKQKeys::Key::up || key == TKQKeys::Key::left)
        stepDown(record.key.getModifiers());
    else
        stepUp(record.key.getModifiers());
}

void TKQIndexedControl::stepUp(juce::ModifierKeys modifiers)
{
    TKQControl::stepUp(modifiers);
    // The flash starts after each step request, from whichever input it came.
    controlPainter->animations[typedChoiceAnimation].start();
}

void TKQIndexedControl::stepDown(juce::ModifierKeys modifiers)
{
    TKQControl::stepDown(modifiers);
    controlPainter->animations[typedChoiceAnimation].start();
}

void TKQIndexedControl::valueChanged()
{
    updateTooltip(static_cast<float>(currentPlainValue()));
    // The open menu is shown again so that its tick follows the value.
    if (openMenus > 0)
        showChoiceMenu();
}

// Tooltip.

void TKQIndexedControl::updateTooltip(float plainValue)
{
    const auto& texts = definition.choiceTooltips;
    // The choice text needs the pointer over the value area and a plain value within the list,
    // which may be shorter than the number of choices. Otherwise the parameter name is shown.
    if (hoveringValue && plainValue >= 0.0f && plainValue < static_cast<float>(texts.size()))
        setStoredTip(juce::String(juce::CharPointer_UTF8(texts[static_cast<size_t>(plainValue)])));
    else
        setStoredTip(juce::String(juce::CharPointer_UTF8(definition.name)));
}

// Choice menu.

std::vector<TKQIndexedControl::ChoiceEntry> TKQIndexedControl::choiceEntries(const std::vector<bool>& disabledIndices,
                                                                             float maximum, int32_t current,
                                                                             const std::function<bool(float)>& isValid)
{
    std::vector<ChoiceEntry> entries;
    for (int32_t i = 0; static_cast<float>(i) <= maximum; ++i)
    {
        // Hidden choices are left out, while invalid ones stay listed but disabled. With maximum
        // 3, hidden flags {false, true} and current 2, the entries are 0, 2 and 3, with 2 ticked.
        // Choices past the end of the flag list count as visible.
        if (static_cast<size_t>(i) < disabledIndices.size() && disabledIndices[static_cast<size_t>(i)])
            continue;
        entries.push_back({ i, isValid(static_cast<float>(i)), i == current });
    }
    return entries;
}

juce::PopupMenu TKQIndexedControl::buildChoiceMenu()
{
    const Painter::Data& data = painter->pending();
    const uint32_t textColour = scaffold->findColour(juce::TKQLookAndFeel::primaryTextColourId);
    juce::PopupMenu menu;
    const auto entries = choiceEntries(definition.hiddenChoices, definition.maxValue, currentPlainValue(),
                                       [this](float plain) { return parameter->isValidValue(plain); });
    for (const ChoiceEntry& entry : entries)
    {
        TKDrawingLayer layer = getValueDrawing(*drawing, parameterIndex, entry.value, data.language, data.theme);
        if (!layer.elements.empty() && definition.popupAccent)
        {
            layer.replaceColours(textColour);
            juce::PopupMenu::Item item;
            // Item ids are the choice plus 1, because a popup menu reports 0 when it is dismissed.
            // choiceMenuFinished subtracts the 1 again, so choice 0 returns as result 1.
            item.itemID = entry.value + 1;
            item.isEnabled = entry.enabled;
            item.isTicked = entry.ticked;
            // The component receives the item as an argument, so id, enabled and ticked are filled
            // in first. The item's reference-counted pointer takes ownership of it.
            item.customComponent = new TKQDrawableCustomComponent(item, { layer, layer });
            menu.addItem(std::move(item));
        }
        else
        {
            // Choices without a drawing, or records without popupAccent, fall back to formatted
            // text with the same id scheme.
            const juce::String text = formatParameterValue(parameterIndex, false, data.language, false,
                                                           static_cast<float>(entry.value))
                                          .text;
            menu.addItem(entry.value + 1, text, entry.enabled, entry.ticked);
        }
    }
    return menu;
}

juce::PopupMenu::Options TKQIndexedControl::choiceMenuOptions()
{
    return juce::PopupMenu::Options()
        .withTargetComponent(this)
        .withTargetScreenArea(menuAnchor.getScreenBounds())
        .withMinimumWidth(static_cast<int>(valueArea.width))
        .withMaximumNumColumns(1)
        .withStandardItemHeight(22)
        .withInitiallySelectedItem(currentPlainValue() + 1);
}

uint32_t TKQIndexedControl::noteChoiceMenuShown()
{
    // Replacing an open menu raises the count from 1 to 2. The old menu's callback brings it back
    // to 1, so popupOpen stays true and no false signal is sent between the two.
    juce::PopupMenu::dismissAllActiveMenus();
    popupOpen = true;
    popupSignal.emit(true);
    ++openMenus;
    return ++menuGeneration;
}

void TKQIndexedControl::showChoiceMenu()
{
    // The menu and its options are built first, because noteChoiceMenuShown closes any menu still
    // open.
    juce::PopupMenu menu = buildChoiceMenu();
    const juce::PopupMenu::Options options = choiceMenuOptions();
    const uint32_t generation = noteChoiceMenuShown();
    // The callback is tied to the component: if the control is deleted while the menu is open, it
    // receives a null pointer. The generation is passed by value, so each menu reports the number
    // it was shown with.
    menu.showMenuAsync(options, juce::ModalCallbackFunction::forComponent(&TKQIndexedControl::choiceMenuFinished,
                                                                          this, generation));
}

void TKQIndexedControl::choiceMenuFinished(int result, TKQIndexedControl* control, uint32_t generation)
{
    if (control == nullptr)
        return;
    // A value change re-shows the menu; the replaced menu reports a dismissal, which is no choice.
    const bool current = generation == control->menuGeneration;
    TKQAudioParameter& parameter = *control->parameter;
    if (current && result == 0)
    {
        const int64_t sinceClick = juce::Time::currentTimeMillis() - control->mouseDownTimeMs;
        // A quick second click closes the menu that the first one opened, so it acts as a
        // double-click reset. Controls that use the double click for key entry are excluded.
        if (sinceClick <= dismissResetWindowMs && !control->keyEntryOnDoubleClick)
        {
            parameter.beginGesture(pointer);
            control->setParameterNotifying(control->definition.defaultValue / control->definition.maxValue);
            parameter.endGesture(pointer);
        }
    }
    else if (current && result > 0)
    {
        parameter.beginGesture(pointer);
        // Result 3 means choice 2; with a maximum of 4 the parameter is set to 0.5. The gesture is
        // opened and closed here because the press that opened the menu started none.
        control->setParameterNotifying(
            control->grid.snapParameterValueForMode(TKStepMode::fine, static_cast<float>(result - 1)) / control->grid.maximum());
        parameter.endGesture(pointer);
    }

    // Outdated menus are counted down as well, though they change no value. The popup is reported
    // closed once the last one has finished.
    if (control->openMenus >= 1)
        --control->openMenus;
    if (control->openMenus < 1)
    {
        control->popupOpen = false;
        control->popupSignal.emit(false);
    }
    control->needsRepaint.store(true);
}

TKDrawingLayer TKQIndexedControl::getValueDrawing(TKDrawingJSON& drawingData, uint32_t parameterIndex, int32_t value,
                                                  int32_t language, int32_t theme)
{
    return choiceDrawing(drawingData, parameterIndex, value, language, theme);
}
