#pragma once

#include "ui/controls/widgets/TKQScrollBar.h"
#include "ui/render/TKQSkiaComponent.h"

#include "base/TKQSignals.h"

#include <memory>

// Shows part of a larger content component and moves it for the scroll bars (right and bottom, 8
// points thick, hidden while the content fits), the mouse wheel and changes of the content's size.
// Message thread.
class TKQViewport : public juce::TKQSkiaComponent, public TKQSignals::Trackable, public juce::ComponentListener
{
public:
    static constexpr int barThickness = 8;
    static constexpr double singleStep = 16.0;
    static constexpr float wheelFactor = 14.0f * 16.0f;

    TKQViewport();
    ~TKQViewport() override;

    // A new content starts scrolled to the top left.
    void setViewedComponent(std::shared_ptr<juce::Component> newContent);
    void setScrollBarsShown(bool vertical, bool horizontal);
    void updateVisibleArea();
    // The content's top left that puts view position (content coordinates) at the viewport's top left.
    juce::Point<int> viewportPosToCompPos(juce::Point<int> position) const;
    void scrollBarMoved(TKQScrollBar* bar, double newStart);

    void resized() override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;

    const std::shared_ptr<juce::Component>& getViewedComponent() const { return content; }
    // The part of the content shown: x, y = the view position.
    juce::Rectangle<int> getViewArea() const { return lastVisibleArea; }
    TKQScrollBar& getVerticalScrollBar() { return *verticalScrollBar; }
    TKQScrollBar& getHorizontalScrollBar() { return *horizontalScrollBar; }
    juce::Component& getContentHolder() { return contentHolder; }

private:
    void moveContentTo(juce::Point<int> viewPosition);

    std::unique_ptr<TKQScrollBar> verticalScrollBar;
    std::unique_ptr<TKQScrollBar> horizontalScrollBar;
    juce::Component contentHolder;
    std::shared_ptr<juce::Component> content;
    juce::Rectangle<int> lastVisibleArea;
    bool showHorizontalScrollbar = true;
    bool showVerticalScrollbar = true;
};
