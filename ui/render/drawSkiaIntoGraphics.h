#pragma once

#include "ui/sk/SkCanvas.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Draws Skia content through a plain JUCE Graphics (popup menus, tooltips, diagnostics): into a cleared
// image at g's physical pixel scale, then the image into area. Message thread. An empty draw function
// throws std::bad_function_call; an empty area draws nothing.
void drawSkiaIntoGraphics(juce::Graphics& g, const std::function<void(SkCanvas*)>& draw, juce::Rectangle<float> area);
