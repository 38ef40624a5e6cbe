/*
 * Pins down two parts of the tooltip overlay: a static hit test that turns a point and a window
 * size into a yes or no, and a client whose offered text depends on where the pointer is. The hit
 * test runs from a table of points around the edges. The client test is one continuous sequence,
 * so each expectation rests on the enter, move and leave calls before it.
 */
#include "ui/controls/overlays/TKQTooltipClient.h"
#include "ui/controls/overlays/TKQTooltipWindow.h"

#include <gtest/gtest.h>

TEST(TKQTooltipWindow, TakesNoClicksWithinTwelvePointsOfItsEdge)
{
    struct Case
    {
        int x, y, width, height;
        bool inside;
    };
    // The near bound is inclusive and the far one exclusive: at width 200, x may run from 12 to
    // 187, since 200 - 12 is 188.
    const Case cases[] = {
        { 5, 5, 200, 40, false },
        { 188, 20, 200, 40, false },
        { 187, 20, 200, 40, true },
        { 12, 12, 200, 40, true },
        { 11, 20, 200, 40, false },
        { 20, 11, 200, 40, false },
        { 20, 27, 200, 40, true },
        { 20, 28, 200, 40, false },
        // Narrower than 25 points: the far edge sits at 12, so nothing is clickable.
        { 12, 12, 24, 40, false },
        { 20, 12, 200, 24, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKQTooltipWindow::isInsideClickableArea(c.x, c.y, c.width, c.height), c.inside)
            << c.x << "," << c.y << " in " << c.width << " x " << c.height;
}

TEST(TKQTooltipClient, TheTipShowsOnlyOverTheValueAreaWhileTooltipsAreOn)
{
    TKQTooltipClient client;
    client.setStoredTip("Bit Depth");
    client.pointerMoved(true, true);
    EXPECT_TRUE(client.getTooltip().isEmpty()) << "not inside yet";

    client.pointerEntered();
    client.pointerMoved(false, true);
    EXPECT_TRUE(client.getTooltip().isEmpty());
    client.pointerMoved(true, false);
    EXPECT_TRUE(client.getTooltip().isEmpty()) << "tooltips switched off";
    client.pointerMoved(true, true);
    EXPECT_EQ(client.getTooltip(), "Bit Depth");
    // No pointer move follows, so the new text must reach a tip that is already shown.
    client.setStoredTip("Dither Amount");
    EXPECT_EQ(client.getTooltip(), "Dither Amount") << "a shown tip follows its text";
    client.pointerMoved(false, true);
    EXPECT_TRUE(client.getTooltip().isEmpty());
    EXPECT_FALSE(client.isTipShown());

    client.pointerMoved(true, true);
    client.pointerLeft();
    EXPECT_TRUE(client.getTooltip().isEmpty());
    EXPECT_FALSE(client.isMouseInside());
}
