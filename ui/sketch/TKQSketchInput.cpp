/*
 * Hit-tests mouse events against the sketch's elements and routes keys to the controls that the
 * focused element names. dispatchMouseEvent() finds the element under the pointer, keeps the hover
 * state in step by adding enter and exit events, and brackets the resulting edits with gesture
 * records. sendMouseEventToElement() converts the coordinates and moves focusedElement, which
 * keyDown() reads to decide where Tab, backquote and the arrow keys go. Arrow presses are
 * remembered by key code in heldArrowKeys, so keyUp() reaches the controls that got the press even
 * after the focus has moved.
 */
#include "ui/sketch/TKQSketchAbstract.h"

#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/kinds/TKQSketchControl.h"
#include "ui/controls/input/keys.h"

#include <algorithm>
#include <cmath>

// Extra x offset for elements of the advanced pane; other placements get 0. The hit test and the
// event conversion both add it, so they agree: with bounds.x 100 and an offset of 50, a pointer at
// x 170 is at local x 20.
float TKQSketchAbstract::hitShift(const TKUIElementSpec& rec) const
{
    const float offset = panelOffset.load();
    return rec.placement == TKElementPlacement::advancedPane && offset != 0 ? offset : 0.0f;
}

bool TKQSketchAbstract::dispatchMouseEvent(TKQSketchMouse kind, const juce::MouseEvent& event, std::vector<TKQSketchEdit>& edits,
                                           std::vector<GestureRecord>& gestures)
{
    int hit = -1;
    // Runs from the last element to the first and stops at the first hit, so where two overlap,
    // the later one gets the event.
    for (int i = static_cast<int>(elements.size()) - 1; i >= 0 && hit < 0; --i)
    {
        auto& element = *elements[static_cast<size_t>(i)];
        const auto& rec = *element.record;
        if (rec.parameterBound || element.allLayersHidden() || isHiddenByPanel(rec))
            continue;
        if (element.hitTest(event.position.x - (rec.bounds.x + hitShift(rec)), event.position.y - rec.bounds.y))
            hit = i;
    }

    bool result = false;
    if (hit < 0)
    {
        if (hoverValid)
            sendMouseEventToElement(TKQSketchMouse::exit, static_cast<size_t>(hoveredElement), event, edits);
        hoverValid = false;
    }
    else
    {
        const auto h = static_cast<size_t>(hit);
        bool used = false;
        if (hoverValid && hoveredElement != hit)
        {
            // The pointer crossed straight from one element to another. A move from element 2 to 5
            // sends exit to 2, enter to 5, then move to 5. If the event is itself an exit, 5 gets
            // nothing, because the hover ends below.
            sendMouseEventToElement(TKQSketchMouse::exit, static_cast<size_t>(hoveredElement), event, edits);
            if (kind == TKQSketchMouse::enter)
                used = sendMouseEventToElement(TKQSketchMouse::enter, h, event, edits);
            else if (kind != TKQSketchMouse::exit)
            {
                sendMouseEventToElement(TKQSketchMouse::enter, h, event, edits);
                used = sendMouseEventToElement(kind, h, event, edits);
            }
        }
        else if (!hoverValid && kind != TKQSketchMouse::enter)
        {
            // Nothing was hovered, so the element gets the enter it has missed before the event
            // itself.
            sendMouseEventToElement(TKQSketchMouse::enter, h, event, edits);
            used = sendMouseEventToElement(kind, h, event, edits);
        }
        else
            used = sendMouseEventToElement(kind, h, event, edits);

        if (kind == TKQSketchMouse::exit)
            hoverValid = false;
        else
        {
            hoveredElement = hit;
            hoverValid = true;
        }
        // Once an element is hit, only a press can be reported as unused; other kinds count as
        // used whatever the element answered.
        result = kind == TKQSketchMouse::down ? used : true;
    }

    for (const auto& edit : edits)
    {
        // One begin per parameter until the button is released: a drag with twenty edits of one
        // parameter gives one begin record.
        if (std::find(parametersInGesture.begin(), parametersInGesture.end(), edit.parameterIndex) != parametersInGesture.end())
            continue;
        gestures.push_back({ edit.parameterIndex, true });
        parametersInGesture.push_back(edit.parameterIndex);
    }
    if (kind == TKQSketchMouse::up)
    {
        // Runs after the loop above, so a parameter first edited by the release itself still gets
        // its begin before its end.
        for (const int index : parametersInGesture)
            gestures.push_back({ index, false });
        parametersInGesture.clear();
    }
    return result;
}

bool TKQSketchAbstract::sendMouseEventToElement(TKQSketchMouse kind, size_t index, const juce::MouseEvent& event,
                                                std::vector<TKQSketchEdit>& edits)
{
    auto& element = *elements[index];
    const auto& rec = *element.record;
    const juce::Point<float> shift(rec.bounds.x + hitShift(rec), rec.bounds.y);
    // The current position and the press position move by the same shift, which keeps drag
    // distances unchanged.
    const juce::MouseEvent local(event.source, event.position - shift, event.mods, event.pressure, event.orientation,
                                 event.rotation, event.tiltX, event.tiltY, event.eventComponent, event.originalComponent,
                                 event.eventTime, event.mouseDownPosition - shift, event.mouseDownTime,
                                 event.getNumberOfClicks(), event.mouseWasDraggedSinceMouseDown());
    if (kind == TKQSketchMouse::down)
        releaseAllKeys();
    const bool used = element.handleMouseEvent(kind, local, edits);
    if (used && kind == TKQSketchMouse::down && dynamic_cast<TKQSketchControl*>(event.originalComponent) == nullptr)
    {
        const int i = static_cast<int>(index);
        // With double-click focus on and element 1 focused, the first click on element 3 clears
        // the focus to -1 and the second sets it to 3. A single click on the element that already
        // has the focus leaves it there.
        if (!doubleClickFocus.load() || event.getNumberOfClicks() == 2)
            focusedElement.store(i);
        else if (focusedElement.load() != i)
            focusedElement.store(-1);
    }
    return used;
}

namespace
{
// Escape: the editor above the key's origin takes the focus when it wants it and is enabled; otherwise
// whatever has the focus lets it go.
void focusEditorAbove(juce::Component* origin)
{
    juce::Component* editor = origin;
    // The search includes the origin itself. A null origin, or one outside an editor, leaves
    // editor null and so takes the second branch below.
    while (editor != nullptr && dynamic_cast<juce::AudioProcessorEditor*>(editor) == nullptr)
        editor = editor->getParentComponent();
    if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
        editor->grabKeyboardFocus();
    else if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}
} // namespace

bool TKQSketchAbstract::keyDown(const KeyRecord& key)
{
    const int focused = focusedElement.load();
    // -1 means no focused element. routeArrowKey() indexes elements without a check of its own and
    // relies on this one.
    if (focused < 0 || static_cast<size_t>(focused) >= elements.size())
        return false;
    const auto element = static_cast<size_t>(focused);
    switch (TKQKeys::keyFor(key.key))
    {
    case TKQKeys::Key::tab:
        return focusAdjacentControl(element, !key.key.getModifiers().isShiftDown());
    case TKQKeys::Key::escape:
        focusEditorAbove(key.origin);
        return true;
    default:
        break;
    }
    if (key.key.getTextCharacter() == TKQKeys::backquote)
    {
        // Steps backwards like Shift+Tab, but falls back to the component's own sibling order and
        // counts as handled even if the focus stayed put.
        if (!focusAdjacentControl(element, false) && key.origin != nullptr)
            key.origin->moveKeyboardFocusToSibling(false);
        return true;
    }
    return routeArrowKey(key);
}

bool TKQSketchAbstract::focusAdjacentControl(size_t element, bool forward)
{
    const auto [index, valid] = elements[element]->getTabTarget();
    if (!valid || !controlLookup)
        return false;
    TKQControl* control = controlLookup(static_cast<unsigned>(index));
    if (control == nullptr)
        return false;
    const auto traverser = control->createKeyboardFocusTraverser();
    if (traverser == nullptr)
        return false;
    // Backwards is the component before the one after the control: normally the control itself.
    juce::Component* next = traverser->getNextComponent(control);
    // With nothing after the control, next is null and both directions return false.
    juce::Component* target = forward || next == nullptr ? next : traverser->getPreviousComponent(next);
    if (target == nullptr)
        return false;
    target->grabKeyboardFocus();
    return true;
}

bool TKQSketchAbstract::routeArrowKey(const KeyRecord& key)
{
    const int code = key.key.getKeyCode();
    if (!TKQKeys::isArrow(TKQKeys::keyFor(code)))
        return false;
    std::vector<int> targets;
    elements[static_cast<size_t>(focusedElement.load())]->collectArrowKeyTargets(key, targets);
    bool handled = false;
    // Creates the entry if it is missing; it is dropped again below when no control took the key.
    auto& held = heldArrowKeys[code];
    for (const int index : targets)
    {
        TKQControl* control = controlLookup ? controlLookup(static_cast<unsigned>(index)) : nullptr;
        if (control == nullptr)
            continue;
        control->handleArrowKey(key);
        // A repeated press of a held key finds its index here, so keyUp() notifies the control
        // once.
        if (std::find(held.begin(), held.end(), index) == held.end())
            held.push_back(index);
        handled = true;
    }
    if (held.empty())
        forgetKeyTargets(code);
    return handled;
}

void TKQSketchAbstract::forgetKeyTargets(int keyCode) { heldArrowKeys.erase(keyCode); }

bool TKQSketchAbstract::keyUp(const KeyRecord& key)
{
    const auto found = heldArrowKeys.find(key.key.getKeyCode());
    if (found == heldArrowKeys.end())
        return false;
    // Copied because erasing the entry destroys the list, and erased first so that the entry is
    // gone before the controls are called.
    const std::vector<int> controls = found->second;
    heldArrowKeys.erase(found);
    for (const int index : controls)
        if (TKQControl* control = controlLookup ? controlLookup(static_cast<unsigned>(index)) : nullptr)
            control->keyUp(key);
    return true;
}
