/*
 * Sets up a parameter control and keeps the state it shows in step with the parameter and the
 * editor. The setters change the painter's pending record, publish it, and then start an animation
 * or raise a repaint flag. updateAnimations later turns those flags into frames: it smooths the
 * dim level, commits a typed choice whose wait is over, marks the scaffold for painting and ticks
 * the animations. A write to the pending record needs a publishPainterData call after it.
 */
#include "ui/controls/parameter/TKQControl.h"

#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQControlColours.h"
#include "ui/controls/parameter/TKQControlPainter.h"
#include "product/TKQLanguage.h"

#include <algorithm>

namespace
{
constexpr float tapPulseDurationMs = 90.0f;

// Judged by unit alone: milliseconds, seconds and hertz count, but hertz scaled as kilohertz does
// not.
bool isTempoSynced(const TKParamSpec& definition)
{
    const int32_t unit = definition.unitCode;
    return (unit == TKUnitCode::hertz && definition.unitScaling != TKUnitScaling::kilohertz) || unit == TKUnitCode::milliseconds
           || unit == TKUnitCode::seconds;
}
} // namespace

TKQControl::TKQControl(juce::TKQAudioParameter* parameterToUse, uint32_t index, ControlOptions optionsToUse)
    : TKQControl(parameterToUse, index, optionsToUse, paramDefinitions.at(index))
{
}

// Members initialise in the order the header declares them, so definition must stay declared ahead
// of sketchKind, tempoSynced and typedEntry, which read the copy. The parameter is dereferenced
// here and must not be null.
TKQControl::TKQControl(juce::TKQAudioParameter* parameterToUse, uint32_t index, ControlOptions optionsToUse,
                       const TKParamSpec& definitionToUse)
    : parameter(parameterToUse),
      parameterIndex(index),
      options(optionsToUse),
      definition(definitionToUse),
      sketchKind(definition.controlKind == TKControlKind::sketch),
      tempoSynced(isTempoSynced(definition)),
      normalisedValue(parameterToUse->getValue()),
      grid(TKQStepGrid::forParameter(index, optionsToUse.wrap)),
      typedEntry(TKQTypedEntry::settingsFor(definition, optionsToUse.entryMode, isTempoSynced(definition),
                                            optionsToUse.tapTempoKey))
{
    focusRingData = std::make_shared<juce::TKQFocusRing::Data>();
    focusRingData->index = static_cast<int32_t>(index);

    // The callback captures this, which is sound because typedEntry is a member and dies with the
    // control.
    typedEntry.onTextChanged = [this](const juce::String& text) { typedTextChanged(text); };
    linkedParameters = linkedParametersFor(definition, paramDefinitions);
    if (options.tapTempoKey)
        tapTempo = std::make_unique<TKQTapTempo>(definition);

    addKeyListener(this);
    setIgnoreAutoRepeat(options.ignoreKeyAutoRepeat);
    setStoredTip(juce::String(juce::CharPointer_UTF8(definition.name)));

    painter = std::make_shared<Painter>(animationCount, &definition, normalisedValue.load());
    setPainter(painter);
    painter->animations[tapAnimation].setDuration(tapPulseDurationMs);

    for (auto& flag : disabledBy)
        flag.store(false);
    setWantsKeyboardFocus(true);
    painter->repaintFlag.store(true);
    valueTextDirty.store(true);
}

TKQControl::~TKQControl() { removeKeyListener(this); }

void TKQControl::publishPainterData() { painter->publish(); }

void TKQControl::raiseRepaintFlags()
{
    painter->repaintFlag.store(true);
    valueTextDirty.store(true);
    needsRepaint.store(true);
}

bool TKQControl::isLockable() const { return definition.index != 0 && definition.valueMode != TKValueMode::momentary; }

// The new value is stored and published before valueChanged runs, so an override that reads the
// control sees the new value. An equal value returns early and starts no animation.
bool TKQControl::setNormalisedValue(float value)
{
    if (value == normalisedValue.load())
        return false;
    normalisedValue.store(value);
    painter->pending().value = value;
    publishPainterData();
    painter->animations[valueAnimation].start();
    valueChanged();
    painter->repaintFlag.store(true);
    valueTextDirty.store(true);
    return true;
}

void TKQControl::updateParameterActivity()
{
    // A parameter whose value a layout override holds (not editable) is inactive whatever its own flag.
    const bool active = parameter->editable.load() && parameter->enabled.load();
    parameterActive.store(active);
    setEnabled(active);
    // exchange returns the old flag, so this is true just when the flag flips: old false with
    // active now false stores true, and false != true. Only then is the dim rule run again from
    // here.
    const bool ownFlagChanged = disabledBy[parameterIndex].exchange(!active) != !active;
    if (ownFlagChanged)
        updateDimmedState();

    const bool lockable = isLockable();
    if (painter->pending().lockable != lockable)
    {
        painter->pending().lockable = lockable;
        publishPainterData();
    }
    needsRepaint.store(true);
}

void TKQControl::updateDimmedState()
{
    // The rule takes plain bools, so the atomic flags are copied into an array first.
    std::array<bool, QVNParameter::count> flags {};
    for (size_t i = 0; i < flags.size(); ++i)
        flags[i] = disabledBy[i].load();
    const bool now = ::isDimmed(definition, flags, linkedParameters);
    // The animation starts when the result flips; updateAnimations then moves dimLevel towards the
    // new target.
    if (dimmed.exchange(now) != now)
        painter->animations[dimAnimation].start();
}

void TKQControl::setLocked(bool locked)
{
    if (!isLockable() || painter->pending().locked == locked)
        return;
    painter->pending().locked = locked;
    publishPainterData();
    needsRepaint.store(true);
}

bool TKQControl::isLocked() const { return painter->pending().locked; }

// Changes the entry without evaluating the dim rule; the new entry takes effect at the next
// updateDimmedState.
bool TKQControl::setLinkedParameterEntry(uint32_t k, bool value)
{
    const auto entry = linkedParameters.find(k);
    if (entry == linkedParameters.end() || entry->second == value)
        return false;
    entry->second = value;
    return true;
}

void TKQControl::setObscured(bool obscured)
{
    if (painter->pending().obscured == obscured)
        return;
    painter->pending().obscured = obscured;
    publishPainterData();
    painter->animations[obscureAnimation].start();
}

bool TKQControl::isObscured() const { return painter->pending().obscured; }

void TKQControl::setLanguageAndTheme(uint64_t languageAndTheme, int32_t hoverMarkers)
{
    // For example, 0x0000000100000002 unpacks to language 2 and theme 1.
    const auto language = static_cast<int32_t>(languageAndTheme & 0xffffffffu);
    const auto theme = static_cast<int32_t>(languageAndTheme >> 32);
    const auto offset = definition.languageOffsets.find(TKQLanguage::code(language));
    if (offset != definition.languageOffsets.end())
        setTransform(juce::AffineTransform::translation(offset->second.dx, offset->second.dy));

    Painter::Data& data = painter->pending();
    data.language = language;
    data.theme = theme;
    data.hoverMarkers = hoverMarkers != 0;
    // mouseExit clears hovered only while the markers are on, so switching them off has to clear
    // it here or it would stay set.
    if (!data.hoverMarkers)
        data.hovered = false;
    publishPainterData();
    raiseRepaintFlags();
}

void TKQControl::setKeyEntryOnDoubleClick(bool onDoubleClick)
{
    keyEntryOnDoubleClick = onDoubleClick;
    setMouseClickGrabsKeyboardFocus(!onDoubleClick);
    updateMouseCursor();
}

// Returns true when a frame was prepared. Work is done while an animation runs, while text is
// being typed, or when a repaint was requested or forced.
bool TKQControl::updateAnimations(bool force)
{
    // Returning before the exchange below leaves needsRepaint set, so a request made while the
    // control is not shown survives until it is.
    if (!juce::isShownOnDesktop(*this) && !force)
        return false;
    // The exchange stands first so that it runs even when force is already true; the other way
    // round, short-circuiting would leave the flag set and cause another forced frame.
    force = needsRepaint.exchange(false) || force;

    TKQAnimatedValue& dim = painter->animations[dimAnimation];
    if (force || dim.isRunning())
    {
        Painter::Data& data = painter->pending();
        data.dimLevel = dim.smooth(data.dimLevel, dimmed.load() ? 1.0f : 0.0f);
        publishPainterData();
        const uint32_t accent = themeColour(definition, data.theme);
        // Each ARGB byte is scaled to 0..1 for the focus ring: 0x80 becomes 128 / 255, about 0.5.
        focusRingData->red = static_cast<float>((accent >> 16) & 0xff) / 255.0f;
        focusRingData->green = static_cast<float>((accent >> 8) & 0xff) / 255.0f;
        focusRingData->blue = static_cast<float>(accent & 0xff) / 255.0f;
        focusRingData->alpha = 1.0f;
    }
    if (painter->animations[obscureAnimation].isRunning())
    {
        painter->repaintFlag.store(true);
        valueTextDirty.store(true);
    }

    bool typing = false;
    if (options.entryMode == TKQEntryMode::choiceNumbers)
    {
        // The clock is read only while a typed choice waits for its commit.
        if (typedEntry.isChoiceCommitPending() && typedEntry.choiceCommitDue(nowMs()))
        {
            // Commit first, then clear the wait, so that the same choice is not committed again on
            // the next frame.
            commitTypedValue();
            typedEntry.clearChoiceCommit();
        }
    }
    else if (options.entryMode != TKQEntryMode::none)
        typing = typedEntry.isTyping();

    const bool animating = std::any_of(painter->animations.begin(), painter->animations.end(),
                                       [](const TKQAnimatedValue& a) { return a.isRunning(); });
    if (!animating && !force && !typing)
        return false;

    onAnimationFrame();
    scaffold->markPaintDirty();
    // Ticking comes last, so the hook above sees the animations before they advance.
    for (TKQAnimatedValue& animation : painter->animations)
        animation.tick();
    return true;
}

void TKQControl::setVisible(bool shouldBeVisible)
{
    // The request is kept apart from the result, so isVisibilityRequested reports what was asked
    // even when a hidden parameter holds the control invisible.
    requestedVisibility = shouldBeVisible;
    juce::Component::setVisible(shouldBeVisible && !parameter->hidden);
}

bool TKQControl::hitTest(int x, int y)
{
    // Areas with no width or height are skipped; otherwise an all-zero rectangle would block the
    // point (0, 0). The far edges are included: x 10 with width 20 excludes 10 through 30.
    for (const TKRect& area : definition.hitExclusions)
        if (area.width > 0.0f && area.height > 0.0f && x >= area.x && y >= area.y && x <= area.x + area.width
            && y <= area.y + area.height)
            return false;
    return juce::Component::hitTest(x, y);
}

void TKQControl::focusGained(FocusChangeType cause)
{
    if (cause == focusChangedByMouseClick)
        focusTimeMs = nowMs();
    focusMoved();
    needsRepaint.store(true);
}

void TKQControl::focusLost(FocusChangeType)
{
    if (tapTempo)
        tapTempo->reset();
    // Typed text is dropped here, not committed, so a path that wants to keep it must commit
    // before moving the focus, as the Tab key does.
    cancelTypedValue();
    releaseAllKeys();
    // An arrow key still held, or a momentary parameter's typed value, can leave a keyboard
    // gesture open. The count check avoids ending one that was never begun.
    if (parameter->getGestureCount(juce::TKQAudioParameter::keyboardGesture) > 0)
        parameter->endGesture(juce::TKQAudioParameter::keyboardGesture);
    needsRepaint.store(true);
}
