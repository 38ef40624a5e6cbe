/*
 * Turns a visible range within a total range into a thumb, and pointer input back into a visible
 * range. Paging, dragging, the wheel and the owner's setCurrentRange all go through
 * moveVisibleRangeTo, which constrains the range, updates the thumb and then emits moved. The
 * geometry reaches the render thread as one atomic record, the hover state as an atomic flag. The
 * bar's actual visibility combines the owner's wish with whether there is anything to scroll.
 */
#include "ui/controls/widgets/TKQScrollBar.h"

#include "ui/sk/SkPaint.h"
#include "ui/sk/SkRRect.h"

#include <algorithm>
#include <cmath>

namespace
{
int roundAway(double value) { return static_cast<int>(std::round(value)); }

// The viewport's content may be any length: a range longer than the total becomes the total.
juce::Range<double> constrained(juce::Range<double> total, juce::Range<double> range)
{
    const double length = range.getLength();
    if (total.getLength() <= length)
        return total;
    // Shifts the range back inside without shortening it: 90 to 120 in a total of 0 to 100 becomes
    // 70 to 100. The early return above keeps the upper limit from falling below the lower one.
    return range.movedToStartAt(juce::jlimit(total.getStart(), total.getEnd() - length, range.getStart()));
}

// 20 % of the way towards white, alpha kept.
uint32_t hoverColour(uint32_t colour)
{
    uint32_t result = colour & 0xff000000u;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const double v = static_cast<double>((colour >> shift) & 0xffu);
        // A channel of 100 becomes 255 - 0.8 * 155 = 131; 255 stays as it is.
        result |= static_cast<uint32_t>(255.0 - 0.8 * (255.0 - v)) << shift;
    }
    return result;
}
} // namespace

void TKQScrollBar::Painter::paint(SkCanvas* canvas)
{
    // Loaded once, so start and length belong to the same layout even if the message thread
    // publishes during the paint.
    const ThumbRecord record = thumb.load();
    if (record.thumbAreaSize < 1 || scaffold == nullptr)
        return;

    const float width = static_cast<float>(scaffold->bounds.getWidth());
    const float height = static_cast<float>(scaffold->bounds.getHeight());
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(scaffold->findColour(juce::ScrollBar::trackColourId));
    canvas->drawRect(SkRect::MakeXYWH(0, 0, 1, height), paint);

    // A track no longer than the minimum thumb gets a thumb of length 0, leaving just the track
    // line.
    const float length = record.minimumThumbSize < record.thumbAreaSize ? static_cast<float>(record.thumbSize) : 0.0f;
    const float start = static_cast<float>(record.thumbStart);
    const SkRect thumbRect = vertical
                                 ? SkRect::MakeXYWH(2, start + 1, std::max(width - 3, 0.0f), std::max(length - 2, 0.0f))
                                 : SkRect::MakeXYWH(start + 1, 1, std::max(length - 2, 0.0f), std::max(height - 2, 0.0f));
    const uint32_t colour = scaffold->findColour(juce::ScrollBar::thumbColourId);
    paint.setColor(hover.load() ? hoverColour(colour) : colour);
    canvas->drawRRect(SkRRect::MakeRectXY(thumbRect, 4, 4), paint);
}

TKQScrollBar::TKQScrollBar(bool vertical) : painter(std::make_shared<Painter>(vertical)), vertical(vertical)
{
    // Matches userVisibilityFlag, which starts false; the bar stays hidden until the owner calls
    // setVisible(true).
    juce::Component::setVisible(false);
    // Worked by the pointer alone: pressing it leaves the keyboard with what had it (the browser's list
    // keeps its arrow keys through a drag).
    setMouseClickGrabsKeyboardFocus(false);
    painter->scaffold = scaffold.get();
    setPainter(painter);
}

bool TKQScrollBar::wantsToBeShown() const
{
    return userVisibilityFlag && totalRange.getLength() > visibleRange.getLength() && visibleRange.getLength() > 0.0;
}

void TKQScrollBar::setRangeLimits(double maximum)
{
    const juce::Range<double> newTotal(0.0, maximum);
    if (newTotal == totalRange)
        return;
    totalRange = newTotal;
    moveVisibleRangeTo(visibleRange);
    // Needed although moveVisibleRangeTo updates the thumb as well: it returns early when the
    // visible range is unchanged, yet a new total alone alters the thumb's size and place.
    updateThumbPosition();
}

void TKQScrollBar::setCurrentRange(double start, double end) { moveVisibleRangeTo({ start, end }); }

void TKQScrollBar::moveVisibleRangeTo(juce::Range<double> range)
{
    const juce::Range<double> result = constrained(totalRange, range);
    // Ends the round trip when a listener of moved sets the same range again.
    if (result == visibleRange)
        return;
    visibleRange = result;
    updateThumbPosition();
    moved.emit(this, visibleRange.getStart());
}

void TKQScrollBar::setVisible(bool shouldBeVisible)
{
    if (shouldBeVisible == userVisibilityFlag)
        return;
    userVisibilityFlag = shouldBeVisible;
    juce::Component::setVisible(wantsToBeShown());
}

void TKQScrollBar::updateThumbPosition()
{
    // Twice the bar's thickness: a bar 10 points wide has a minimum thumb of 20.
    minimumThumbSize = 2 * std::min(getWidth(), getHeight());
    const double totalLength = totalRange.getLength();
    const double visibleLength = visibleRange.getLength();

    // The thumb takes the visible share of the track: 50 of 200 on a 100-point track gives 25.
    int newSize = totalLength > 0.0 ? roundAway(visibleLength * thumbAreaSize / totalLength) : thumbAreaSize;
    // A thumb raised to the minimum still leaves at least one point of travel, which the division
    // in mouseDrag relies on.
    if (newSize < minimumThumbSize)
        newSize = std::min(minimumThumbSize, thumbAreaSize - 1);
    if (newSize > thumbAreaSize)
        newSize = thumbAreaSize;

    // Scrollable distance maps to the thumb's travel, not to the whole track: with the sizes
    // above, a visible start of 75 gives 75 * 75 / 150 = 37.5, rounded to 38.
    int newStart = thumbAreaStart;
    if (totalLength > visibleLength)
        newStart += roundAway((visibleRange.getStart() - totalRange.getStart()) * (thumbAreaSize - newSize)
                              / (totalLength - visibleLength));

    // The base class's setVisible is named so that the owner's wish in userVisibilityFlag is left
    // alone.
    juce::Component::setVisible(wantsToBeShown());

    if (newStart != thumbStart || newSize != thumbSize)
    {
        thumbStart = newStart;
        thumbSize = newSize;
        publishThumb();
        scaffold->markPaintDirty();
    }
}

void TKQScrollBar::publishThumb()
{
    painter->thumb.store({ thumbAreaSize, thumbStart, thumbSize, minimumThumbSize });
}

void TKQScrollBar::resized()
{
    const int length = vertical ? getHeight() : getWidth();
    // A bar 10 points thick needs a length of 52; below that the track size is 0 and paint draws
    // nothing.
    if (length < 2 * std::min(getWidth(), getHeight()) + 32)
    {
        thumbAreaStart = length / 2;
        thumbAreaSize = 0;
    }
    else
    {
        thumbAreaStart = 0;
        thumbAreaSize = length;
    }
    // updateThumbPosition publishes just when the thumb's start or size changes, so the new track
    // size is handed over here in any case.
    publishThumb();
    updateThumbPosition();
}

int TKQScrollBar::positionAlongBar(const juce::MouseEvent& event) const
{
    return vertical ? event.getPosition().y : event.getPosition().x;
}

void TKQScrollBar::mouseDown(const juce::MouseEvent& event)
{
    isDraggingThumb = false;
    lastMousePos = dragStartMousePos = positionAlongBar(event);
    dragStartRange = visibleRange.getStart();

    const double page = visibleRange.getLength();
    // A press beside the thumb scrolls by one visible length towards the press and starts no drag.
    if (dragStartMousePos < thumbStart)
        moveVisibleRangeTo(visibleRange - page);
    else if (dragStartMousePos > thumbStart + thumbSize)
        moveVisibleRangeTo(visibleRange + page);
    else
        isDraggingThumb = thumbSize < thumbAreaSize && minimumThumbSize < thumbAreaSize;
}

void TKQScrollBar::mouseDrag(const juce::MouseEvent& event)
{
    const int position = positionAlongBar(event);
    if (isDraggingThumb && position != lastMousePos && thumbSize < thumbAreaSize)
    {
        // Measured from where the drag began, so rounding does not build up from event to event.
        // With a 25-point thumb on a 100-point track, 50 of 200 visible, one point of movement
        // scrolls 150 / 75 = 2 units.
        const double start = dragStartRange
                             + (position - dragStartMousePos) * (totalRange.getLength() - visibleRange.getLength())
                                   / (thumbAreaSize - thumbSize);
        moveVisibleRangeTo(visibleRange.movedToStartAt(start));
    }
    lastMousePos = position;
}

void TKQScrollBar::mouseUp(const juce::MouseEvent&)
{
    isDraggingThumb = false;
    scaffold->markPaintDirty();
}

void TKQScrollBar::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Small movements count as at least one step: a delta of 0.05 gives 0.5, raised to 1. A delta
    // of 0 moves nothing, and a positive one scrolls towards the start.
    float increment = 10.0f * (vertical ? wheel.deltaY : wheel.deltaX);
    if (increment < 0.0f)
        increment = std::min(increment, -1.0f);
    else if (increment > 0.0f)
        increment = std::max(increment, 1.0f);
    moveVisibleRangeTo(visibleRange - increment * singleStepSize);
}

void TKQScrollBar::mouseMove(const juce::MouseEvent& event)
{
    painter->hover.store(getLocalBounds().contains(event.getPosition()));
}

void TKQScrollBar::mouseEnter(const juce::MouseEvent& event)
{
    mouseMove(event);
    scaffold->markPaintDirty();
}

void TKQScrollBar::mouseExit(const juce::MouseEvent&)
{
    painter->hover.store(false);
    scaffold->markPaintDirty();
}
