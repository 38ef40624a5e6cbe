/*
 * Runs a button with one or more states, drawn as a filled shape or a check box with text, a
 * drawing or a paragraph on top. Setters and mouse or key handlers on the message thread publish
 * frame data and content to the painter, and many set needsRepaint. updateAnimations, called on
 * the owner's tick, turns that flag and running animations into a paint request. The painter draws
 * from the published values and then advances the animations, so ticking and painting depend on
 * each other. TKQTextButtonRow lays such buttons out side by side.
 */
#include "ui/controls/widgets/TKQTextButton.h"

#include "ui/controls/input/keys.h"
#include "ui/controls/widgets/TKQWidgetPaints.h"
#include "ui/sk/SkImageFilter.h"
#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkRRect.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float stateChangeDurationMs = 125.0f;
constexpr float pulseDurationMs = 500.0f;
constexpr float pi = 3.14159265358979f;


// JUCE's tick, fitted once into (0, 0, 1.5, 0.75) keeping its proportions.
const juce::Path& unitTick()
{
    // Built on the first call and shared from then on; callers that transform the tick must work
    // on a copy.
    static const juce::Path tick = [] {
        juce::Path path = juce::LookAndFeel_V4().getTickShape(1.0f);
        path.applyTransform(path.getTransformToScaleToFit({ 0.0f, 0.0f, 1.5f, 0.75f }, true));
        return path;
    }();
    return tick;
}

SkPath toSkPath(const juce::Path& path)
{
    SkPath out;
    for (juce::Path::Iterator it(path); it.next();)
    {
        switch (it.elementType)
        {
        case juce::Path::Iterator::startNewSubPath: out.moveTo(it.x1, it.y1); break;
        case juce::Path::Iterator::lineTo: out.lineTo(it.x1, it.y1); break;
        // x1, y1 is the control point and x2, y2 the end; a cubic has two control points before
        // its end.
        case juce::Path::Iterator::quadraticTo: out.quadTo(it.x1, it.y1, it.x2, it.y2); break;
        case juce::Path::Iterator::cubicTo: out.cubicTo(it.x1, it.y1, it.x2, it.y2, it.x3, it.y3); break;
        case juce::Path::Iterator::closePath: out.close(); break;
        }
    }
    return out;
}

uint32_t interpolated(uint32_t from, uint32_t to, float amount)
{
    return juce::Colour(from).interpolatedWith(juce::Colour(to), amount).getARGB();
}

// Composites over onto base by its alpha, so a fully transparent highlight leaves the base colour
// unchanged.
uint32_t overlaid(uint32_t base, uint32_t over)
{
    return juce::Colour(base).overlaidWith(juce::Colour(over)).getARGB();
}

// Whether some part of the component lies inside every parent's bounds, as the frame's layers are cut. A
// component of no size counts as inside.
bool isInsideParents(const juce::Component& component)
{
    // The area is carried upwards level by level and cut to each parent's bounds. A button at y =
    // 300 inside a content component that is itself moved up by 400 ends above its viewport, so
    // the intersection there is empty.
    juce::Rectangle<int> area = component.getLocalBounds();
    if (area.isEmpty())
        return true;
    for (const juce::Component* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
    {
        // Into the parent's space as JUCE's getLocalArea takes a child's area there, without its search
        // of the whole ancestry at every level (asked for every button on every tick).
        area += c->getPosition();
        if (c->isTransformed())
            area = area.transformedBy(c->getTransform());
        area = area.getIntersection(c->getParentComponent()->getLocalBounds());
        if (area.isEmpty())
            return false;
    }
    return true;
}
} // namespace

TKQTextButton::Painter::Painter()
{
    animations = std::vector<TKQAnimatedValue>(2);
    animations[stateChangeAnimation].setDuration(stateChangeDurationMs);
    animations[pulseAnimation].setDuration(pulseDurationMs);
    animations[stateChangeAnimation].start();
    // The pulse animates on its very first start.
    animations[pulseAnimation].tick();
}

void TKQTextButton::Painter::paint(SkCanvas* canvas)
{
    const Data* frame = data.acquire();
    // Default values stand in when acquire has no frame to give.
    const Data fallback;
    const Data& current = frame != nullptr ? *frame : fallback;

    const TKQAnimatedValue& stateChange = animations[stateChangeAnimation];
    const float v = stateChange.getProgress();
    const bool changing = stateChange.isRunning();
    // A swell that starts and ends at 0: the inner sine reaches 0.5 at v = 1/3, where pop peaks at
    // 1, and reaches 1 at v = 1, where pop is back to 0. The rise is therefore quicker than the
    // fall.
    const float pop = changing ? std::sin(pi * std::sin(v * pi * 0.5f)) : 0.0f;

    const float target = current.on ? 1.0f : 0.0f;
    // Eases towards the target while the state change runs and takes it exactly once it is over,
    // so no remainder of the old colour is left.
    onAmount = changing && v != 1.0f ? stateChange.smooth(onAmount, target) : target;
    const float m = std::clamp(onAmount, 0.0f, 1.0f);

    const float w = scaffold != nullptr ? static_cast<float>(scaffold->bounds.getWidth()) : 0.0f;
    const float h = scaffold != nullptr ? static_cast<float>(scaffold->bounds.getHeight()) : 0.0f;

    if (current.shape == Circle || current.shape == RoundedRect || current.shape == Rect)
        paintBackground(canvas, current, m, w, h);
    else
        paintCheckBox(canvas, current, w, h);

    // The local reference keeps the content alive for the whole draw, even if the message thread
    // stores other content meanwhile.
    if (const std::shared_ptr<const ButtonData> shown = content.load())
        paintContent(canvas, *shown, current, pop, w, h);

    // Done after drawing, so this frame shows the progress that was read above. A button that is
    // not painted does not advance, which is why updateAnimations checks that it can be seen.
    for (TKQAnimatedValue& animation : animations)
        animation.advance();
}

void TKQTextButton::Painter::paintBackground(SkCanvas* canvas, const Data& frame, float m, float w, float h) const
{
    // Without a scaffold the colours are 0, fully transparent.
    auto colour = [this](int32_t id) { return scaffold != nullptr ? scaffold->findColour(id) : 0u; };
    uint32_t fill = interpolated(colour(fillOffColourId), colour(fillOnColourId), m);
    uint32_t outline = interpolated(colour(outlineOffColourId), colour(outlineOnColourId), m);
    // Keyboard focus highlights the button just as the pointer does.
    if (frame.hover || (scaffold != nullptr && scaffold->focusState == 1))
    {
        fill = overlaid(fill, colour(fillHighlightColourId));
        outline = overlaid(outline, colour(outlineHighlightColourId));
    }

    if (frame.shape == Circle)
    {
        canvas->drawCircle(w * 0.5f, h * 0.5f, w * 0.5f, fillPaint(fill));
        if (frame.outline)
        {
            // For w = 20 the radius is 9.75, so the 1-point stroke covers 9.25 to 10.25 from the
            // centre and overlaps the edge of the fill.
            const float r = std::max(w - 0.5f, 0.0f) * 0.5f;
            canvas->drawCircle(r + 0.25f, std::max(h - 0.5f, 0.0f) * 0.5f + 0.25f, r, strokePaint(outline, 1.0f));
        }
    }
    else if (frame.shape == RoundedRect)
    {
        SkRRect shape = SkRRect::MakeRectXY(SkRect::MakeXYWH(0, 0, w, h), 2.0f, 2.0f);
        canvas->drawRRect(shape, fillPaint(fill));
        if (frame.outline)
        {
            // Half the stroke width, so the 1-point outline lies wholly inside the button instead
            // of being cut at its edge.
            shape.inset(0.5f, 0.5f);
            canvas->drawRRect(shape, strokePaint(outline, 1.0f));
        }
    }
    else
    {
        // Rect has a fill alone; frame.outline has no effect on it.
        canvas->drawRect(SkRect::MakeXYWH(0, 0, w, h), fillPaint(fill));
    }
}

void TKQTextButton::Painter::paintCheckBox(SkCanvas* canvas, const Data& frame, float w, float h) const
{
    if (scaffold == nullptr)
        return;
    // The box grows with the height up to a limit: h = 26 gives min(15, 19.5) * 1.1 = 16.5, with
    // top at 4.75. At h = 12 it is 9.9.
    const float side = std::min(15.0f, 0.75f * h) * 1.1f;
    const float top = (h - side) * 0.5f;
    if (frame.outline)
    {
        const bool focused = scaffold->focusState == 1;
        const uint32_t colour = scaffold->findColour(focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId);
        const SkRRect box = SkRRect::MakeRectXY(SkRect::MakeLTRB(0.5f, top, 0.5f + side, top + side), 2.0f, 2.0f);
        canvas->drawRRect(box, strokePaint(colour, focused ? 2.0f : 1.0f));
    }
    if (frame.on)
    {
        // A copy, as the shared tick must keep its unit size.
        juce::Path tick = unitTick();
        const juce::Rectangle<float> area(4.5f, top + 5.0f, std::max(side - 8.0f, 0.0f), std::max(side - 10.0f, 0.0f));
        // Stretched to fill the area without keeping proportions: the 16.5-point box gives the
        // tick 8.5 by 6.5 points.
        tick.applyTransform(tick.getTransformToScaleToFit(area, false));
        canvas->drawPath(toSkPath(tick), fillPaint(scaffold->findColour(juce::ToggleButton::tickColourId)));
    }
}

void TKQTextButton::Painter::paintContent(SkCanvas* canvas, const ButtonData& shown, const Data& frame, float pop, float w,
                                          float h) const
{
    const float a = frame.pulse;
    // Remembered so that one restoreToCount at the end also closes the extra opacity layer that
    // text may open.
    const int saveCount = canvas->getSaveCount();
    // An offscreen layer is opened just when opacity or shadow has to apply to the content as a
    // whole; otherwise a plain save is enough.
    if (a != 1.0f || frame.dropShadow)
    {
        SkPaint layer;
        if (frame.dropShadow)
        {
            const float sigma = SkBlurMask::ConvertRadiusToSigma(1.0f);
            layer.setImageFilter(SkImageFilters::DropShadow(0.0f, 0.0f, sigma, sigma, 0x2b000000, nullptr));
        }
        // Opacity as a byte: 0.35, the pulse's lowest point, becomes 89.
        if (a != 1.0f)
            layer.setAlpha(static_cast<U8CPU>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f)));
        canvas->saveLayer(nullptr, &layer);
    }
    else
    {
        canvas->save();
    }

    const float s = 1.0f + pop * frame.popFactor;
    if (shown.text != nullptr)
    {
        const ButtonData::TextLayout& layout = *shown.text;
        if (layout.ready && !layout.lines.empty())
        {
            // The lines are placed as one block, so their bounds are joined first, as left, top,
            // right and bottom.
            std::array<float, 4> joined = layout.lines.front().bounds;
            for (const TKQShapedText& line : layout.lines)
            {
                joined[0] = std::min(joined[0], line.bounds[0]);
                joined[1] = std::min(joined[1], line.bounds[1]);
                joined[2] = std::max(joined[2], line.bounds[2]);
                joined[3] = std::max(joined[3], line.bounds[3]);
            }
            // The first line's alignment decides for the whole block.
            const TKQTextAlign alignment = layout.lines.front().style.alignment;
            const float anchorX = alignment == TKQTextAlign::left ? 0.0f : (alignment == TKQTextAlign::right ? w : w * 0.5f);
            const float boundsX = alignment == TKQTextAlign::left    ? joined[0]
                                  : alignment == TKQTextAlign::right ? joined[2]
                                                                     : (joined[0] + joined[2]) * 0.5f;
            // The anchor becomes the origin before scaling, so the pop grows left-aligned text
            // from the left edge, right-aligned text from the right edge and centred text from the
            // middle.
            canvas->translate(anchorX, h * 0.5f);
            canvas->scale(s, s);
            if (layout.opacity != 1.0f)
                canvas->saveLayerAlpha(nullptr, static_cast<U8CPU>(std::lround(std::clamp(layout.opacity, 0.0f, 1.0f) * 255.0f)));
            // Brings the block's anchor side and vertical middle to the origin: a top of -10 and a
            // bottom of 4 give a y of 3, so the text spans -7 to 7.
            const SkPoint position { -boundsX, -(joined[1] + joined[3]) * 0.5f };
            for (const TKQShapedText& line : layout.lines)
                line.draw(canvas, position, { 0, 0 }, { 0, 0 });
        }
    }
    else if (shown.drawing != nullptr)
    {
        SkRect united = SkRect::MakeEmpty();
        for (const TKDrawingElement& element : shown.drawing->elements)
        {
            SkRect itemBounds = SkRect::MakeXYWH(element.bounds[0], element.bounds[1], element.bounds[2], element.bounds[3]);
            // An element without a positive width and height is measured by its path instead.
            if (element.bounds[2] <= 0 || element.bounds[3] <= 0)
                itemBounds = element.path.getBounds();
            if (itemBounds.isEmpty())
                continue;
            if (united.isEmpty())
                united = itemBounds;
            else
                united.join(itemBounds);
        }
        // Centred by its scaled size: a drawing 16 wide in a button 40 wide starts at 12, and at s
        // = 1.25 at 10, so it grows about its middle.
        canvas->translate((w - s * united.width()) * 0.5f, (h - s * united.height()) * 0.5f);
        canvas->scale(s, s);
        shown.drawing->draw(canvas);
    }
    else if (shown.paragraph != nullptr)
    {
        if (s != 1.0f)
        {
            // Scales about the button's centre: the origin moves there, the scale applies, and the
            // origin moves back so that draw can use the full w by h area.
            canvas->translate(w * 0.5f, h * 0.5f);
            canvas->scale(s, s);
            canvas->translate(-w * 0.5f, -h * 0.5f);
        }
        shown.paragraph->draw(canvas, TKQTextAlign::centre, 1, { 0, 0 }, { w, h });
    }
    canvas->restoreToCount(saveCount);
}

// A stateCount of 0 is raised to 1, so states[0] exists and the modulo in click never divides by
// zero.
TKQTextButton::TKQTextButton(unsigned int id, unsigned int stateCount)
    : buttonId(id), numStates(std::max(stateCount, 1u)), painter(std::make_shared<Painter>()), states(numStates)
{
    setMouseClickGrabsKeyboardFocus(false);
    // A button with several states darkens while on; one with a single state keeps a clear
    // background and shows just the hover fill.
    const bool twoOrMore = numStates >= 2;
    scaffold->setColour(fillOffColourId, 0x00000000);
    scaffold->setColour(outlineOffColourId, 0x00000000);
    scaffold->setColour(fillOnColourId, twoOrMore ? 0x66000000 : 0x00000000);
    scaffold->setColour(outlineOnColourId, twoOrMore ? 0x40000000 : 0x00000000);
    scaffold->setColour(fillHighlightColourId, 0x1a000000);
    scaffold->setColour(outlineHighlightColourId, 0x00000000);

    painter->scaffold = scaffold.get();
    setPainter(painter);
    painter->data.publish();
    // Null until a text is set; paint then draws the background or check box without content.
    painter->content.store(states[0]);
    painter->animations[Painter::pulseAnimation].finished.connect(&TKQTextButton::onPulseFinished, this);
    needsRepaint = true;
}

TKQTextButton::~TKQTextButton() = default;

// Shaped completely before it is returned as const, so the painter is handed finished data that no
// one changes under it.
std::shared_ptr<const TKQTextButton::ButtonData> TKQTextButton::makeTextData(const std::string& text, const TKQTextStyle& style)
{
    auto made = std::make_shared<ButtonData>();
    made->text = std::make_unique<ButtonData::TextLayout>();
    made->text->lines.emplace_back();
    made->text->lines.back().shape(text, style, { 0, 0 });
    made->text->ready = true;
    return made;
}

void TKQTextButton::setText(const std::string& text, const TKQTextStyle& style, bool animate)
{
    const std::shared_ptr<const ButtonData> shaped = makeTextData(text, style);
    // The states share one shaped text; setStateData then passes it to the painter for the current
    // state.
    std::fill(states.begin(), states.end(), shaped);
    setStateData(currentState, shaped, animate);
}

void TKQTextButton::setStateText(unsigned int state, const std::string& text, const TKQTextStyle& style, bool animate)
{
    if (state < states.size())
        setStateData(state, makeTextData(text, style), animate);
}

// The index is not checked here: callers pass a state below states.size().
void TKQTextButton::setStateData(unsigned int state, std::shared_ptr<const ButtonData> stateData, bool animate)
{
    states[state] = std::move(stateData);
    // Content for another state waits in states until setState selects it.
    if (state == currentState)
        painter->content.store(states[state]);
    if (animate)
        painter->animations[Painter::stateChangeAnimation].start();
    needsRepaint = true;
}

void TKQTextButton::setState(unsigned int state, bool animate)
{
    if (state >= numStates)
        return;
    // Before the comparison below, so a click on a button that stays in its state still plays the
    // pop.
    if (animate)
        painter->animations[Painter::stateChangeAnimation].start();
    if (state == currentState)
        return;
    currentState = state;
    painter->content.store(states[state]);
    // States other than 0 count as on: with three states, 1 and 2 both show the on colours.
    painter->data.data.on = state != 0;
    painter->data.publish();
    // Whether the button takes clicks depends on the state, so this follows the change of
    // currentState.
    applyClickInterception();
    needsRepaint = true;
}

void TKQTextButton::addNonClickableState()
{
    // The state made non-clickable is 0, and it is listed once however often this is called.
    if (std::find(nonClickableStates.begin(), nonClickableStates.end(), 0) == nonClickableStates.end())
        nonClickableStates.push_back(0);
    applyClickInterception();
    needsRepaint = true;
}

void TKQTextButton::applyClickInterception()
{
    const bool blocked = std::find(nonClickableStates.begin(), nonClickableStates.end(), static_cast<int>(currentState))
                         != nonClickableStates.end();
    // While blocked, the button is passed over by the mouse and clicks reach what lies behind it,
    // so the state has to be changed by a setState call or a key before it can be clicked again.
    setInterceptsMouseClicks(!blocked, !blocked);
}

// For callers that have changed painter->data.data themselves: the painter sees such edits once
// they are published.
void TKQTextButton::publishData()
{
    painter->data.publish();
    needsRepaint = true;
}

void TKQTextButton::click()
{
    // With three states the clicks run 0, 1, 2, 0. Without cycleOnClick the state stays and
    // setState just starts the animation.
    const unsigned int next = cycleOnClick ? (currentState + 1) % numStates : currentState;
    setState(next, true);
    // Emitted last, so listeners receive the new state and find the button already in it.
    clicked.emit(currentState, buttonId);
}

void TKQTextButton::onPulseFinished() { pulseFinished.emit(buttonId); }

void TKQTextButton::mouseEnter(const juce::MouseEvent&)
{
    painter->data.data.hover = true;
    painter->data.publish();
    if (pointingHandCursor)
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
    pointerEntered();
    if (tooltipsEnabled && !isTipShown())
        showTip();
    needsRepaint = true;
}

void TKQTextButton::mouseExit(const juce::MouseEvent&) { resetMouseState(); }

// Undoes what mouseEnter set up: the tip, the hover highlight and the cursor.
void TKQTextButton::resetMouseState()
{
    if (isTipShown())
        hideTip();
    pointerLeft();
    painter->data.data.hover = false;
    painter->data.publish();
    setMouseCursor(juce::MouseCursor::NormalCursor);
    needsRepaint = true;
}

void TKQTextButton::mouseDown(const juce::MouseEvent& event)
{
    // A button that takes no keyboard focus itself passes it to the enclosing plugin editor, or,
    // if that cannot take it, removes it from the component that has it. Either way a text field
    // being edited loses the focus when a button is pressed.
    if (!(getWantsKeyboardFocus() && isEnabled()))
    {
        juce::Component* editor = this;
        while (editor != nullptr && dynamic_cast<juce::AudioProcessorEditor*>(editor) == nullptr)
            editor = editor->getParentComponent();
        if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
            editor->grabKeyboardFocus();
        else if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            focused->giveAwayKeyboardFocus();
    }

    pointerLeft();

    if (TKQKeys::isPopupMenuClick(event.mods))
    {
        // The event is passed on unchanged, so its position is still relative to this button, not
        // to the parent.
        if (auto* parent = getParentComponent())
            parent->mouseDown(event);
        return;
    }

    // Command and option presses emit their own signals in place of clicked and leave the state as
    // it is.
    if (TKQKeys::isCommandAlone(event.mods))
        commandClicked.emit(buttonId);
    else if (TKQKeys::isOptionAlone(event.mods))
        altClicked.emit(buttonId);
    else
        click();
}

bool TKQTextButton::keyPressed(const juce::KeyPress& key)
{
    // A disabled button ignores Return but still lets Tab and the backtick move the focus on.
    if (isEnabled() && key.getKeyCode() == juce::KeyPress::returnKey)
    {
        click();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        // Tab goes to the next sibling, Shift+Tab to the previous one; the backtick below also
        // goes back.
        moveKeyboardFocusToSibling(!TKQKeys::isShiftAlone(key.getModifiers()));
        return true;
    }
    if (key.getTextCharacter() == '`')
    {
        moveKeyboardFocusToSibling(false);
        return true;
    }
    return false;
}

// The highlight and the check box's outline depend on the focus, so gaining or losing it needs a
// new frame.
void TKQTextButton::focusGained(FocusChangeType) { needsRepaint = true; }
void TKQTextButton::focusLost(FocusChangeType) { needsRepaint = true; }

void TKQTextButton::resized()
{
    // Larger buttons pop less in proportion: 100 by 25 gives 5 / 50 = 0.1, a peak scale of 1.1,
    // while 200 by 50 gives 0.05.
    painter->data.data.popFactor = 5.0f / std::sqrt(static_cast<float>(getWidth() * getHeight()));
    painter->data.publish();
}

bool TKQTextButton::updateAnimations(bool force)
{
    // At rest (the common case, on every tick of an open editor) there is nothing to do: answered before the
    // walk up the parents.
    if (!force && !needsRepaint
        && std::none_of(painter->animations.begin(), painter->animations.end(),
                        [](const TKQAnimatedValue& animation) { return animation.needsTick(); }))
        return false;
    // Only a painted frame advances the animations: a button scrolled out of its viewport would ask for
    // frames that never paint it, for ever. It waits instead; coming into view makes a frame of its own.
    if (!force && !isInsideParents(*this))
        return false;
    bool repaint = needsRepaint || force;
    for (const TKQAnimatedValue& animation : painter->animations)
        repaint = repaint || animation.isRunning();
    // Cleared after the visibility check above, so a change made while the button is out of view
    // is still pending when it comes back.
    if (repaint)
        needsRepaint = false;

    const TKQAnimatedValue& pulse = painter->animations[Painter::pulseAnimation];
    if (pulse.isRunning())
    {
        const float c = std::cos(pi * pulse.getProgress());
        // Opacity dips once per pulse: 1 at progress 0, 0.675 at a quarter, 0.35 at half and 1
        // again at the end.
        painter->data.data.pulse = 0.35f + 0.65f * c * c;
        painter->data.publish();
        repaint = true;
    }

    for (TKQAnimatedValue& animation : painter->animations)
        animation.tick();

    if (repaint)
        scaffold->markPaintDirty();
    return repaint;
}

// Clicks in the gaps and margins pass through the row, while its buttons still receive theirs.
TKQTextButtonRow::TKQTextButtonRow() { setInterceptsMouseClicks(false, true); }

void TKQTextButtonRow::addButton(std::shared_ptr<TKQTextButton> button)
{
    const int index = static_cast<int>(buttons.size());
    button->setBounds(index * (buttonWidth + gap), margin, buttonWidth, buttonHeight);
    addAndMakeVisible(*button);
    // Owned as children too, so the row's tick runs the buttons' animations.
    ownedChildren.push_back(button);
    // Moved last, as the lines above still use the pointer.
    buttons.push_back(std::move(button));
    const int count = static_cast<int>(buttons.size());
    // Gaps lie between buttons, not after the last: three buttons take three widths and two gaps.
    setSize(count * buttonWidth + (count - 1) * gap, buttonHeight + 2 * margin);
}
