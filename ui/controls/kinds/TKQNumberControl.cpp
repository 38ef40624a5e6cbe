/*
 * Turns mouse drags into parameter values and prepares the painter and focus ring that show them.
 * A press stores dragAnchor, and each drag event is measured from it together with anchorValue.
 * From there control goes to applyDragDelta, which moves the value in proportion to the distance,
 * or to commandDrag, which moves it by whole grid steps. Both snap to the grid before they notify
 * the parameter. A plain drag leaves the anchors where they are, while a Command-drag moves both
 * after each step it takes.
 */
#include "ui/controls/kinds/TKQNumberControl.h"

#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQControlColours.h"
#include "ui/controls/input/keys.h"

#include <algorithm>
#include <cmath>

namespace
{
// Lower bound for dragScale, the points that span the full range. A 60 x 20 value area still needs
// 124 points, so one point moves the value by 1/124.
constexpr float minimumDragScale = 124.0f;
constexpr float valueAnimationMs = 150.0f;
constexpr float tapPulseDurationMs = 90.0f;

TKQControl::ControlOptions optionsFor(const TKParamSpec& definition)
{
    TKQControl::ControlOptions options;
    const bool kilohertz = definition.unitCode == TKUnitCode::hertz && definition.unitScaling == TKUnitScaling::kilohertz;
    options.entryMode = kilohertz ? TKQEntryMode::numbersOrNotes : TKQEntryMode::numbers;
    options.gestureOnMouseDown = true;
    if (definition.referenceValue != 0.0f)
    {
        options.ignoreKeyAutoRepeat = true;
        options.tapTempoKey = true;
        options.tapOnClick = definition.controlKind != TKControlKind::slider;
    }
    return options;
}

// NaN is caught first because std::clamp would hand it back unchanged: its comparisons with NaN
// are both false.
float clampedUnit(float x) { return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f); }
} // namespace

TKQNumberControl::TKQNumberControl(juce::TKQAudioParameter* parameterToUse, uint32_t index)
    : TKQNumberControl(parameterToUse, index, paramDefinitions.at(index))
{
}

TKQNumberControl::TKQNumberControl(juce::TKQAudioParameter* parameterToUse, uint32_t index,
                                   const TKParamSpec& definitionToUse)
    : TKQControl(parameterToUse, index, optionsFor(definitionToUse), definitionToUse),
      valueRect(definitionToUse.valueArea),
      dragScale(std::max({ valueRect.width, valueRect.height, minimumDragScale }))
{
    // painterRef keeps the concrete type while the inherited painter refers to the same object. It
    // has to exist before the ring colour below reads painter->pending().
    painterRef = std::make_shared<ControlPainter>(&definition, getNormalisedValue());
    painterRef->animations[tapAnimation].setDuration(tapPulseDurationMs);
    painterRef->repaintFlag.store(true);
    painter = painterRef;
    setPainter(painter);

    juce::TKQFocusRing::Data& ring = *focusRingData;
    if (definition.textCode == TKTextCode::textOnly)
        ring.dashOff = 2.0f;
    ring.x = valueRect.x;
    ring.y = valueRect.y;
    ring.width = valueRect.width;
    ring.height = valueRect.height;
    // The ring gets wider but lower than the value area: an area of 100 x 30 at (0, 0) gives a
    // ring of 104 x 26 at (-2, 2).
    if (definition.textCode == TKTextCode::valueLine)
    {
        ring.x -= 2.0f;
        ring.y += 2.0f;
        ring.width += 4.0f;
        ring.height -= 4.0f;
    }
    if (ring.shape != 0 && ring.shape != 2)
        ring.y -= 1.0f;
    ring.cornerRadius = definition.cornerRadius;
    const uint32_t colour = themeColour(definition, painter->pending().theme);
    // Scales each colour byte to 0..1, so 0x80 becomes 128 / 255, about 0.502. The colour's own
    // top byte is ignored and the ring stays opaque.
    ring.red = static_cast<float>((colour >> 16) & 0xff) / 255.0f;
    ring.green = static_cast<float>((colour >> 8) & 0xff) / 255.0f;
    ring.blue = static_cast<float>(colour & 0xff) / 255.0f;
    ring.alpha = 1.0f;
    ring.visible = true;

    updateMouseCursor();
    updateParameterActivity();
    valueChanged();
    updateAnimations(true);
}

int32_t TKQNumberControl::commandDragSteps(int32_t d, float pixelsPerStep)
{
    const float divisor = pixelsPerStep > 1.0f ? 3.0f * pixelsPerStep : 3.0f;
    const float x = static_cast<float>(d) / divisor;
    // The cast truncates, so adding just under a half rounds to nearest. A full 0.5 would lift the
    // largest float below 0.5 to 1. With d = 10 and 2 points per step, 10 / 6 = 1.67 gives 2
    // steps.
    return static_cast<int32_t>(x + std::copysign(0.49999997f, x));
}

// The square root makes the circle grow fastest near the middle: 0.5 gives 2, 0.375 already gives
// 3, and 0 gives 4.
float TKQNumberControl::levelCircleRadius(float value) { return 2.0f + 2.0f * std::sqrt(std::fabs(1.0f - 2.0f * value)); }

void TKQNumberControl::updateMouseCursor()
{
    // The constructor calls this before the control has a parent, so the null check is needed as
    // well as the learn state.
    if (midiLearnActive && getParentComponent() != nullptr)
        setMouseCursor(getParentComponent()->getMouseCursor());
    else
        setMouseCursor(definition.dragHorizontal ? juce::MouseCursor::LeftRightResizeCursor
                                                 : juce::MouseCursor::UpDownResizeCursor);
}

void TKQNumberControl::mouseDown(const juce::MouseEvent& event)
{
    if (pressTakenBeforeDrag(event))
        return;
    dragAnchor = event.getEventRelativeTo(this).getPosition();
}

void TKQNumberControl::mouseDrag(const juce::MouseEvent& event)
{
    const juce::Point<float> centre(valueRect.x + valueRect.width / 2.0f, valueRect.y + valueRect.height / 2.0f);
    if (reanchorDrag(event.mods, event.mouseWasDraggedSinceMouseDown(), centre))
        return;
    const juce::Point<int32_t> position = event.getEventRelativeTo(this).getPosition();
    const juce::Point<int32_t> delta = position - dragAnchor.value();
    if (TKQKeys::isCommandAlone(event.mods))
    {
        // Screen y grows downwards, so the vertical distance is negated to make an upward drag
        // raise the value.
        commandDrag(position, definition.dragHorizontal ? delta.x : -delta.y);
        return;
    }
    const TKStepMode mode = stepModeFor(event.mods, coarseGranularity.load());
    // The start value and the distance both count from the anchors, so the snapping of one event
    // does not add up over the next ones.
    applyDragDelta(mode, anchorValue.value(), delta.toFloat());
}

void TKQNumberControl::commandDrag(juce::Point<int32_t> position, int32_t d)
{
    // One point is at most a third of a step and would round to none, so the first step can come
    // at two points.
    if (d >= -1 && d <= 1)
        return;
    const float t = anchorValue.value();
    const float maximum = grid.maximum();
    const float e = grid.snapParameterValueForMode(TKStepMode::fine, t * maximum);
    const StepRatio fine = grid.nextSteppedValue(d > 0, e);
    const float fineStep = static_cast<float>(fine.numerator) / static_cast<float>(fine.denominator);
    const float neighbour = d > 0 ? e + fineStep : e - fineStep;
    // Measures how far a plain drag would travel to the next fine grid value. With a maximum of
    // 100, a fine step of 1, t = 0.5 and dragScale = 200, the neighbour is 51 and the step spans 2
    // points. A drag of 12 then gives 12 / 6 = 2 steps and a result of 0.52.
    const float pixelsPerStep = std::fabs(dragScale * (neighbour / maximum - t));

    const int32_t s = commandDragSteps(d, pixelsPerStep);
    // Returning with both anchors untouched lets slow movement add up until it reaches a whole
    // step.
    if (s == 0)
        return;
    const StepRatio step = grid.nextSteppedValue(s > 0, e);
    const float moved =
        e + static_cast<float>(s) * static_cast<float>(step.numerator) / static_cast<float>(step.denominator);
    if (moved == e)
        return;
    const float r = grid.snapParameterValueForMode(TKStepMode::fine, moved) / maximum;
    setParameterNotifying(r);
    // Value and position anchors must move together, or the same distance would be counted again.
    // Points beyond the whole steps are dropped: 8 points at 6 per step take one step and lose 2.
    anchorValue = r;
    dragAnchor = position;
}

float TKQNumberControl::applyDragDelta(TKStepMode mode, float start, juce::Point<float> delta)
{
    // With a start of 0.5 and dragScale = 124, dragging up 31 points gives 0.75. Clamping comes
    // before snapping, so the grid gets a value within 0..1 however far the mouse goes.
    const float x = definition.dragHorizontal ? start + delta.x / dragScale : start - delta.y / dragScale;
    const float v = grid.snapNormalisedValue(mode, clampedUnit(x));
    setParameterNotifying(v);
    return v;
}

void TKQNumberControl::onAnimationFrame()
{
    painter->animations[valueAnimation].setDuration(valueAnimationMs);
    if (takeValueTextDirty())
        rebuildValueText();
}
