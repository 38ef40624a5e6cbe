/*
 * Keeps the stored tip apart from the visible one, so the text can change while hidden and appears
 * only when pointerMoved allows it.
 */
#include "ui/controls/overlays/TKQTooltipClient.h"

void TKQTooltipClient::setStoredTip(const juce::String& tip)
{
    if (tip == storedTip)
        return;
    storedTip = tip;
    if (tipShown)
        setTooltip(storedTip);
}

void TKQTooltipClient::showTip()
{
    setTooltip(storedTip);
    tipShown = true;
}

void TKQTooltipClient::hideTip()
{
    setTooltip({});
    tipShown = false;
}

void TKQTooltipClient::pointerLeft()
{
    if (tipShown)
        hideTip();
    // Moves after this show nothing until pointerEntered is called again.
    mouseInside = false;
}

void TKQTooltipClient::pointerMoved(bool overValueArea, bool tooltipsEnabled)
{
    if (overValueArea && tooltipsEnabled)
    {
        if (mouseInside && !tipShown)
            showTip();
    }
    else if (tipShown)
        hideTip();
}
