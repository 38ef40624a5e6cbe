/*
 * Tests the two decisions behind drawing on demand: when a tick asks for a frame, and whether the
 * tree of render nodes has changed. The gate is driven with made-up times in nanoseconds and needs
 * no render thread. The node tests build trees by hand or collect them from components without a
 * window. The refresh test relies on sameRenderNodes, which has its own test before it.
 */
#include "ui/editor/frame/TKQRenderNodeChanges.h"
#include "ui/editor/frame/TKQFrameGate.h"

#include "SameRenderNodes.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int64_t ms = 1'000'000;

// One tick after another: what is new at each, when the render thread started and ended frames, and
// whether the tick asks for a frame.
TEST(FrameGate, AsksForAFrameOnlyForSomethingNewAndNeverWithinFourMillisecondsOfARender)
{
    TKQFrameGate gate;
    // Kept across steps: a step without a render is measured from the last one that had one. At
    // 180 ms that is 161 ms, a gap of 19 ms, so the frame refused at 164 ms goes out.
    int64_t lastRenderStart = 0;
    struct Step
    {
        int64_t now;
        bool somethingNew;
        int64_t renderStart; // -1: no render before this tick
        bool renderWantsMore;
        bool requested;
        const char* what;
    };
    const Step steps[] = {
        { 100 * ms, false, -1, false, true, "the first frame is owed" },
        { 116 * ms, false, 110 * ms, false, false, "idle: nothing rendered" },
        { 132 * ms, false, -1, false, false, "still idle" },
        { 148 * ms, true, -1, false, true, "a layer changed" },
        { 164 * ms, true, 161 * ms, false, false, "new again, but a render began 3 ms ago" },
        { 180 * ms, false, -1, false, true, "the owed frame goes out on the next tick" },
        { 196 * ms, false, 182 * ms, true, true, "the render thread wants another (sketch fading)" },
        { 212 * ms, false, 200 * ms, false, false, "settled" },
        { 228 * ms, false, 226 * ms, true, false, "wanted, but within 4 ms" },
        { 244 * ms, false, -1, false, true, "the wish is kept until it can be asked" },
    };
    for (const Step& s : steps)
    {
        if (s.renderStart >= 0)
        {
            // The render's end is reported before the tick asks, so that its wish counts in the
            // same tick: the render begun at 182 ms wants more, and the tick at 196 ms asks
            // although nothing is new.
            lastRenderStart = s.renderStart;
            gate.renderEnded(s.renderWantsMore);
        }
        EXPECT_EQ(gate.shouldRequestFrame(s.somethingNew, s.now, lastRenderStart), s.requested) << s.what;
    }
}

TEST(FrameGate, TheGuardIsMoreThan3999999Nanoseconds)
{
    TKQFrameGate gate;
    EXPECT_FALSE(gate.shouldRequestFrame(true, 10 * ms + 3'999'999, 10 * ms));
    // Passes false for something new: the request refused one nanosecond earlier is still owed,
    // and a gap of exactly 4'000'000 is enough.
    EXPECT_TRUE(gate.shouldRequestFrame(false, 10 * ms + 4'000'000, 10 * ms));
}

struct Layer : juce::TKQSkiaComponent
{
};

TEST(FrameDescription, NodeTreesCompareByEveryFieldTheCompositeUses)
{
    Layer a, b;
    juce::TKQRenderNode node;
    node.scaffold = a.scaffold;
    node.bounds = { 0, 0, 10, 10 };
    node.clip = { 0, 0, 10, 10 };
    node.visible = true;
    juce::TKQRenderNode child = node;
    // Needs a scaffold different from the parent's, or the last change below, which copies it to
    // the parent, would change nothing.
    child.scaffold = b.scaffold;
    node.children = { child };
    const std::vector<juce::TKQRenderNode> tree { node };

    EXPECT_TRUE(sameRenderNodes(tree, tree));
    EXPECT_FALSE(sameRenderNodes(tree, {}));
    using Change = void (*)(juce::TKQRenderNode&);
    // Each entry must set a value the tree doesn't already hold, such as width 11 against 10. A
    // failure names the entry by its index from 0, so change 6 is the child's x.
    const Change changes[] = {
        [](juce::TKQRenderNode& n) { n.alpha = 0.5f; },
        [](juce::TKQRenderNode& n) { n.visible = false; },
        [](juce::TKQRenderNode& n) { n.focusState = 1; },
        [](juce::TKQRenderNode& n) { n.bounds.setWidth(11); },
        [](juce::TKQRenderNode& n) { n.editorPosition.x = 0.25f; },
        [](juce::TKQRenderNode& n) { n.clip.setHeight(4.0f); },
        [](juce::TKQRenderNode& n) { n.children[0].bounds.setX(1); },
        [](juce::TKQRenderNode& n) { n.children.clear(); },
        [](juce::TKQRenderNode& n) { n.scaffold = n.children[0].scaffold; },
    };
    for (size_t i = 0; i < std::size(changes); ++i)
    {
        std::vector<juce::TKQRenderNode> other = tree;
        changes[i](other[0]);
        EXPECT_FALSE(sameRenderNodes(tree, other)) << "change " << i;
    }
}

// The tick refreshes one node tree in place; after each change to the components it must equal a fresh
// collection and say whether anything changed.
TEST(FrameDescription, NodesRefreshedInPlaceEqualAFreshCollectionAndSayWhetherTheyChanged)
{
    juce::Component root, container;
    Layer inContainer, outer, inner, hidden, added;
    root.setBounds(0, 0, 300, 200);
    container.setBounds(100, 20, 50, 50);
    inContainer.setBounds(10, 10, 80, 20);
    outer.setBounds(0, 40, 120, 80);
    inner.setBounds(5, 5, 40, 40);
    hidden.setBounds(0, 0, 10, 10);
    added.setBounds(200, 150, 30, 30);
    root.addAndMakeVisible(container);
    container.addAndMakeVisible(inContainer);
    root.addAndMakeVisible(outer);
    outer.addAndMakeVisible(inner);
    // Added without being made visible; JUCE components start hidden, which leaves a later step
    // something to show.
    root.addChildComponent(hidden);

    std::vector<juce::TKQRenderNode> nodes;
    EXPECT_TRUE(juce::refreshRenderNodes(nodes, root, {})) << "the first refresh fills an empty tree";
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool changed;
    };
    // The steps build on each other: the removal takes out what the step before it added. The
    // transform leaves the inner layer's own bounds alone, yet its corner moves in the root from
    // (6, 45) to (12, 90).
    const Step steps[] = {
        { "nothing", [] {}, false },
        { "a nested layer moves", [&] { inner.setTopLeftPosition(6, 5); }, true },
        { "nothing again", [] {}, false },
        { "alpha", [&] { outer.setAlpha(0.5f); }, true },
        { "the plain container moves: its layer's clip and position", [&] { container.setTopLeftPosition(90, 20); }, true },
        { "the parent's transform moves the nested layer's editor position", [&] { outer.setTransform(juce::AffineTransform::scale(2.0f)); }, true },
        { "a hidden layer shows", [&] { hidden.setVisible(true); }, true },
        { "a layer is added", [&] { root.addAndMakeVisible(added); }, true },
        { "a layer is removed", [&] { root.removeChildComponent(&added); }, true },
        { "a layer is hidden", [&] { outer.setVisible(false); }, true },
        { "nothing at the end", [] {}, false },
    };
    for (const Step& step : steps)
    {
        step.change();
        EXPECT_EQ(juce::refreshRenderNodes(nodes, root, {}), step.changed) << step.what;
        // The right answer isn't enough: a refresh that reports the change but leaves an old node
        // behind differs from this fresh tree.
        std::vector<juce::TKQRenderNode> fresh;
        juce::collectRenderNodes(fresh, root, {});
        EXPECT_TRUE(sameRenderNodes(nodes, fresh)) << step.what;
    }
}

TEST(FrameDescription, DirtyAndSettlingLayersAreFoundAnywhereInTheTree)
{
    Layer parent, child;
    juce::TKQRenderNode node;
    node.scaffold = parent.scaffold;
    juce::TKQRenderNode inner;
    inner.scaffold = child.scaffold;
    node.children = { inner };
    const std::vector<juce::TKQRenderNode> tree { node };

    // Cleared first so that what follows rests on the child alone. The nodes refer to the layers'
    // scaffolds, so later changes are seen without building the tree again.
    parent.scaffold->paintDirty.store(false);
    child.scaffold->paintDirty.store(false);
    EXPECT_FALSE(anyLayerDirty(tree));
    EXPECT_FALSE(anyLayerSettling(tree));

    child.scaffold->stillFrames = 2; // moved, not yet painted again
    EXPECT_FALSE(anyLayerDirty(tree));
    EXPECT_TRUE(anyLayerSettling(tree));

    // With the still count back at 0, marking the child dirty is enough for both answers: a dirty
    // layer also counts as settling.
    child.scaffold->stillFrames = 0;
    child.scaffold->markPaintDirty();
    EXPECT_TRUE(anyLayerDirty(tree));
    EXPECT_TRUE(anyLayerSettling(tree));
}
}
