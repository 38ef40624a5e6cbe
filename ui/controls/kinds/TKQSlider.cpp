/*
 * Keeps a thumb rectangle in its own drawing space and maps it into the component through
 * placementTransform, which hit testing, the focus ring and the painter share. Presses and drags
 * change the parameter relative to a pair of anchors, anchorValue and dragAnchor. They do not move
 * the thumb themselves: onAnimationFrame derives a target from the normalised value, eases towards
 * it, publishes the result to the painter and emits thumbMoved. For the compact text code, grab
 * and release also switch the thumb between its plain size and one that fits the value text.
 */
#include "ui/controls/kinds/TKQSlider.h"

#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQControlColours.h"
#include "ui/controls/input/keys.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float handleLabelGap = 11.0f;
constexpr float defaultThumbThickness = 20.0f;
// About -44 degrees; with y pointing down, the right end of the thumb is raised.
constexpr float tiltRadians = -0.767944872f;
constexpr float tapPulseDurationMs = 90.0f;
constexpr float draggingThumbMs = 50.0f;
constexpr float restingThumbMs = 100.0f;

// Works from the passed definition because it runs before the base, and with it the control's own
// copy, exists. Note entry needs both the hertz unit and kilohertz scaling; hertz alone falls
// through to plain numbers.
TKQControl::ControlOptions optionsFor(const TKParamSpec& definition)
{
    TKQControl::ControlOptions options;
    if (definition.unitCode == TKUnitCode::hertz && definition.unitScaling == TKUnitScaling::kilohertz)
        options.entryMode = TKQEntryMode::numbersOrNotes;
    else if (definition.unitCode == TKUnitCode::ratio)
        options.entryMode = TKQEntryMode::ratios;
    else
        options.entryMode = TKQEntryMode::numbers;
    options.gestureOnMouseDown = true;
    const bool tapping = definition.referenceValue != 0.0f;
    options.ignoreKeyAutoRepeat = tapping;
    options.tapTempoKey = tapping;
    options.tapOnClick = tapping && definition.controlKind != TKControlKind::slider;
    return options;
}

// Rounds half away from zero.
float roundAway(float x) { return x < 0.0f ? -std::floor(-x + 0.5f) : std::floor(x + 0.5f); }
} // namespace

TKQSlider::TKQSlider(juce::TKQAudioParameter* parameterToUse, uint32_t index, Style style, float thumbLength)
    : TKQSlider(parameterToUse, index, style, thumbLength, paramDefinitions.at(index))
{
}

TKQSlider::TKQSlider(juce::TKQAudioParameter* parameterToUse, uint32_t index, Style style, float thumbLength,
                     const TKParamSpec& definitionToUse)
    : TKQControl(parameterToUse, index, optionsFor(definitionToUse), definitionToUse)
{
    // Points at the control's own copy rather than at the constructor argument, which may not
    // outlive this call.
    geometry.definition = &definition;
    geometry.style = style;
    geometry.thumbLength = thumbLength;
    // The compact code gets a square resting thumb, as thick as it is long.
    geometry.thumbThickness = definition.textCode == TKTextCode::compact ? thumbLength : defaultThumbThickness;
    const TKRect& area = definition.valueArea;
    geometry.travel = { area.x, area.y, area.width, area.height };
    geometry.labelGap = style == standalone ? 0.0f : handleLabelGap;
    thumb = { 0.0f, 0.0f, thumbLength, geometry.thumbThickness };

    // The text code is tested after the style and overrides it: a compact handle ends with an
    // outset of 2, not 2.5.
    if (style != standalone)
        focusRingData->outset = 2.5f;
    if (definition.textCode == TKTextCode::valueLine)
        focusRingData->outset = 1.0f;
    else if (definition.textCode == TKTextCode::compact)
        focusRingData->outset = 2.0f;

    painterRef = std::make_shared<ControlPainter>(&geometry, getNormalisedValue());
    painterRef->animations[tapAnimation].setDuration(tapPulseDurationMs);
    // The record's no-animation switch: the thumb jumps.
    if (definition.groupFlag)
        painterRef->animations[valueAnimation].setAnimate(false);
    painterRef->repaintFlag.store(true);
    painterRef->scaffold = scaffold.get(); // its palette colours
    painter = painterRef;
    setPainter(painter);
    // Publishes the starting rectangle at the origin, so the painter has a thumb of the right size
    // before the first frame places it.
    painterRef->setThumb(thumb);

    updateMouseCursor();
    updateParameterActivity();
    valueChanged();
    updateAnimations(true);
}

// Maps the thumb's drawing space to the component. The painter calls it with its published copies
// of the thumb and height, the slider through currentTransform with its own, so a change here
// moves the picture, the hit shape and the focus ring together.
juce::AffineTransform TKQSlider::placementTransform(const Geometry& g, bool shift, float thumbX, float w, float h,
                                                    float componentHeight)
{
    const int32_t displayStyle = g.definition->textCode;
    if (g.style != standalone)
    {
        const float halfTravel = g.travel.w / 2.0f;
        // d runs from 1 with the thumb centre at the left end of the travel, through 0 in the
        // middle, to -1 at the right end. A 20 wide thumb at the left end is thus moved 20 * 1 *
        // 0.5 * 0.33 = 3.3 to the right.
        const float d = shift ? (halfTravel + g.travel.x - (thumbX + w / 2.0f)) / halfTravel : 0.0f;
        const float m = displayStyle == TKTextCode::compact ? 12.0f : 4.0f;
        // The second handle is measured from the top edge, the first from the bottom. With a gap
        // of 11, a height of 20 and m = 4, the distance is 5.5 + 5 + 5 = 15.5 in both cases.
        const float ty = g.style == secondHandle ? g.labelGap / 2.0f + 5.0f + h / m
                                                 : componentHeight - g.labelGap / 2.0f - 5.0f - h / m;
        return juce::AffineTransform::translation(w * d * 0.5f * 0.33f, ty);
    }
    // A vertical thumb starts at minus half its length, so this shift brings its left edge to 0.
    if (displayStyle == TKTextCode::valueLine)
        return juce::AffineTransform::translation(g.thumbLength / 2.0f, 0.0f);
    if (g.definition->dragHorizontal)
    {
        const float a = displayStyle == TKTextCode::compact ? 0.0f : tiltRadians;
        const float cx = thumbX + w / 2.0f;
        const float cy = g.travel.y + g.travel.h / 2.0f;
        const float c = std::cos(a), s = std::sin(a);
        // Rotates about the thumb's centre (cx, 0) and drops that point onto the middle line of
        // the travel: (cx, 0) maps to (cx, cy) whatever the angle.
        return juce::AffineTransform(c, -s, cx - cx * c, s, c, cy - cx * s);
    }
    // Only x is shifted, because a vertical thumb's y already includes the travel's offset.
    return juce::AffineTransform::translation(g.travel.x + g.travel.w / 2.0f, 0.0f);
}

SkMatrix TKQSlider::toSkMatrix(const juce::AffineTransform& t)
{
    // Both matrix types list the values row by row, so they pass across without reordering.
    return SkMatrix::MakeAll(t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12);
}

juce::AffineTransform TKQSlider::currentTransform(bool shift) const
{
    return placementTransform(geometry, shift, thumb.x, thumb.w, thumb.h, static_cast<float>(getHeight()));
}

juce::Point<float> TKQSlider::getThumbScreenCentre() const
{
    const juce::AffineTransform t = currentTransform(false);
    juce::Point<float> corners[] = { { thumb.x, thumb.y },
                                     { thumb.x + thumb.w, thumb.y },
                                     { thumb.x, thumb.y + thumb.h },
                                     { thumb.x + thumb.w, thumb.y + thumb.h } };
    // The first corner seeds the extremes; otherwise these zeros would pull the box towards the
    // origin. The centre of the box is also the centre of a tilted thumb, by symmetry.
    float left = 0, right = 0, top = 0, bottom = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        const juce::Point<float> p = corners[i].transformedBy(t);
        left = i == 0 ? p.x : std::min(left, p.x);
        right = i == 0 ? p.x : std::max(right, p.x);
        top = i == 0 ? p.y : std::min(top, p.y);
        bottom = i == 0 ? p.y : std::max(bottom, p.y);
    }
    return getScreenPosition().toFloat() + juce::Point<float>((left + right) / 2.0f, (top + bottom) / 2.0f);
}

// Hit testing.

bool TKQSlider::hitTest(int x, int y)
{
    // Exclusions are tested first and their edges count as excluded. An entry with no width or
    // height is ignored, so it cannot block the point it sits on.
    for (const TKRect& area : definition.hitExclusions)
        if (area.width > 0.0f && area.height > 0.0f && x >= area.x && y >= area.y && x <= area.x + area.width
            && y <= area.y + area.height)
            return false;
    if (!juce::Component::hitTest(x, y))
        return false;
    if (geometry.style == standalone)
        return true;
    // Each handle takes its own side of the travel's middle line, and the label gap between them
    // belongs to neither. With y0 = 30 and a gap of 11, the first handle accepts y below 24.5. The
    // second accepts y from 35.5 less its own getY(), so from 5.5 when it sits at 30.
    const float y0 = geometry.travel.y + geometry.travel.h / 2.0f;
    const float half = geometry.labelGap / 2.0f;
    if (x < 0 || x >= getWidth())
        return false;
    if (geometry.style == firstHandle)
        return y >= 0 && static_cast<float>(y) < y0 - half;
    return static_cast<float>(y) >= y0 + half - static_cast<float>(getY()) && y < getHeight();
}

bool TKQSlider::isInsideThumb(juce::Point<float> point) const
{
    juce::Path shape;
    shape.addRoundedRectangle(thumb.x, thumb.y, thumb.w, thumb.h, definition.cornerRadius, definition.cornerRadius);
    // Uses the leaning transform, as the painter does, so the pointer is tested against the thumb
    // where it is drawn.
    shape.applyTransform(currentTransform(true));
    return shape.contains(point, 1.0f);
}

bool TKQSlider::isPointInControlArea(juce::Point<float> point) { return isInsideThumb(point); }

// Mouse.

TKStepMode TKQSlider::dragStepMode(juce::ModifierKeys modifiers) const
{
    return stepModeFor(modifiers, coarseGranularity.load());
}

void TKQSlider::mouseDown(const juce::MouseEvent& event)
{
    if (pressTakenBeforeDrag(event))
        return;

    const int32_t keys = TKQKeys::keyFlags(event.mods);
    if (definition.textCode == TKTextCode::compact && (keys & (TKQKeys::shift | TKQKeys::command)) != 0)
        grab();

    const juce::MouseEvent local = event.getEventRelativeTo(this);
    const juce::Point<int32_t> mouse = local.getPosition();
    // A press on the thumb only sets the anchor, so the value does not jump. A press forwarded
    // from another component to a range handle is treated the same way, wherever it lands.
    if (isInsideThumb(local.position) || (event.eventComponent != this && geometry.style != standalone))
    {
        dragAnchor = mouse;
        return;
    }

    if (!TKQKeys::isCommandAlone(event.mods))
    {
        const float c = definition.dragHorizontal ? local.position.x : local.position.y;
        for (const TKParamSpec::ClickZone& zone : definition.clickZones)
        {
            // Both limits are exclusive. The zone's value is in parameter units, so it is snapped
            // to the grid and divided by the maximum to become normalised; with a maximum of 100,
            // a snapped 50 is set as 0.5.
            if (zone.from < c && c < zone.to)
            {
                const float value = grid.snapParameterValueForMode(TKStepMode::fine, zone.value) / grid.maximum();
                setParameterNotifying(value);
                anchorValue = value;
                dragAnchor = mouse;
                return;
            }
        }
    }

    // Elsewhere the press acts as a drag from the thumb's centre to the pointer. A horizontal
    // thumb at x = 40 with width 20 has its centre at 50, so a press at 80 gives a horizontal
    // delta of 30. anchorValue must hold a value by then, and the result becomes the anchor for
    // the drag that follows.
    const juce::Point<int32_t> centre =
        definition.dragHorizontal ? juce::Point<int32_t>(static_cast<int32_t>(thumb.x + thumb.w / 2.0f), 0)
                                  : juce::Point<int32_t>(0, static_cast<int32_t>(thumb.y + thumb.h / 2.0f));
    dragAnchor = centre;
    if (mouse != centre)
    {
        anchorValue = applyDragDelta(dragStepMode(event.mods), anchorValue.value(), (mouse - centre).toFloat());
        dragAnchor = mouse;
    }
}

void TKQSlider::mouseDrag(const juce::MouseEvent& event)
{
    const juce::Point<float> centre(thumb.x + thumb.w / 2.0f, thumb.y + thumb.h / 2.0f);
    if (reanchorDrag(event.mods, event.mouseWasDraggedSinceMouseDown(), centre))
        return;
    const int32_t keys = TKQKeys::keyFlags(event.mods);
    if (definition.textCode == TKTextCode::compact && !grabbed && (keys & (TKQKeys::shift | TKQKeys::command)) != 0)
        grab();

    const TKStepMode mode = dragStepMode(event.mods);
    if (mode != TKStepMode::fine)
    {
        const juce::Point<int32_t> mouse = event.getEventRelativeTo(this).getPosition();
        // The distance is taken from the anchor, not from the previous event, and this branch
        // leaves the anchors alone, so rounding does not build up from one event to the next.
        applyDragDelta(mode, anchorValue.value(), (mouse - dragAnchor.value()).toFloat());
        return;
    }
    commandDrag(event);
}

// Whole steps of the grid, one per step's pixel size (twice its share of the travel) moved.
void TKQSlider::commandDrag(const juce::MouseEvent& event)
{
    const juce::Point<int32_t> mouse = event.getEventRelativeTo(this).getPosition();
    const bool horizontal = definition.dragHorizontal;
    const int32_t delta = horizontal ? mouse.x - dragAnchor.value().x : mouse.y - dragAnchor.value().y;
    if (delta == 0)
        return;

    const float maximum = grid.maximum();
    const float start = anchorValue.value();
    const float p0 = grid.snapParameterValueForMode(TKStepMode::fine, start * maximum);
    // Screen y grows downwards, so on a vertical slider a negative delta raises the value.
    const bool up = horizontal ? delta > 0 : delta < 0;
    const StepRatio toward = grid.nextSteppedValue(up, p0);
    const float stepValue = static_cast<float>(toward.numerator) / static_cast<float>(toward.denominator);
    const float neighbour = up ? p0 + stepValue : p0 - stepValue;
    const float travelLength = horizontal ? geometry.travel.w : geometry.travel.h;
    // With a maximum of 100, a start of 0.5, a step of 1 and a travel of 200, one step costs 0.01
    // * 200 * 2 = 4 pixels. The floor of 1 keeps very fine grids usable and rules out a division
    // by zero.
    const float pixelsPerStep = std::max(std::fabs(neighbour / maximum - start) * travelLength * 2.0f, 1.0f);

    // Continuing that example, 11 pixels to the right give 2.75, rounded to 3 steps, and the value
    // goes from 50 to 53.
    float n = roundAway(static_cast<float>(delta) / pixelsPerStep);
    if (!horizontal)
        n = -n;
    // Returns without touching the anchors, so slow movements add up until they make a step.
    if (n == 0.0f)
        return;
    const StepRatio step = grid.nextSteppedValue(n > 0.0f, p0);
    const float moved = p0 + n * static_cast<float>(step.numerator) / static_cast<float>(step.denominator);
    const float snapped = grid.snapParameterValueForMode(TKStepMode::fine, moved);
    // Snapping can bring the result back to the start, for instance at the end of the range; the
    // parameter is then not notified again.
    if (snapped == p0)
        return;
    const float value = snapped / maximum;
    setParameterNotifying(value);
    // Both anchors move together. Moving only one would count the same distance twice or lose it.
    anchorValue = value;
    dragAnchor = mouse;
}

void TKQSlider::mouseUp(const juce::MouseEvent& event)
{
    // Outside this case a grabbed thumb stays enlarged after the button is released, until
    // focusLost lets it go.
    if (definition.textCode == TKTextCode::compact && keyEntryOnDoubleClick && !hasKeyboardFocus(false))
        release();
    TKQControl::mouseUp(event);
}

void TKQSlider::focusLost(FocusChangeType cause)
{
    if (definition.textCode == TKTextCode::compact)
        release();
    TKQControl::focusLost(cause);
}

void TKQSlider::handleArrowKey(const KeyRecord& record)
{
    if (definition.textCode == TKTextCode::compact && hasKeyboardFocus(false) && !grabbed)
        grab();
    TKQControl::handleArrowKey(record);
}

// Restarts the value animation as well as setting the flags, because onAnimationFrame works out a
// new thumb size only while that animation runs or the compact text changes. The early return
// keeps repeated calls from restarting it.
void TKQSlider::grab()
{
    if (grabbed)
        return;
    grabbed = true;
    painterRef->valueTextShown.store(true);
    painter->animations[valueAnimation].start();
}

void TKQSlider::release()
{
    if (!grabbed)
        return;
    grabbed = false;
    painterRef->valueTextShown.store(false);
    painter->animations[valueAnimation].start();
}

void TKQSlider::resized()
{
    // The painter reads this copy on the render thread; the first handle is placed from the bottom
    // edge and needs the current height.
    painterRef->componentHeight.store(static_cast<float>(getHeight()));
    updateAnimations(true);
}

// Per frame.

void TKQSlider::onAnimationFrame()
{
    const bool badge = definition.textCode == TKTextCode::compact;
    bool textChanged = false;
    if (takeValueTextDirty() || getTypedText().isNotEmpty())
    {
        valueTextRect = {};
        const juce::Rectangle<float> r = rebuildValueText();
        valueTextRect = { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
        if (badge)
        {
            const float plain = grid.snapParameterValueForMode(TKStepMode::fine, getNormalisedValue() * grid.maximum());
            const juce::String tip = juce::String(juce::CharPointer_UTF8(definition.name)) + ": "
                                     + parameter->getTextWithUnit(painter->pending().language, plain);
            setStoredTip(tip);
        }
        textChanged = true;
    }

    TKQAnimatedValue& animation = painter->animations[valueAnimation];
    // The compact thumb is also recomputed on a text change alone, since its grabbed length
    // depends on the text's width.
    if (animation.isRunning() || (badge && textChanged))
    {
        float l = geometry.thumbLength, h = geometry.thumbThickness;
        if (badge && grabbed)
        {
            // A text of 30 by 12 with a corner radius of 8 gives h = max(18, 19) = 19 and l = 10 +
            // 30 = 40.
            h = std::max(valueTextRect.h + 6.0f, 19.0f);
            l = std::max(definition.cornerRadius + 2.0f, 6.0f) + valueTextRect.w;
        }
        const float v = getNormalisedValue();
        const Rect& travel = geometry.travel;
        float x = 0, y = 0;
        if (definition.dragHorizontal)
        {
            x = (definition.dragInverted ? 1.0f - v : v) * travel.w + travel.x - l / 2.0f;
            y = -h / 2.0f;
            if (badge)
            {
                // Pulls an enlarged thumb inwards when the space beside the travel is too small
                // for half its length plus the ring. With q = 10, l = 40 and an outset of 2, r is
                // 22: the shift is +12 at v = 0, none at 0.5 and -12 at 1.
                const float q = std::min(travel.x, definition.bounds.width - (travel.x + travel.w));
                const float r = focusRingData->outset + l / 2.0f;
                if (q < r)
                    x += (v - 0.5f) * -2.0f * (r - q);
            }
        }
        else
        {
            x = -l / 2.0f;
            // The value is flipped so that 1 lies at the top of the travel.
            y = (1.0f - v) * travel.h + travel.y - h / 2.0f;
        }

        animation.setDuration(modifiersChanged ? draggingThumbMs : restingThumbMs);
        const float w = animation.smooth(thumb.w, l);
        const float newH = animation.smooth(thumb.h, h);
        // Centres are eased instead of edges, so a thumb that changes size grows evenly about its
        // position. Only the drag axis is eased; the other coordinate is taken as computed.
        float cx = x + l / 2.0f, cy = y + h / 2.0f;
        if (definition.dragHorizontal)
            cx = animation.smooth(thumb.x + thumb.w / 2.0f, cx);
        else
            cy = animation.smooth(thumb.y + thumb.h / 2.0f, cy);
        thumb = { cx - w / 2.0f, cy - newH / 2.0f, w, newH };
        painterRef->setThumb(thumb);
        thumbMoved.emit();
    }

    juce::TKQFocusRing::Data& ring = *focusRingData;
    // Refreshed on each frame, even with the thumb at rest, so the ring follows a change of theme
    // or component height.
    ring.transform = currentTransform(true);
    const int32_t theme = painter->pending().theme;
    if (definition.textCode == TKTextCode::valueLine)
    {
        ring.shape = 3;
        const uint32_t colour = controlTextColour(definition, theme, painter->pending().obscured);
        ring.red = static_cast<float>((colour >> 16) & 0xff) / 255.0f;
        ring.green = static_cast<float>((colour >> 8) & 0xff) / 255.0f;
        ring.blue = static_cast<float>(colour & 0xff) / 255.0f;
        ring.alpha = static_cast<float>(colour >> 24) / 255.0f;
    }
    else
    {
        const uint32_t colour = themeColour(definition, theme);
        ring.red = static_cast<float>((colour >> 16) & 0xff) / 255.0f;
        ring.green = static_cast<float>((colour >> 8) & 0xff) / 255.0f;
        ring.blue = static_cast<float>(colour & 0xff) / 255.0f;
        // The theme colour's own alpha is dropped here, unlike in the value-line case, which keeps
        // it.
        ring.alpha = 1.0f;
    }
    ring.x = thumb.x;
    ring.y = ring.shape != 0 && ring.shape != 2 ? thumb.y - 1.0f : thumb.y;
    ring.width = thumb.w;
    ring.height = thumb.h;
    ring.cornerRadius = definition.cornerRadius;
    ring.visible = true;
}
