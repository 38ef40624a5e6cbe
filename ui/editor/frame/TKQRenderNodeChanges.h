#pragma once

// What tells the editor's timer that the component layers have something new to show.

#include "ui/render/TKQSkiaComponent.h"

#include <vector>

// Whether any layer of the tree is marked for repaint.
bool anyLayerDirty(const std::vector<juce::TKQRenderNode>& nodes);

// Render thread: whether any layer of the tree still wants a frame (marked for repaint, or counting the
// still frames after a move before it is painted again).
bool anyLayerSettling(const std::vector<juce::TKQRenderNode>& nodes);
