/*
 * Checks what the component bases add to juce::Component: repaint marks, animation ticks, clicks
 * passed on to the parent and the reaction to being disabled. None of the components is put on the
 * desktop, so the tests call the handlers themselves or change a property, and read the outcome
 * from counters and flags.
 */
#include "ui/render/TKQComponent.h"
#include "ui/render/TKQSkiaComponent.h"

#include <gtest/gtest.h>

namespace
{
struct ComponentBase : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
};

struct CountingPainter : juce::TKQSkiaComponent::PainterBase
{
    void paint(SkCanvas*) override {}
};

// Hiding, an alpha change and a new painter each mark the layer for repaint, nothing else needed.
TEST_F(ComponentBase, HideAlphaAndPainterSetPaintDirty)
{
    juce::TKQSkiaComponent component;
    EXPECT_TRUE(component.isOpaque());
    // A JUCE component starts out hidden, and hiding it again would change nothing, so it is shown
    // first.
    component.setVisible(true);
    // Clears the mark before each step, so that the step has to set it by itself.
    const auto clean = [&] { component.scaffold->paintDirty.store(false); };

    clean();
    component.setVisible(false);
    EXPECT_TRUE(component.scaffold->paintDirty.load());
    clean();
    component.setAlpha(0.5f);
    EXPECT_TRUE(component.scaffold->paintDirty.load());
    clean();
    auto painter = std::make_shared<CountingPainter>();
    component.setPainter(painter);
    EXPECT_TRUE(component.scaffold->paintDirty.load());
    EXPECT_EQ(component.scaffold->loadPainter(), painter);
}

struct Ticking : juce::TKQComponent
{
    bool updateAnimations(bool force) override
    {
        ++ticks;
        lastForce = force;
        return wantsRepaint;
    }
    int ticks = 0;
    // Starts as true, so that a false can only come from a tick.
    bool lastForce = true;
    bool wantsRepaint = false;
};

// Not showing and not forced: no child is ticked. Forced: every child is ticked, each with false, and
// the results are ORed without stopping early.
TEST_F(ComponentBase, MetaComponentTicksOwnedChildrenOnlyWhenShowingOrForced)
{
    juce::TKQMetaComponent meta;
    auto a = std::make_shared<Ticking>(), b = std::make_shared<Ticking>();
    // The first child is the one that wants a repaint: an OR that stopped early would not reach b.
    a->wantsRepaint = true;
    meta.ownedChildren = { a, b };
    meta.addAndMakeVisible(*a);
    meta.addAndMakeVisible(*b);
    ASSERT_FALSE(meta.isShowing());
    EXPECT_FALSE(meta.updateAnimations(false));
    EXPECT_EQ(a->ticks + b->ticks, 0);
    EXPECT_TRUE(meta.updateAnimations(true));
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(b->ticks, 1);
    EXPECT_FALSE(a->lastForce);
    EXPECT_FALSE(b->lastForce);
}

struct RecordingParent : juce::Component
{
    void mouseDown(const juce::MouseEvent&) override { ++downs; }
    int downs = 0;
};

juce::MouseEvent mouseEventFor(juce::Component& target)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, {}, {}, 1.0f, 0, 0, 0, 0, &target, &target, juce::Time(), {}, juce::Time(), 1, false);
}

TEST_F(ComponentBase, MouseDownBubblesUpThroughComponents)
{
    RecordingParent top;
    juce::TKQComponent middle, leaf;
    top.addAndMakeVisible(middle);
    middle.addAndMakeVisible(leaf);
    // The click climbs two levels, from leaf through middle, and must reach top once, not twice.
    leaf.mouseDown(mouseEventFor(leaf));
    EXPECT_EQ(top.downs, 1);
    juce::TKQComponent orphan;
    // Without a parent there is nothing to pass the click to; the call just has to return.
    orphan.mouseDown(mouseEventFor(orphan));
}

struct SignalCounter : TKQSignals::Trackable
{
    void onChanged() { ++count; }
    int count = 0;
};

// Disabling a parent makes the child stop intercepting clicks, for itself and its children, and tells.
TEST_F(ComponentBase, DisabledParentStopsClickInterception)
{
    juce::Component parent;
    juce::TKQComponent child;
    parent.addAndMakeVisible(child);
    SignalCounter counter;
    child.enablementChangedSignal.connect(&SignalCounter::onChanged, &counter);
    parent.setEnabled(false);
    // Both start out as true, so the false values below must come from the call.
    bool self = true, children = true;
    child.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    EXPECT_EQ(counter.count, 1);
    parent.setEnabled(true);
    child.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(children);
    EXPECT_EQ(counter.count, 2);
}
}
