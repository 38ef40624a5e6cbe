#pragma once

// A tooltip client that shows its tip only while the pointer rests over the control's value area (and
// tooltips are switched on). JUCE's tooltip window shows the visible tip, which is empty otherwise.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class TKQTooltipClient : public juce::SettableTooltipClient
{
public:
    // Replaces the stored tip when it differs; a shown tip changes with it.
    void setStoredTip(const juce::String& tip);
    const juce::String& getStoredTip() const { return storedTip; }

    void showTip();
    void hideTip();
    bool isTipShown() const { return tipShown; }

    // Pointer events of the control.
    void pointerEntered() { mouseInside = true; }
    void pointerLeft();
    // The pointer moved; overValueArea: it is over the area the tip belongs to.
    void pointerMoved(bool overValueArea, bool tooltipsEnabled);
    bool isMouseInside() const { return mouseInside; }

private:
    bool mouseInside = false;
    bool tipShown = false;
    juce::String storedTip;
};
