#include "ui/controls/widgets/TKQScrollBar.h"
#include "ui/controls/widgets/TKQViewport.h"

#include "ui/controls/PointerEvents.h"
#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class ScrollView : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI messageThread;
};

struct MoveRecorder : TKQSignals::Trackable
{
    void moved(TKQScrollBar*, double start) { starts.push_back(start); }
    std::vector<double> starts;
};

// Records wheel events that a child passed on.
struct WheelParent : juce::Component
{
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

juce::MouseWheelDetails wheel(float dx, float dy) { return { dx, dy, false, false, false }; }

juce::MouseEvent plainEvent(juce::Component& target, juce::Point<float> at, int mods = 0)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(mods), 1.0f, 0,
                            0, 0, 0, &target, &target, juce::Time(), at, juce::Time(), 1, false);
}

// A vertical bar of 8 x length showing visible of total.
std::unique_ptr<TKQScrollBar> verticalBar(int length, double total, double start, double visible)
{
    auto bar = std::make_unique<TKQScrollBar>(true);
    bar->setSize(8, length);
    bar->setRangeLimits(total);
    bar->setCurrentRange(start, start + visible);
    bar->setVisible(true);
    return bar;
}

struct ThumbCase
{
    int length;
    double total, start, visible;
    int thumbAreaSize, thumbStart, thumbSize, minimumThumbSize;
    bool shown;
};
} // namespace

// Thumb size is the visible share of the area (at least twice the thickness), its start the share of
// the scrolled distance; a bar too short for a thumb area centres an empty one; a bar hides while all
// is visible.
TEST_F(ScrollView, ThumbFollowsTheRangesAndTheBarHidesWhenEverythingFits)
{
    const ThumbCase cases[] = {
        { 100, 400, 0, 100, 100, 0, 25, 16, true },
        { 100, 400, 300, 100, 100, 75, 25, 16, true },
        { 100, 400, 250, 100, 100, 63, 25, 16, true }, // 62.5 rounds away from zero
        { 100, 1000, 0, 100, 100, 0, 16, 16, true },   // 10 is below the minimum
        { 100, 1000, 900, 100, 100, 84, 16, 16, true },
        { 100, 100, 0, 100, 100, 0, 100, 16, false }, // fits
        { 47, 400, 0, 100, 0, 23, -1, 16, true },     // 47 < 2 x 8 + 32: no thumb area
    };
    for (const ThumbCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " total " << c.total << " start " << c.start);
        auto bar = verticalBar(c.length, c.total, c.start, c.visible);
        const TKQScrollBar::ThumbRecord thumb = bar->getPainter()->thumb.load();
        EXPECT_EQ(thumb.thumbAreaSize, c.thumbAreaSize);
        EXPECT_EQ(thumb.thumbStart, c.thumbStart);
        EXPECT_EQ(thumb.thumbSize, c.thumbSize);
        EXPECT_EQ(thumb.minimumThumbSize, c.minimumThumbSize);
        EXPECT_EQ(bar->isVisible(), c.shown);
    }
}

// The visible range keeps its length inside the total: pushed back from either end, or the whole total
// when it is longer; a new total pulls the range in and reports the move.
TEST_F(ScrollView, VisibleRangeIsConstrainedToTheTotalKeepingItsLength)
{
    struct Case
    {
        double start, end, expectedStart, expectedEnd;
    };
    const Case cases[] = {
        { 350, 450, 300, 400 },
        { -10, 90, 0, 100 },
        { 120, 220, 120, 220 },
        { -50, 450, 0, 400 },
    };
    for (const Case& c : cases)
    {
        TKQScrollBar bar(true);
        bar.setSize(8, 100);
        bar.setRangeLimits(400);
        bar.setCurrentRange(c.start, c.end);
        EXPECT_EQ(bar.getVisibleRange(), juce::Range<double>(c.expectedStart, c.expectedEnd)) << c.start;
    }

    auto bar = verticalBar(100, 400, 300, 100);
    MoveRecorder recorder;
    bar->moved.connect(&MoveRecorder::moved, &recorder);
    bar->setRangeLimits(400); // unchanged: nothing happens
    bar->setRangeLimits(250);
    EXPECT_EQ(bar->getVisibleRange(), juce::Range<double>(150, 250));
    EXPECT_EQ(recorder.starts, std::vector<double>({ 150.0 }));
}

// A click on the track pages by one visible length and never past the end; a press on the thumb drags
// it in proportion; the wheel moves at least one step per event.
TEST_F(ScrollView, TrackClicksPageThumbDragsAndWheelSteps)
{
    auto bar = verticalBar(100, 400, 250, 100); // thumb 63 .. 88
    MoveRecorder recorder;
    bar->moved.connect(&MoveRecorder::moved, &recorder);
    PointerEvents pointer(*bar);

    bar->mouseDown(pointer.down(4, 95));
    bar->mouseUp(pointer.up(4, 95));
    EXPECT_EQ(bar->getVisibleRange(), juce::Range<double>(300, 400));
    bar->mouseDown(pointer.down(4, 95)); // on the thumb now (75 .. 100): no page
    bar->mouseUp(pointer.up(4, 95));
    bar->mouseDown(pointer.down(4, 10));
    bar->mouseUp(pointer.up(4, 10));
    EXPECT_EQ(bar->getVisibleRange(), juce::Range<double>(200, 300));
    EXPECT_EQ(recorder.starts, std::vector<double>({ 300.0, 200.0 }));

    bar->setCurrentRange(0, 100); // thumb 0 .. 25
    bar->mouseDown(pointer.down(4, 10));
    bar->mouseDrag(pointer.drag(4, 40));
    EXPECT_EQ(bar->getVisibleRange(), juce::Range<double>(120, 220)); // 30 px x 300 / 75
    bar->mouseUp(pointer.up(4, 40, 0, true));
    bar->mouseDrag(pointer.drag(4, 60)); // released: no drag
    EXPECT_EQ(bar->getVisibleRange(), juce::Range<double>(120, 220));

    bar->singleStepSize = 16;
    bar->mouseWheelMove(plainEvent(*bar, { 4, 4 }), wheel(0, -0.05f)); // 10 x delta = -0.5, made -1
    EXPECT_EQ(bar->getVisibleRange().getStart(), 136.0);
    bar->mouseWheelMove(plainEvent(*bar, { 4, 4 }), wheel(0, 0.5f));
    EXPECT_EQ(bar->getVisibleRange().getStart(), 56.0);
    bar->mouseWheelMove(plainEvent(*bar, { 4, 4 }), wheel(0.5f, 0)); // across a vertical bar: nothing
    EXPECT_EQ(bar->getVisibleRange().getStart(), 56.0);
}

namespace
{
struct ViewportCase
{
    const char* name;
    int contentWidth, contentHeight;
    bool allowVertical, allowHorizontal;
    bool vertical, horizontal;
    int holderWidth, holderHeight;
};
} // namespace

// Bars appear only where the content overflows, each taking 8 points from the holder; an overflow
// caused by the other bar counts; a disallowed bar never appears and its overflow is cut.
TEST_F(ScrollView, ViewportShowsTheBarsTheContentNeeds)
{
    const ViewportCase cases[] = {
        { "fits", 100, 100, true, true, false, false, 100, 100 },
        { "one point taller", 90, 101, true, true, true, false, 92, 100 },
        { "taller and full width", 100, 101, true, true, true, true, 92, 92 },
        { "wider", 300, 50, true, true, false, true, 100, 92 },
        { "wider, horizontal not allowed", 300, 300, true, false, true, false, 92, 100 },
        { "no bars allowed", 300, 300, false, false, false, false, 100, 100 },
    };
    for (const ViewportCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TKQViewport viewport;
        viewport.setSize(100, 100);
        viewport.setScrollBarsShown(c.allowVertical, c.allowHorizontal);
        auto content = std::make_shared<juce::Component>();
        content->setSize(c.contentWidth, c.contentHeight);
        viewport.setViewedComponent(content);
        EXPECT_EQ(viewport.getVerticalScrollBar().isVisible(), c.vertical);
        EXPECT_EQ(viewport.getHorizontalScrollBar().isVisible(), c.horizontal);
        EXPECT_EQ(viewport.getContentHolder().getBounds(), juce::Rectangle<int>(0, 0, c.holderWidth, c.holderHeight));
        EXPECT_EQ(viewport.getVerticalScrollBar().getBounds(), juce::Rectangle<int>(c.holderWidth, 0, 8, c.holderHeight));
        EXPECT_EQ(viewport.getViewArea().getPosition(), juce::Point<int>(0, 0));
    }

    TKQViewport empty;
    empty.setSize(100, 100);
    empty.scrollBarMoved(&empty.getVerticalScrollBar(), 40.0); // no content: ignored
    EXPECT_EQ(empty.getContentHolder().getBounds(), juce::Rectangle<int>(0, 0, 100, 100));
}

// The wheel: 224 points per unit, at least one; a horizontal-only bar takes vertical turns; what no
// visible bar can take, and any turn with Command or Option, goes to the parent.
TEST_F(ScrollView, WheelScrollsByItsDeltaOrPassesTheTurnOn)
{
    struct Case
    {
        const char* name;
        int contentWidth, contentHeight;
        bool allowHorizontal;
        float dx, dy;
        int mods;
        juce::Point<int> contentPosition;
        int passedOn;
    };
    const Case cases[] = {
        { "tiny turn scrolls one point", 90, 300, true, 0, -0.001f, 0, { 0, -1 }, 0 },
        { "0.1 scrolls 22 points", 90, 300, true, 0, -0.1f, 0, { 0, -22 }, 0 },
        { "turn up at the top stays", 90, 300, true, 0, 0.1f, 0, { 0, 0 }, 0 },
        { "vertical turn on a horizontal-only view", 300, 50, true, 0, -0.1f, 0, { -22, 0 }, 0 },
        { "horizontal turn without a horizontal bar", 300, 300, false, -0.1f, 0, 0, { 0, 0 }, 1 },
        { "both bars, both deltas", 300, 300, true, -0.1f, -0.05f, 0, { -22, -11 }, 0 },
        { "shift turns vertical into horizontal", 300, 300, true, 0, -0.1f, juce::ModifierKeys::shiftModifier, { -22, 0 }, 0 },
        { "command goes to the parent", 90, 300, true, 0, -0.1f, juce::ModifierKeys::commandModifier, { 0, 0 }, 1 },
        { "fits: goes to the parent", 90, 90, true, 0, -0.1f, 0, { 0, 0 }, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WheelParent parent;
        TKQViewport viewport;
        parent.addAndMakeVisible(viewport);
        viewport.setSize(100, 100);
        viewport.setScrollBarsShown(true, c.allowHorizontal);
        auto content = std::make_shared<juce::Component>();
        content->setSize(c.contentWidth, c.contentHeight);
        viewport.setViewedComponent(content);
        viewport.mouseWheelMove(plainEvent(viewport, { 50, 50 }, c.mods), wheel(c.dx, c.dy));
        EXPECT_EQ(content->getPosition(), c.contentPosition);
        EXPECT_EQ(parent.wheels, c.passedOn);
        EXPECT_EQ(viewport.getViewArea().getPosition(), -c.contentPosition);
    }
}

// The bars and the content stay in step: a track click scrolls the content by one page, a shrinking
// content pulls the view back to its end, and a new content starts at the top.
TEST_F(ScrollView, ContentFollowsTheBarAndItsOwnSize)
{
    TKQViewport viewport;
    viewport.setSize(100, 100);
    viewport.setScrollBarsShown(true, false);
    auto content = std::make_shared<juce::Component>();
    content->setSize(90, 300);
    viewport.setViewedComponent(content);

    TKQScrollBar& bar = viewport.getVerticalScrollBar();
    PointerEvents pointer(bar);
    bar.mouseDown(pointer.down(4, 90)); // below the thumb (0 .. 33)
    EXPECT_EQ(content->getY(), -100);
    EXPECT_EQ(viewport.getViewArea(), juce::Rectangle<int>(0, 100, 90, 100));
    bar.mouseDown(pointer.down(4, 90));
    bar.mouseDown(pointer.down(4, 99));
    EXPECT_EQ(content->getY(), -200);
    EXPECT_EQ(bar.getVisibleRange(), juce::Range<double>(200, 300));

    content->setSize(90, 150);
    EXPECT_EQ(content->getY(), -50);
    EXPECT_EQ(bar.getVisibleRange(), juce::Range<double>(50, 150));
    EXPECT_EQ(viewport.getViewArea(), juce::Rectangle<int>(0, 50, 90, 100));

    auto next = std::make_shared<juce::Component>();
    next->setBounds(0, -120, 90, 400);
    viewport.setViewedComponent(next);
    EXPECT_EQ(next->getPosition(), juce::Point<int>(0, 0));
    EXPECT_FALSE(content->isParentOf(next.get()));
    EXPECT_EQ(content->getParentComponent(), nullptr);
    EXPECT_EQ(bar.getVisibleRange(), juce::Range<double>(0, 100));
}

// Two vertical bars (plain, hovered) and a horizontal one over a light panel: the 1-point track line on
// the left edge, the thumb inset by 1 at its ends and from x 2 to width - 1; a bar without room for a
// thumb draws nothing.
TEST_F(ScrollView, BarGolden)
{
    TestRaster raster(80, 110);
    raster.canvas()->clear(0xffe6e9ed);
    auto paintAt = [&](TKQScrollBar& bar, float x, float y) {
        bar.scaffold->bounds = bar.getBounds().withPosition(0, 0);
        raster.canvas()->save();
        raster.canvas()->translate(x, y);
        bar.getPainter()->paint(raster.canvas());
        raster.canvas()->restore();
    };

    auto plain = verticalBar(100, 400, 100, 100);
    auto hovered = verticalBar(100, 400, 300, 100);
    hovered->mouseEnter(plainEvent(*hovered, { 4, 90 }));
    auto tooShort = verticalBar(40, 400, 0, 100);
    TKQScrollBar horizontal(false);
    horizontal.setSize(60, 8);
    horizontal.setRangeLimits(300);
    horizontal.setCurrentRange(100, 200);
    horizontal.setVisible(true);

    paintAt(*plain, 5, 5);
    paintAt(*hovered, 20, 5);
    paintAt(*tooShort, 35, 5);
    paintAt(horizontal, 10, 100);
    EXPECT_GOLDEN(raster, "scroll_bars");
}
