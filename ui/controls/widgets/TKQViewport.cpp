/*
 * Scrolls one content component inside a clipping holder, with a bar per axis that shows when it
 * is allowed and needed. A scroll offset is the negative of the content's position. The bars and
 * the wheel move just the content, through moveContentTo; the viewport listens to the content, so
 * the move comes back to updateVisibleArea, as do resizes and changed settings. That method picks
 * the bars, sizes the holder, updates the bars' ranges and corrects the content's position, and it
 * can be re-entered while it does so.
 */
#include "ui/controls/widgets/TKQViewport.h"

#include <algorithm>
#include <cmath>

namespace
{
// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3, the same distance both ways.
int roundAway(double value) { return static_cast<int>(std::round(value)); }

// A wheel delta in points: at least one point whenever the wheel moved at all.
int wheelPoints(float delta)
{
    if (delta == 0.0f)
        return 0;
    // Without the one-point minimum a slow move of 0.3 points would round to 0 and be lost.
    float points = delta * TKQViewport::wheelFactor;
    if (std::abs(points) < 1.0f)
        points = points < 0.0f ? -1.0f : 1.0f;
    return roundAway(points);
}
} // namespace

TKQViewport::TKQViewport()
    : verticalScrollBar(std::make_unique<TKQScrollBar>(true)), horizontalScrollBar(std::make_unique<TKQScrollBar>(false))
{
    // The holder itself takes no clicks but its children do, so empty space around the content
    // does not swallow them.
    contentHolder.setInterceptsMouseClicks(false, true);
    addAndMakeVisible(contentHolder);
    setInterceptsMouseClicks(false, true);
    setWantsKeyboardFocus(true);
    // The bars are added hidden; updateVisibleArea shows them when needed.
    addChildComponent(*verticalScrollBar);
    addChildComponent(*horizontalScrollBar);
    verticalScrollBar->moved.connect(&TKQViewport::scrollBarMoved, this);
    horizontalScrollBar->moved.connect(&TKQViewport::scrollBarMoved, this);
}

TKQViewport::~TKQViewport()
{
    // The content is shared and may outlive the viewport, so the listener has to be taken off
    // before the pointer is dropped.
    if (content != nullptr)
    {
        content->removeComponentListener(this);
        contentHolder.removeChildComponent(content.get());
        content.reset();
    }
}

void TKQViewport::setViewedComponent(std::shared_ptr<juce::Component> newContent)
{
    if (newContent == content)
        return;
    if (content != nullptr)
    {
        content->removeComponentListener(this);
        contentHolder.removeChildComponent(content.get());
        content.reset();
    }
    content = std::move(newContent);
    if (content != nullptr)
    {
        content->setVisible(true);
        contentHolder.addAndMakeVisible(*content);
        // The content is placed before the listener is registered, so this move starts no update;
        // the call at the end does one for the final state.
        content->setTopLeftPosition(viewportPosToCompPos({ 0, 0 }));
        content->removeComponentListener(this);
        content->addComponentListener(this);
    }
    updateVisibleArea();
}

void TKQViewport::setScrollBarsShown(bool vertical, bool horizontal)
{
    if (vertical == showVerticalScrollbar && horizontal == showHorizontalScrollbar)
        return;
    showVerticalScrollbar = vertical;
    showHorizontalScrollbar = horizontal;
    updateVisibleArea();
}

// Turns a scroll offset into the content's top-left, limited so that no gap opens past its ends.
// Content 500 wide in a holder 200 wide may stand from -300 to 0: offset 120 gives -120 and offset
// 400 gives -300. Content smaller than the holder stays at 0.
juce::Point<int> TKQViewport::viewportPosToCompPos(juce::Point<int> position) const
{
    if (content == nullptr)
        return {};
    const juce::Rectangle<int> contentBounds = content->getBoundsInParent();
    const int holderWidth = contentHolder.getWidth();
    const int holderHeight = contentHolder.getHeight();
    const int x = contentBounds.getWidth() < holderWidth
                      ? 0
                      : juce::jlimit(holderWidth - contentBounds.getWidth(), 0, -position.x);
    const int y = contentBounds.getHeight() < holderHeight
                      ? 0
                      : juce::jlimit(holderHeight - contentBounds.getHeight(), 0, -position.y);
    juce::Point<int> result(x, y);
    const juce::AffineTransform transform = content->getTransform();
    // The limits were computed on bounds with the transform applied, while setTopLeftPosition
    // takes untransformed coordinates, so the result is mapped back. A singular transform has no
    // inverse.
    if (!transform.isIdentity() && !transform.isSingularity())
        result = result.transformedBy(transform.inverted());
    return result;
}

void TKQViewport::updateVisibleArea()
{
    // In a view no larger than a bar, the area left beside the bar would be empty or negative.
    const bool canShowAny = getWidth() > barThickness && getHeight() > barThickness;
    const bool canShowH = showHorizontalScrollbar && canShowAny;
    const bool canShowV = showVerticalScrollbar && canShowAny;

    juce::Rectangle<int> area(0, 0, getWidth(), getHeight());
    bool hBar = false;
    bool vBar = false;
    if (content != nullptr)
    {
        const juce::Rectangle<int> bounds = content->getBoundsInParent();
        if (!area.contains(bounds))
        {
            hBar = canShowH && (bounds.getX() < 0 || bounds.getRight() > area.getWidth());
            vBar = canShowV && (bounds.getY() < 0 || bounds.getBottom() > area.getHeight());
            area.setSize(getWidth() - (vBar ? barThickness : 0), getHeight() - (hBar ? barThickness : 0));
            // One bar takes room and can make the other necessary. With bars 10 thick, content of
            // 195 by 300 in a 200 by 200 view first needs just the vertical bar; that leaves a
            // width of 190, so the horizontal one is added here.
            if (!area.contains(bounds))
            {
                hBar = canShowH && (hBar || bounds.getRight() > area.getWidth());
                vBar = canShowV && (vBar || bounds.getBottom() > area.getHeight());
                area.setSize(getWidth() - (vBar ? barThickness : 0), getHeight() - (hBar ? barThickness : 0));
            }
        }
    }

    // The holder has to be sized before any call to viewportPosToCompPos below, which takes its
    // limits from it.
    contentHolder.setBounds(0, 0, area.getWidth(), area.getHeight());

    const juce::Rectangle<int> contentBounds =
        content != nullptr ? content->getBoundsInParent() : juce::Rectangle<int>();
    juce::Point<int> origin(-contentBounds.getX(), -contentBounds.getY());
    const juce::Rectangle<int> contentBoundsBeforeBars = content != nullptr ? content->getBounds() : juce::Rectangle<int>();

    horizontalScrollBar->setBounds(0, area.getHeight(), area.getWidth(), barThickness);
    horizontalScrollBar->setRangeLimits(std::max(contentBounds.getWidth(), 0));
    horizontalScrollBar->setCurrentRange(origin.x, origin.x + area.getWidth());
    horizontalScrollBar->singleStepSize = singleStep;
    // An allowed bar that is not needed resets the axis to 0; when the bar is not allowed, the
    // offset stays as the content has it.
    if (canShowH && !hBar)
        origin.x = 0;

    verticalScrollBar->setBounds(area.getWidth(), 0, barThickness, area.getHeight());
    verticalScrollBar->setRangeLimits(std::max(contentBounds.getHeight(), 0));
    verticalScrollBar->setCurrentRange(origin.y, origin.y + area.getHeight());
    verticalScrollBar->singleStepSize = singleStep;
    if (canShowV && !vBar)
        origin.y = 0;

    horizontalScrollBar->setVisible(hBar);
    verticalScrollBar->setVisible(vBar);

    if (content != nullptr)
    {
        // A bar that moved emitted its signal, which moved the content and finished a nested update
        // with the new position: the origin taken above is stale.
        if (content->getBounds() != contentBoundsBeforeBars)
            return;
        // After a resize the old offset may be out of limits: content 500 wide at offset 300 in a
        // holder grown from 200 to 250 is pulled back to -250.
        const juce::Point<int> wanted = viewportPosToCompPos(origin);
        if (content->getPosition() != wanted)
        {
            // Moving the content runs this again through the listener.
            content->setTopLeftPosition(wanted);
            return;
        }
    }

    // This is in scroll coordinates and cut at the content's end, so it can be smaller than the
    // holder. The wheel and the bars take their starting position from it.
    const juce::Rectangle<int> visible(origin.x, origin.y,
                                       std::min(contentBounds.getWidth() - origin.x, area.getWidth()),
                                       std::min(contentBounds.getHeight() - origin.y, area.getHeight()));
    if (visible != lastVisibleArea)
        lastVisibleArea = visible;

    // Each call takes one axis from its bar and the other from lastVisibleArea. JUCE reports a
    // move just when the position changes, so the nesting ends once bars and content agree.
    if (content != nullptr)
    {
        // The bars' positions win over the content's.
        content->setTopLeftPosition(
            viewportPosToCompPos({ roundAway(horizontalScrollBar->getVisibleRange().getStart()), lastVisibleArea.getY() }));
        content->setTopLeftPosition(
            viewportPosToCompPos({ lastVisibleArea.getX(), roundAway(verticalScrollBar->getVisibleRange().getStart()) }));
    }
}

// Leaves lastVisibleArea alone; the listener's update refreshes it after the content has moved.
void TKQViewport::moveContentTo(juce::Point<int> viewPosition)
{
    if (content != nullptr)
        content->setTopLeftPosition(viewportPosToCompPos(viewPosition));
}

// A bar knows its own axis, so the other coordinate is kept from the last visible area.
void TKQViewport::scrollBarMoved(TKQScrollBar* bar, double newStart)
{
    const int start = roundAway(newStart);
    if (bar == horizontalScrollBar.get())
        moveContentTo({ start, lastVisibleArea.getY() });
    else if (bar == verticalScrollBar.get())
        moveContentTo({ lastVisibleArea.getX(), start });
}

void TKQViewport::resized() { updateVisibleArea(); }

void TKQViewport::componentMovedOrResized(juce::Component&, bool, bool) { updateVisibleArea(); }

void TKQViewport::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const juce::ModifierKeys mods = event.mods;
    const bool hVisible = horizontalScrollBar->isVisible();
    const bool vVisible = verticalScrollBar->isVisible();
    // JUCE's default handler passes the wheel to the parent, so an enclosing scroller can use what
    // this one does not.
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown() || (!hVisible && !vVisible))
    {
        juce::Component::mouseWheelMove(event, wheel);
        return;
    }

    const int dx = wheelPoints(wheel.deltaX);
    const int dy = wheelPoints(wheel.deltaY);
    juce::Point<int> position = lastVisibleArea.getPosition();
    // Two deltas with both bars shown scroll diagonally. Otherwise the horizontal bar takes dx, or
    // dy when dx is 0 and Shift is held or no vertical bar shows: dy of 12 with just a horizontal
    // bar lowers x by 12.
    if (dx != 0 && dy != 0 && hVisible && vVisible)
        position -= juce::Point<int>(dx, dy);
    else if (hVisible && (dx != 0 || mods.isShiftDown() || !vVisible))
        position.x -= dx != 0 ? dx : dy;
    else if (vVisible && dy != 0)
        position.y -= dy;
    else
    {
        // Reached, for example, by a purely sideways move when just the vertical bar shows.
        juce::Component::mouseWheelMove(event, wheel);
        return;
    }
    // The position may lie outside the content here; viewportPosToCompPos limits it.
    moveContentTo(position);
}
