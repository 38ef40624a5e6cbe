/*
 * Receives the component's mouse, key, focus and file-drop events and turns the sketch's answers
 * into host parameter changes. The mouse overrides go through handleMouseEvent(), which dispatches
 * to the sketch under sketchMutex, updates the cursor and the keyboard focus, and has applyEdits()
 * send the collected edits; events nobody used go on to the parent. Dropped files take a shorter
 * path with a gesture around each edit. While MIDI learn is active, edits are discarded instead of
 * sent.
 */
#include "plugin/TKQAudioParameter.h"
#include "product/ParameterSnapping.h"
#include "product/ProductDSPDefinition.h"
#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/kinds/TKQSketchControl.h"
#include "ui/controls/input/TKQStepGrid.h"
#include "ui/sketch/TKQSketchPublic.h"

namespace
{
// Converts the event to the parent's coordinates and calls the handler virtually, so the parent's
// own override runs. Without a parent the event ends here.
template <typename Handler>
void passToParent(juce::Component& self, const juce::MouseEvent& event, Handler handler)
{
    if (juce::Component* parent = self.getParentComponent())
        (parent->*handler)(event.getEventRelativeTo(parent));
}
}

void TKQSketchPublic::mouseMove(const juce::MouseEvent& e)
{
    if (!handleMouseEvent(TKQSketchMouse::move, e))
        passToParent(*this, e, &juce::Component::mouseMove);
}

void TKQSketchPublic::mouseEnter(const juce::MouseEvent& e)
{
    if (!handleMouseEvent(TKQSketchMouse::enter, e))
        passToParent(*this, e, &juce::Component::mouseEnter);
}

void TKQSketchPublic::mouseExit(const juce::MouseEvent& e)
{
    if (!handleMouseEvent(TKQSketchMouse::exit, e))
        passToParent(*this, e, &juce::Component::mouseExit);
}

void TKQSketchPublic::mouseDown(const juce::MouseEvent& e)
{
    // A press that no element used reaches the parent even when it landed on an element; the other
    // kinds do so only when they hit none.
    if (!handleMouseEvent(TKQSketchMouse::down, e))
        passToParent(*this, e, &juce::Component::mouseDown);
}

void TKQSketchPublic::mouseDrag(const juce::MouseEvent& e)
{
    if (!handleMouseEvent(TKQSketchMouse::drag, e))
        passToParent(*this, e, &juce::Component::mouseDrag);
}

void TKQSketchPublic::mouseUp(const juce::MouseEvent& e)
{
    if (!handleMouseEvent(TKQSketchMouse::up, e))
        passToParent(*this, e, &juce::Component::mouseUp);
}

bool TKQSketchPublic::keyPressed(const juce::KeyPress& key)
{
    // The render thread may replace the sketch between two events, so the null check and the call
    // need the same lock. Returning false lets JUCE offer the key to the parent.
    std::lock_guard<std::recursive_mutex> lock(sketchMutex);
    return sketch != nullptr && sketch->keyPressed(key, this);
}

bool TKQSketchPublic::keyStateChanged(bool isKeyDown)
{
    std::lock_guard<std::recursive_mutex> lock(sketchMutex);
    return sketch != nullptr && sketch->keyStateChanged(isKeyDown, this);
}

void TKQSketchPublic::focusGained(FocusChangeType) { hasFocus.exchange(true); }

void TKQSketchPublic::focusLost(FocusChangeType)
{
    // Cleared before the lock and the sketch check, so the focus ring goes away even without a
    // sketch.
    hasFocus.exchange(false);
    std::lock_guard<std::recursive_mutex> lock(sketchMutex);
    if (sketch == nullptr)
        return;
    // Key releases no longer arrive here once the focus is gone, so held keys are let go now.
    sketch->releaseAllKeys();
    sketch->focusedElement.exchange(-1);
}

bool TKQSketchPublic::SketchControlKeyForwarder::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    std::lock_guard<std::recursive_mutex> lock(host.sketchMutex);
    if (host.sketch == nullptr)
        return false;
    for (auto& element : host.sketch->elements)
        for (const auto& control : element->collectedControls)
            if (control.get() == origin && element->controlKeyPressed(key, origin))
                return true;
    return false;
}

bool TKQSketchPublic::SketchControlKeyForwarder::keyStateChanged(bool isKeyDown, juce::Component* origin)
{
    std::lock_guard<std::recursive_mutex> lock(host.sketchMutex);
    if (host.sketch == nullptr)
        return false;
    for (auto& element : host.sketch->elements)
        for (const auto& control : element->collectedControls)
            if (control.get() == origin && element->controlKeyStateChanged(isKeyDown, origin))
                return true;
    return false;
}

void TKQSketchPublic::setElementVisibility(int elementId, int parameterIndex, bool disables)
{
    // One entry per element and parameter, so several parameters can act on one element without
    // overwriting each other: parameter 4 reporting false leaves a true from parameter 7 in place.
    auto& reasons = elementDisabling[elementId];
    const auto found = reasons.find(parameterIndex);
    // A pair not seen before is stored even when disables is false.
    if (found != reasons.end() && found->second == disables)
        return;
    reasons[parameterIndex] = disables;
    // Hands over the whole map rather than the change, so a state that is replaced before the
    // render thread takes it loses nothing.
    elementDisablingMover.writeSlot() = elementDisabling;
    elementDisablingMover.handOver();
    // Raised after the handover. The render thread clears the flag and then acquires, so an
    // earlier flag could be used up on the old map.
    elementDisablingChanged.exchange(true);
}

TKStepMode TKQSketchPublic::stepModeFor(int32_t modifierFlags, bool modifiersValid, bool coarseGranularity)
{
    // The leading :: selects the free function; without it the name would find this member.
    return modifiersValid ? ::stepModeFor(juce::ModifierKeys(modifierFlags), coarseGranularity) : TKStepMode::fine;
}

void TKQSketchPublic::updateCursor()
{
    std::optional<juce::MouseCursor> cursor;
    if (sketch != nullptr && sketch->hoverValid && sketch->hoveredElement >= 0
        && size_t(sketch->hoveredElement) < sketch->elements.size())
        cursor = sketch->elements[size_t(sketch->hoveredElement)]->getMouseCursor();
    if (cursor.has_value())
    {
        // Saves the cursor only at the first override. Moving directly between two elements with
        // cursors of their own would otherwise save the first one's cursor as the one to restore.
        if (!cursorOverridden)
        {
            savedCursor = getMouseCursor();
            cursorOverridden = true;
        }
        setMouseCursor(*cursor);
    }
    else if (cursorOverridden)
    {
        setMouseCursor(savedCursor);
        cursorOverridden = false;
    }
}

// Runs after the dispatch, which has already settled focusedElement, and needs a sketch. Presses
// that began on a child component are left alone. If no element holds the focus, the editor takes
// it or the current owner gives it up.
void TKQSketchPublic::moveKeyboardFocusAfterDown(const juce::MouseEvent& event)
{
    if (event.originalComponent != this)
        return;
    if (!sketch->hasFocusedElement())
    {
        auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
        if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
            editor->grabKeyboardFocus();
        else if (juce::Component* focused = juce::Component::getCurrentlyFocusedComponent())
            focused->giveAwayKeyboardFocus();
    }
    else if (!hasKeyboardFocus(false))
        grabKeyboardFocus();
}

bool TKQSketchPublic::handleMouseEvent(TKQSketchMouse kind, const juce::MouseEvent& event)
{
    // The mutex must be recursive: moving the keyboard focus below can call focusLost() on this
    // thread while the lock is held, and that locks it again.
    std::lock_guard<std::recursive_mutex> lock(sketchMutex);
    if (sketch == nullptr)
    {
        updateCursor();
        return false;
    }
    const bool used = sketch->dispatchMouseEvent(kind, event, pendingEdits, pendingGestures);
    updateCursor();
    if (!used)
        return false;
    if (kind == TKQSketchMouse::down)
        moveKeyboardFocusAfterDown(event);
    // The press still counts as used and may move the focus, but the parameters stay untouched.
    if (midiLearnActive.load())
    {
        pendingEdits.clear();
        pendingGestures.clear();
        return true;
    }
    applyEdits();
    return true;
}

void TKQSketchPublic::applyEdits()
{
    // Two passes over the gestures, because one event can carry both the begin and the end for a
    // parameter, and the values have to be sent between them.
    for (const auto& gesture : pendingGestures)
        if (gesture.begins)
            parameters.at(size_t(gesture.parameterIndex))->beginGesture(juce::TKQAudioParameter::pointerGesture);
    for (const auto& edit : pendingEdits)
    {
        auto* parameter = parameters.at(size_t(edit.parameterIndex));
        const TKStepMode mode = stepModeFor(edit.modifierFlags, edit.modifiersValid, coarseGranularity.load());
        // Modifier keys held during the drag choose the step size, and the value is snapped to
        // that grid before the host sees it.
        const float snapped = TKQStepGrid::forParameter(unsigned(edit.parameterIndex), false)
                                  .snapNormalisedValue(mode, edit.normalisedValue);
        parameter->setValueNotifyingHost(snapped);
    }
    pendingEdits.clear();
    for (const auto& gesture : pendingGestures)
        if (!gesture.begins)
            parameters.at(size_t(gesture.parameterIndex))->endGesture(juce::TKQAudioParameter::pointerGesture);
    pendingGestures.clear();
}

void TKQSketchPublic::filesDropped(const juce::StringArray& files, int x, int y)
{
    std::lock_guard<std::recursive_mutex> lock(sketchMutex);
    if (sketch == nullptr)
        return;
    // Fills the same pendingEdits as the mouse path, so the list must be empty again on the way
    // out.
    sketch->filesDropped(files, x, y, pendingEdits);
    if (midiLearnActive.load())
    {
        pendingEdits.clear();
        return;
    }
    for (const auto& edit : pendingEdits)
    {
        const size_t i = size_t(edit.parameterIndex);
        auto* parameter = parameters.at(i);
        const float factor = paramSpecs.at(i).maxValue; // every range starts at 0
        parameter->beginGesture(juce::TKQAudioParameter::automaticGesture);
        // Snapping works on plain values. With a maximum of 10 and whole steps, 0.34 becomes 3.4,
        // snaps to 3 and is sent as 0.3.
        const float plain = snapParameterValue(unsigned(i), edit.normalisedValue * factor);
        parameter->setValueNotifyingHost(plain / factor);
        parameter->endGesture(juce::TKQAudioParameter::automaticGesture);
    }
    pendingEdits.clear();
}
