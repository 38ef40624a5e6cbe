/*
 * Joins a parameter control to a sketch that owns its look and its mouse handling. Mouse events
 * are converted to the sketch host's coordinates and handed over, after this control has done its
 * own focus and tooltip work. The sketch answers through the painter's atomics: the hit rectangle
 * decides what hitTest accepts, and the draw rectangle decides where paintControl puts the text.
 * onAnimationFrame rebuilds that text when it is dirty or while something is being typed.
 */
#include "ui/controls/kinds/TKQSketchControl.h"

#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"
#include "ui/sk/SkRRect.h"

#include <algorithm>

namespace
{
constexpr float focusRingGap = 2.0f;
constexpr float secondLineOffset = 11.5f;
constexpr float tapPulseDurationMs = 90.0f;

// Runs as an argument to the base constructor, so an index outside the table throws from at()
// before the base is built.
TKQControl::ControlOptions optionsFor(uint32_t index)
{
    const TKParamSpec& definition = paramDefinitions.at(index);
    TKQControl::ControlOptions options;
    if (definition.unitCode == TKUnitCode::none)
    {
        options.entryMode = TKQEntryMode::choiceNumbers;
        options.wrap = true;
    }
    else
        options.entryMode = definition.unitCode == TKUnitCode::hertz ? TKQEntryMode::numbersOrNotes : TKQEntryMode::numbers;
    options.gestureOnMouseDown = true;
    // A non-zero reference value turns on the tap options. Slider kinds get the tap key but not
    // the tap on click.
    if (definition.referenceValue != 0.0f)
    {
        options.ignoreKeyAutoRepeat = true;
        options.tapTempoKey = true;
        options.tapOnClick = definition.controlKind != TKControlKind::slider;
    }
    return options;
}
} // namespace

TKQSketchControl::ControlPainter::ControlPainter(const TKParamSpec* definitionToUse, float initialValue)
    : TKQControl::Painter(TKQControl::animationCount, definitionToUse, initialValue)
{
}

void TKQSketchControl::ControlPainter::paintControl(SkCanvas* canvas, const Data& data)
{
    // Runs before the draw rectangle is loaded and before hidden is read again, so the callback
    // may move or hide the control within the same frame. It also comes before the rotation and
    // clip below, which therefore do not affect it.
    if (!hidden.load() && drawCallback)
        drawCallback(canvas, *this);
    const Rect r = drawRect.load();
    // The negated comparisons also reject a NaN size, which a test for <= 0 would let through.
    if (hidden.load() || !(r.width > 0.0f) || !(r.height > 0.0f))
        return;

    const int saveCount = canvas->save();
    const float angle = rotation.load();
    // Skia rotates in degrees, so a stored 1.5708 becomes 90. The clip is set after the turn and
    // so turns with the text.
    if (angle != 0.0f)
        canvas->rotate(angle * 180.0f / 3.14159265f, r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    const float radius = hitCornerRadius.load();
    canvas->clipRRect(SkRRect::MakeRectXY(SkRect::MakeXYWH(r.x, r.y, r.width, r.height), radius, radius), true);
    if (data.text)
    {
        // A 100 by 30 rectangle at the origin gives a box at (4, -3) of 92 by 28. The clamps keep
        // a tiny rectangle from producing a negative size.
        const SkRect box = SkRect::MakeXYWH(r.x + 4.0f, r.y - 3.0f, std::max(r.width - 8.0f, 0.0f),
                                            std::max(r.height - 2.0f, 0.0f));
        drawTextRuns(data.text->first, canvas, box, 1.0f);
        drawTextRuns(data.text->second, canvas, box.makeOffset(0.0f, secondLineOffset), 1.0f);
    }
    canvas->restoreToCount(saveCount);
}

TKQSketchControl::TKQSketchControl(juce::TKQAudioParameter* parameterToUse, uint32_t index, juce::Component* sketch)
    : TKQControl(parameterToUse, index, optionsFor(index)), sketchComponent(sketch)
{
    // The hitTest override does not consult these flags; the painter's hidden flag and hit
    // rectangle decide which clicks arrive.
    setInterceptsMouseClicks(false, false);
    setMouseClickGrabsKeyboardFocus(true);
    focusRingData->dashOff = focusRingGap;

    // painterRef keeps the derived type that hitTest and getControlPainter need, while painter
    // holds the same object as its base type.
    painterRef = std::make_shared<ControlPainter>(&paramDefinitions.at(index), getNormalisedValue());
    painterRef->animations[tapAnimation].setDuration(tapPulseDurationMs);
    painter = painterRef;
    setPainter(painter);

    updateMouseCursor();
    updateParameterActivity();
    valueChanged();
    updateAnimations(true);
}

bool TKQSketchControl::takesFocusOnClick(bool onDoubleClick, int numberOfClicks)
{
    // In double-click mode the count must be exactly 2, so the third press of a triple click does
    // not qualify.
    return !onDoubleClick || numberOfClicks == 2;
}

void TKQSketchControl::mouseMove(const juce::MouseEvent& event)
{
    // The host pointer is used unchecked here and in the other mouse handlers, so it must be
    // non-null and alive while this control can receive events.
    sketchComponent->mouseMove(event.getEventRelativeTo(sketchComponent));
}

void TKQSketchControl::mouseEnter(const juce::MouseEvent& event)
{
    pointerEntered();
    if (tooltipsEnabled.load() && !isTipShown())
        showTip();
    sketchComponent->mouseEnter(event.getEventRelativeTo(sketchComponent));
}

void TKQSketchControl::mouseExit(const juce::MouseEvent& event)
{
    pointerLeft();
    sketchComponent->mouseExit(event.getEventRelativeTo(sketchComponent));
}

void TKQSketchControl::mouseDown(const juce::MouseEvent& event)
{
    pointerLeft();
    if (getWantsKeyboardFocus() && isEnabled() && takesFocusOnClick(keyEntryOnDoubleClick, event.getNumberOfClicks()))
        grabKeyboardFocus();
    // A press that leaves this control without focus moves the focus to the editor, or takes it
    // from its current holder if the editor cannot accept it. Without an enclosing editor the
    // focus stays where it is.
    if (!hasKeyboardFocus(false))
    {
        if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        {
            if (editor->getWantsKeyboardFocus() && editor->isEnabled())
                editor->grabKeyboardFocus();
            else if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
                focused->giveAwayKeyboardFocus();
        }
    }
    // Forwarded last, so the sketch sees the press with the focus already settled, whether or not
    // this control took it.
    sketchComponent->mouseDown(event.getEventRelativeTo(sketchComponent));
}

void TKQSketchControl::mouseDrag(const juce::MouseEvent& event)
{
    sketchComponent->mouseDrag(event.getEventRelativeTo(sketchComponent));
}

void TKQSketchControl::mouseUp(const juce::MouseEvent& event)
{
    sketchComponent->mouseUp(event.getEventRelativeTo(sketchComponent));
}

bool TKQSketchControl::hitTest(int x, int y)
{
    if (painterRef->hidden.load())
        return false;
    const ControlPainter::Rect r = painterRef->getHitRect();
    const float radius = painterRef->hitCornerRadius.load();
    juce::Path shape;
    shape.addRoundedRectangle(r.x, r.y, r.width, r.height, radius, radius);
    // The 1.0 is the tolerance for flattening the corner curves, not a margin around the shape.
    return shape.contains(static_cast<float>(x), static_cast<float>(y), 1.0f);
}

void TKQSketchControl::focusGained(FocusChangeType cause)
{
    // false raises the component without asking for keyboard focus, which it has just gained.
    toFront(false);
    TKQControl::focusGained(cause);
}

void TKQSketchControl::onAnimationFrame()
{
    // The dirty check stands first so that it runs on each frame; behind the typed-text test,
    // short-circuiting would skip it during typing.
    if (takeValueTextDirty() || !getTypedText().isEmpty())
        rebuildValueText();
    setStoredTip(juce::String(juce::CharPointer_UTF8(definition.name)));
}
