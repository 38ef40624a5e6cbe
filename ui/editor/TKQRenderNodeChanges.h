#pragma once

// What tells the editor's timer that the component layers have something new to show.

#include "ui/render/TKQSkiaComponent.h"

#include <vector>

// Whether two node trees place the same layers identically (same Scaffolds, geometry, alpha, visibility,
// focus state, clip and children), so that a frame of the second would composite what the first did.
bool sameRenderNodes(const std::vector<juce::TKQRenderNode>& a, const std::vector<juce::TKQRenderNode>& b);

// Whether any layer of the tree is marked for repaint.
bool anyLayerDirty(const std::vector<juce::TKQRenderNode>& nodes);

// Render thread: whether any layer of the tree still wants a frame (marked for repaint, or counting the
// still frames after a move before it is painted again).
bool anyLayerSettling(const std::vector<juce::TKQRenderNode>& nodes);
