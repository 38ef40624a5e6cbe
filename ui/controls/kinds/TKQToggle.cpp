/*
 * Turns clicks, drags and keys on a set of position rectangles into parameter values, and moves an
 * indicator to the rectangle of the current value. The input handlers only change the parameter;
 * the frame callback reads the value back, eases the indicator towards its rectangle, passes it to
 * the painter and fills the focus ring's description from it. A position's index is also its step
 * on the parameter's grid, so hit tests, selection and drawing share one numbering. Key presses
 * open a keyboard gesture that the matching key release closes.
 */
#include "ui/controls/kinds/TKQToggle.h"

#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQControlColours.h"
#include "ui/controls/input/keys.h"

#include <algorithm>
#include <cmath>

namespace
{
using juce::TKQAudioParameter;
constexpr float indicatorMs = 75.0f;
constexpr float tapPulseDurationMs = 90.0f;
constexpr float switchIndicatorInset = 2.25f;
constexpr int64_t focusClickGuardMs = 50;

TKQControl::ControlOptions optionsFor(const TKParamSpec& definition)
{
    TKQControl::ControlOptions options;
    options.entryMode = TKQEntryMode::choiceNumbers;
    options.gestureOnMouseDown = true;
    options.ignoreKeyAutoRepeat = true;
    // Any non-zero reference value turns on the tap tempo key; a click taps as well unless the
    // control is a slider.
    const bool tapping = definition.referenceValue != 0.0f;
    options.tapTempoKey = tapping;
    options.tapOnClick = tapping && definition.controlKind != TKControlKind::slider;
    return options;
}

bool holds(const TKQToggle::Rect& r, juce::Point<float> p)
{
    // The right and bottom edges are excluded, so of two rectangles that touch at x = 10, a point
    // at 10 belongs to the right one alone.
    return r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h;
}

// +1 when other lies more than a point beyond current in the key's direction, -1 when it lies more
// than a point beyond it the other way, else 0.
int32_t sideOf(const TKQToggle::Rect& other, const TKQToggle::Rect& current, TKQKeys::Key key)
{
    const bool vertical = key == TKQKeys::Key::up || key == TKQKeys::Key::down;
    // Compares centres along the key's axis only. With the other centre at 30 and the current one
    // at 10, the right key gives 20 and so 1, the left key gives -20 and so -1.
    const float a = vertical ? other.y + other.h / 2.0f : other.x + other.w / 2.0f;
    const float b = vertical ? current.y + current.h / 2.0f : current.x + current.w / 2.0f;
    const float beyond = (key == TKQKeys::Key::down || key == TKQKeys::Key::right) ? a - b : b - a;
    if (beyond > 1.0f)
        return 1;
    if (beyond < -1.0f)
        return -1;
    return 0;
}
} // namespace

TKQToggle::TKQToggle(juce::TKQAudioParameter* parameterToUse, uint32_t index, std::vector<TKRect> positionAreas)
    : TKQToggle(parameterToUse, index, std::move(positionAreas), paramDefinitions.at(index))
{
}

TKQToggle::TKQToggle(juce::TKQAudioParameter* parameterToUse, uint32_t index, std::vector<TKRect> positionAreas,
                     const TKParamSpec& definitionToUse)
    : TKQControl(parameterToUse, index, optionsFor(definitionToUse), definitionToUse),
      drawsChoices(definitionToUse.controlKind == TKControlKind::toggle && definitionToUse.textCode != TKTextCode::switchFace)
{
    // The areas arrive in canvas coordinates and are made relative to the control, as mouse
    // positions are: an area at 110 in a control at 100 is stored at 10.
    for (const TKRect& area : positionAreas)
        positions.push_back({ area.x - definition.bounds.x, area.y - definition.bounds.y, area.width, area.height });

    if (!drawsChoices)
    {
        focusRingData->dashOn = 3.0f;
        focusRingData->dashOff = 2.0f;
        focusRingData->outset = 2.0f;
    }

    painterRef = std::make_shared<ControlPainter>(&positions, &definition, drawsChoices, getNormalisedValue());
    if (drawsChoices)
    {
        // The first set of drawings is built here, before setPainter shares the painter. Later
        // sets are built in paintControl, because the render thread then reads the entries.
        const Painter::Data& initial = painterRef->pending();
        painterRef->buildChoiceDrawings(initial.language, initial.theme, initial.obscured);
    }
    painterRef->animations[valueAnimation].setDuration(indicatorMs);
    painterRef->animations[tapAnimation].setDuration(tapPulseDurationMs);
    painterRef->repaintFlag.store(true);
    painter = painterRef;
    setPainter(painter);
    // The record's no-animation switch: the indicator jumps.
    if (definition.groupFlag)
        painterRef->animations[valueAnimation].setAnimate(false);

    updateMouseCursor();
    updateParameterActivity();
    valueChanged();
    updateAnimations(true);
}

int32_t TKQToggle::currentPosition() const
{
    // The cast truncates, so the value goes through the grid's fine snap first: a bare 1.9999
    // would otherwise become position 1.
    return static_cast<int32_t>(grid.snapParameterValueForMode(TKStepMode::fine, getNormalisedValue() * grid.maximum()));
}

int32_t TKQToggle::positionAt(juce::Point<float> point) const
{
    for (size_t i = 0; i < positions.size(); ++i)
        if (holds(positions[i], point))
            return static_cast<int32_t>(i);
    return -1;
}

void TKQToggle::selectPosition(int32_t position)
{
    // The inverse of currentPosition: position 2 on a grid with maximum 4 is written as 0.5.
    setParameterNotifying(static_cast<float>(position) / grid.maximum());
}

void TKQToggle::advance()
{
    // Works in grid units and converts back at the end. With maximum 2 and a step of 1/1, position
    // 1 goes to 2 and is kept, since only a value above the maximum wraps; position 2 goes to 3
    // and so to 0.
    const float maximum = grid.maximum();
    const float p = grid.snapParameterValueForMode(TKStepMode::fine, getNormalisedValue() * maximum);
    const StepRatio step = grid.stepForValue(TKStepMode::standard, p);
    float n = p + static_cast<float>(step.numerator) / static_cast<float>(step.denominator);
    if (n > maximum)
        n = 0.0f;
    setParameterNotifying(grid.snapParameterValueForMode(TKStepMode::fine, n) / maximum);
}

void TKQToggle::setLanguageAndTheme(uint64_t languageAndTheme, int32_t hoverMarkers)
{
    // Only raises a flag here; paintControl clears it and rebuilds the drawings on the render
    // thread.
    painterRef->languageOrThemeChanged.store(true);
    TKQControl::setLanguageAndTheme(languageAndTheme, hoverMarkers);
}

// Mouse.

void TKQToggle::mouseMove(const juce::MouseEvent& event)
{
    const auto& texts = definition.choiceTooltips;
    if (!texts.empty())
    {
        const int32_t i = positionAt(event.position);
        // There may be fewer texts than positions. Between rectangles, or on a position without a
        // text, the last stored tip stays.
        if (i >= 0 && static_cast<size_t>(i) < texts.size())
            setStoredTip(juce::String(juce::CharPointer_UTF8(texts[static_cast<size_t>(i)])));
    }
    TKQControl::mouseMove(event);
}

void TKQToggle::mouseDown(const juce::MouseEvent& event)
{
    if (pressTakenBeforeDrag(event))
        return;

    const int32_t c = currentPosition();
    // A press on the current position changes nothing yet; with two choices, the release may flip
    // it in mouseUp.
    if (c >= 0 && static_cast<size_t>(c) < positions.size() && holds(positions[static_cast<size_t>(c)], event.position))
        return;
    // A switch face moves on for a press anywhere outside the current rectangle, even in a gap;
    // other toggles need the press to hit a rectangle.
    if (definition.textCode == TKTextCode::switchFace)
    {
        advance();
        return;
    }
    if (const int32_t i = positionAt(event.position); i >= 0)
        selectPosition(i);
}

void TKQToggle::mouseDrag(const juce::MouseEvent& event)
{
    if (reanchorDrag(event.mods, event.mouseWasDraggedSinceMouseDown(), { 0.0f, 0.0f }))
        return;
    // Selects whatever rectangle the pointer crosses; outside all of them the last selection
    // stays.
    if (const int32_t i = positionAt(event.position); i >= 0)
        selectPosition(i);
}

void TKQToggle::mouseUp(const juce::MouseEvent& event)
{
    if (!dragging)
        return;
    // The parameter, not the polled copy: a press may have changed it since the last poll.
    const float current = parameter->getValue();
    // A press that comes within 50 ms of gaining focus does not flip the toggle: focus at 1000 and
    // press at 1030 gives 30 and is ignored, a press at 1200 gives 200 and counts.
    const int64_t sinceFocus = mouseDownTimeMs - focusTimeMs;
    // Flips a two-way toggle on a plain click that left the value as it was. If mouseDown already
    // moved it to the other position, the value no longer equals the anchor, so the release does
    // not move it back.
    if (static_cast<int32_t>(definition.choiceCount) == 2 && !event.mouseWasDraggedSinceMouseDown()
        && anchorValue.isValid() && anchorValue.value() == current && sinceFocus > focusClickGuardMs
        && positionAt(event.position) >= 0)
        advance();
    TKQControl::mouseUp(event);
}

void TKQToggle::resized() { updateAnimations(true); }

// Keys.

bool TKQToggle::keyDown(const KeyRecord& record)
{
    if (TKQKeys::keyFor(record.key) != TKQKeys::Key::returnKey)
        return TKQControl::keyDown(record);
    // The gesture stays open until keyUp sees Return released, so the change lies inside it.
    parameter->beginGesture(TKQAudioParameter::keyboardGesture);
    advance();
    return true;
}

bool TKQToggle::keyUp(const KeyRecord& record)
{
    const TKQKeys::Key key = TKQKeys::keyFor(record.key);
    if (key == TKQKeys::Key::returnKey)
    {
        parameter->endGesture(TKQAudioParameter::keyboardGesture);
        return true;
    }
    if (TKQKeys::isArrow(key))
    {
        // An arrow release can arrive with no keyboard gesture open, so the count is checked
        // before ending one.
        if (parameter->getGestureCount(TKQAudioParameter::keyboardGesture) >= 1)
            parameter->endGesture(TKQAudioParameter::keyboardGesture);
        return true;
    }
    return false;
}

void TKQToggle::handleArrowKey(const KeyRecord& record)
{
    if (definition.controlKind == TKControlKind::steppingToggle)
    {
        TKQControl::handleArrowKey(record);
        return;
    }
    // With two choices every arrow key flips the value, whichever way it points.
    if (static_cast<int32_t>(definition.choiceCount) == 2)
    {
        // Key repeats begin no further gesture, because keyUp ends just one per release.
        if (!record.repeat)
            parameter->beginGesture(TKQAudioParameter::keyboardGesture);
        advance();
        return;
    }

    const auto c = static_cast<size_t>(currentPosition());
    // At either end the missing neighbour is replaced by the current position itself, for which
    // sideOf returns 0.
    const size_t p = c == 0 ? 0 : c - 1;
    const size_t n = static_cast<float>(c) == grid.maximum() ? c : c + 1;
    const TKQKeys::Key key = TKQKeys::keyFor(record.key);
    const Rect& current = positions.at(c);
    // In a row with centres 20, 60 and 100 and the middle one current, the right key gives h = -1
    // and l = 1, so the value steps up. If the lower position lay on the right instead, the same
    // key would step down.
    const int32_t h = sideOf(positions.at(p), current, key);
    const int32_t l = sideOf(positions.at(n), current, key);
    // The layout gives no direction when both neighbours lie on the same side or level with the
    // current one, as with the up key in a horizontal row; the base class then decides.
    if (h == l)
    {
        TKQControl::handleArrowKey(record);
        return;
    }
    if (!record.repeat)
        parameter->beginGesture(TKQAudioParameter::keyboardGesture);
    if (h == 1)
        stepDown(record.key.getModifiers());
    else if (l == 1)
        stepUp(record.key.getModifiers());
}

// Per frame.

void TKQToggle::onAnimationFrame()
{
    const int32_t c = currentPosition();
    // A value without a rectangle leaves the indicator and the ring as they were.
    if (positions.empty() || c < 0 || static_cast<size_t>(c) >= positions.size())
        return;
    Rect target = positions[static_cast<size_t>(c)];
    if (definition.textCode == TKTextCode::switchFace)
    {
        // The switch's disc is smaller than its position: a width of 20 becomes 15.5, and a very
        // small one stops at 0.
        target.x += switchIndicatorInset;
        target.y += switchIndicatorInset;
        target.w = std::max(target.w - 2.0f * switchIndicatorInset, 0.0f);
        target.h = std::max(target.h - 2.0f * switchIndicatorInset, 0.0f);
    }
    const TKQAnimatedValue& animation = painter->animations[valueAnimation];
    // Eases from where the indicator now is, so a value change in mid-move carries on from that
    // place.
    indicatorRect = { animation.smooth(indicatorRect.x, target.x), animation.smooth(indicatorRect.y, target.y),
                      animation.smooth(indicatorRect.w, target.w), animation.smooth(indicatorRect.h, target.h) };
    painterRef->setIndicator(indicatorRect);

    juce::TKQFocusRing::Data& ring = *focusRingData;
    // The colour's own alpha byte is dropped; the ring gets alpha 1 and its overlay dims it when
    // painting.
    const uint32_t colour = themeColour(definition, painter->pending().theme);
    ring.red = static_cast<float>((colour >> 16) & 0xff) / 255.0f;
    ring.green = static_cast<float>((colour >> 8) & 0xff) / 255.0f;
    ring.blue = static_cast<float>(colour & 0xff) / 255.0f;
    ring.alpha = 1.0f;
    ring.cornerRadius = definition.cornerRadius;
    // Shapes 0 and 2 stay level with the indicator; the others sit one point higher.
    const float lift = ring.shape != 0 && ring.shape != 2 ? 1.0f : 0.0f;
    if (definition.controlKind == TKControlKind::steppingToggle)
    {
        ring.x = indicatorRect.x - 1.0f;
        ring.y = indicatorRect.y - 1.0f - lift;
        ring.width = std::max(indicatorRect.w + 2.0f, 0.0f);
        ring.height = std::max(indicatorRect.h + 2.0f, 0.0f);
    }
    else
    {
        ring.x = indicatorRect.x;
        ring.y = indicatorRect.y - lift;
        ring.width = indicatorRect.w;
        ring.height = indicatorRect.h;
    }
    ring.visible = true;
}
