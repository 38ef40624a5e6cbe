#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's tooltip window. It takes no clicks within 12 points of its edge, so a click aimed just
// past a tip's corner reaches the control under it. Message thread.
class TKQTooltipWindow : public juce::TooltipWindow
{
public:
    using juce::TooltipWindow::TooltipWindow;

    bool hitTest(int x, int y) override;

    // Whether a point of a window of this size lies inside its clickable middle.
    static bool isInsideClickableArea(int x, int y, int width, int height);
};
