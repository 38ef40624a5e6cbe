/*
 * Limits the tooltip window's hit test to its middle.
 */
#include "ui/controls/overlays/TKQTooltipWindow.h"

bool TKQTooltipWindow::isInsideClickableArea(int x, int y, int width, int height)
{
    if (x <= 11 || y <= 11)
        return false;
    // At width 100, x from 12 to 87 counts; below 25 wide, no x passes both tests.
    if (x >= (width >= 25 ? width - 12 : 12))
        return false;
    return y < (height >= 25 ? height - 12 : 12);
}

bool TKQTooltipWindow::hitTest(int x, int y)
{
    return isInsideClickableArea(x, y, getWidth(), getHeight()) && juce::TooltipWindow::hitTest(x, y);
}
