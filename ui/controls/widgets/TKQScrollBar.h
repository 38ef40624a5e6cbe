#pragma once

#include "ui/render/TKQComponent.h"

#include "base/TKQSignals.h"

#include <atomic>
#include <cstdint>
#include <memory>

// A scroll bar without arrow buttons: a 1-point track line and a rounded thumb. It hides itself while
// everything fits. Message thread, except the painter (render thread).
class TKQScrollBar : public juce::TKQComponent
{
public:
    // What the painter needs of the thumb, handed over whole with one 16-byte compare-and-swap.
    struct ThumbRecord
    {
        int32_t thumbAreaSize = 0;
        int32_t thumbStart = 0;
        int32_t thumbSize = 0;
        int32_t minimumThumbSize = 0;
    };

    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        explicit Painter(bool vertical) : vertical(vertical) {}
        void paint(SkCanvas* canvas) override;

        const bool vertical;
        std::atomic<bool> hover { false };
        std::atomic<ThumbRecord> thumb;
    };

    explicit TKQScrollBar(bool vertical);

    // The total range becomes (0, maximum); the visible range keeps its length inside it.
    void setRangeLimits(double maximum);
    // Constrained to the total range, keeping the length; emits moved when the visible range changed.
    void setCurrentRange(double start, double end);
    // The owner's wish: the bar still hides while the whole range is visible.
    void setVisible(bool shouldBeVisible) override;

    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    juce::Range<double> getTotalRange() const { return totalRange; }
    juce::Range<double> getVisibleRange() const { return visibleRange; }
    bool isVertical() const { return vertical; }
    const std::shared_ptr<Painter>& getPainter() const { return painter; }

    // Emitted with (this bar, new visible start) when the bar moved the visible range.
    TKQSignals::Signal<void(TKQScrollBar*, double)> moved;
    double singleStepSize = 0.1;

private:
    bool wantsToBeShown() const;
    void moveVisibleRangeTo(juce::Range<double> range);
    void updateThumbPosition();
    void publishThumb();
    int positionAlongBar(const juce::MouseEvent& event) const;

    std::shared_ptr<Painter> painter;
    juce::Range<double> totalRange { 0.0, 1.0 };
    juce::Range<double> visibleRange { 0.0, 1.0 };
    double dragStartRange = 0.0;
    int dragStartMousePos = 0;
    int lastMousePos = 0;
    int thumbAreaStart = 0;
    int thumbAreaSize = 0;
    int thumbStart = 0;
    int thumbSize = 0;
    int minimumThumbSize = 0;
    const bool vertical;
    bool isDraggingThumb = false;
    bool userVisibilityFlag = false;
};
