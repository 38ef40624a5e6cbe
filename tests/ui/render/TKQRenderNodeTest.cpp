#include "ui/render/TKQSkiaComponent.h"

#include <gtest/gtest.h>

namespace
{
struct RenderNodes : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
};

juce::Rectangle<float> rectOf(float x, float y, float w, float h) { return { x, y, w, h }; }

// Under a 200 x 100 root: a plain container at (10, 10, 100, 50) holding a Skia child that sticks out
// of it; a Skia child partly outside the root; one entirely outside; one hidden.
TEST_F(RenderNodes, ContainersFlattenAndClipsFollowTheVisibleParts)
{
    juce::Component root, container;
    juce::TKQSkiaComponent inContainer, partly, outside, hidden;
    root.setBounds(0, 0, 200, 100);
    container.setBounds(10, 10, 100, 50);
    inContainer.setBounds(80, 20, 40, 20);
    partly.setBounds(180, 90, 40, 20);
    outside.setBounds(300, 0, 10, 10);
    hidden.setBounds(0, 0, 10, 10);
    root.addAndMakeVisible(container);
    container.addAndMakeVisible(inContainer);
    root.addAndMakeVisible(partly);
    root.addAndMakeVisible(outside);
    root.addChildComponent(hidden);

    std::vector<juce::TKQRenderNode> nodes;
    juce::collectRenderNodes(nodes, root, {});
    ASSERT_EQ(nodes.size(), 2u);
    // The container gives no node; its Skia child is clipped by it (20 of 40 points wide fit).
    EXPECT_EQ(nodes[0].scaffold, inContainer.scaffold);
    EXPECT_EQ(nodes[0].clip, rectOf(0, 0, 20, 20));
    EXPECT_EQ(nodes[0].bounds, juce::Rectangle<int>(80, 20, 40, 20));
    EXPECT_EQ(nodes[1].scaffold, partly.scaffold);
    EXPECT_EQ(nodes[1].clip, rectOf(0, 0, 20, 10));
}

TEST_F(RenderNodes, NestedNodesCarryAlphaEditorPositionAndFocus)
{
    struct Editor : juce::Component
    {
    } top;
    juce::TKQSkiaComponent outer, inner;
    top.setBounds(0, 0, 300, 300);
    outer.setBounds(20, 30, 200, 200);
    inner.setBounds(5, 6, 50, 50);
    top.addAndMakeVisible(outer);
    outer.addAndMakeVisible(inner);
    outer.setTransform(juce::AffineTransform::scale(2.0f));
    inner.setAlpha(0.5f);

    std::vector<juce::TKQRenderNode> nodes;
    juce::collectRenderNodes(nodes, top, {});
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_EQ(nodes[0].children.size(), 1u);
    const juce::TKQRenderNode& child = nodes[0].children[0];
    // JUCE keeps alpha as a byte.
    EXPECT_FLOAT_EQ(child.alpha, 128.0f / 255.0f);
    EXPECT_TRUE(child.visible);
    // Inner's origin: (5, 6) inside outer, moved by outer's position and then its scale.
    EXPECT_EQ(child.editorPosition, juce::Point<float>(50, 72));
    EXPECT_EQ(nodes[0].focusState, 0);
}
}

// A field loses the focus while a frame painted from the earlier description, with the focus still on it,
// takes the layer's repaint mark: the next description alone must repaint it without the focus look.
TEST_F(RenderNodes, AFocusChangeInTheDescriptionRepaintsTheLayer)
{
    juce::TKQSkiaComponent field, caret;
    juce::TKQRenderNode node;
    node.scaffold = field.scaffold;
    node.focusState = 2;
    juce::TKQRenderNode child;
    child.scaffold = caret.scaffold;
    child.focusState = 1;
    node.children.push_back(child);
    field.scaffold->syncFromNode(node);

    const auto marks = [&] {
        const bool both[] { field.scaffold->paintDirty.exchange(false), caret.scaffold->paintDirty.exchange(false) };
        return std::pair { both[0], both[1] };
    };
    marks();
    field.scaffold->syncFromNode(node);
    EXPECT_EQ(marks(), std::pair(false, false)) << "the same focus repaints nothing";

    node.focusState = 0;
    node.children[0].focusState = 0;
    field.scaffold->syncFromNode(node);
    EXPECT_EQ(marks(), std::pair(true, true));
    EXPECT_EQ(caret.scaffold->focusState, 0);
}
