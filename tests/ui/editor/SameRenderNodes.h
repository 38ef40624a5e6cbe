#pragma once

#include "ui/render/TKQSkiaComponent.h"

#include <vector>

// Whether two node trees place the same layers identically (same Scaffolds, geometry, alpha, visibility,
// focus state, clip and children), so that a frame of the second would composite what the first did.
inline bool sameRenderNodes(const std::vector<juce::TKQRenderNode>& a, const std::vector<juce::TKQRenderNode>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const juce::TKQRenderNode& x = a[i];
        const juce::TKQRenderNode& y = b[i];
        if (!(x.scaffold == y.scaffold && x.alpha == y.alpha && x.visible == y.visible && x.focusState == y.focusState
              && x.bounds == y.bounds && x.editorPosition == y.editorPosition && x.clip == y.clip
              && sameRenderNodes(x.children, y.children)))
            return false;
    }
    return true;
}
