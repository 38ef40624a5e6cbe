/*
 * Walks the render node tree depth first and stops at the first layer that says yes, reading the
 * shared scaffolds and changing nothing.
 */
#include "ui/editor/frame/TKQRenderNodeChanges.h"

bool anyLayerDirty(const std::vector<juce::TKQRenderNode>& nodes)
{
    for (const juce::TKQRenderNode& node : nodes)
        if ((node.scaffold != nullptr && node.scaffold->paintDirty.load()) || anyLayerDirty(node.children))
            return true;
    return false;
}

bool anyLayerSettling(const std::vector<juce::TKQRenderNode>& nodes)
{
    for (const juce::TKQRenderNode& node : nodes)
    {
        // A node without a scaffold has no say itself, but its children are still asked.
        if (node.scaffold != nullptr && (node.scaffold->paintDirty.load() || node.scaffold->stillFrames > 0))
            return true;
        if (anyLayerSettling(node.children))
            return true;
    }
    return false;
}
