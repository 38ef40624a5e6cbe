/*
 * Compares trees of render nodes and searches them for layers that still need a frame. The
 * functions recurse through the children and stop at the first node that settles the answer.
 */
#include "ui/editor/TKQRenderNodeChanges.h"

namespace
{
bool sameNode(const juce::TKQRenderNode& a, const juce::TKQRenderNode& b)
{
    // The scaffold is compared by address, so a layer that only needs repainting still counts as
    // the same; anyLayerDirty reports that case.
    return a.scaffold == b.scaffold && a.alpha == b.alpha && a.visible == b.visible && a.focusState == b.focusState
           && a.bounds == b.bounds && a.editorPosition == b.editorPosition && a.clip == b.clip
           && sameRenderNodes(a.children, b.children);
}
}

bool sameRenderNodes(const std::vector<juce::TKQRenderNode>& a, const std::vector<juce::TKQRenderNode>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameNode(a[i], b[i]))
            return false;
    return true;
}

bool anyLayerDirty(const std::vector<juce::TKQRenderNode>& nodes)
{
    // A node without a scaffold can still have children, so they are searched either way.
    for (const juce::TKQRenderNode& node : nodes)
        if ((node.scaffold != nullptr && node.scaffold->paintDirty.load()) || anyLayerDirty(node.children))
            return true;
    return false;
}

bool anyLayerSettling(const std::vector<juce::TKQRenderNode>& nodes)
{
    for (const juce::TKQRenderNode& node : nodes)
    {
        if (node.scaffold != nullptr && (node.scaffold->paintDirty.load() || node.scaffold->stillFrames > 0))
            return true;
        if (anyLayerSettling(node.children))
            return true;
    }
    return false;
}
