#pragma once

#include "ui/editor/diagnostics/TKQDiagnostic.h"
#include "ui/sk/SkCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The diagnostics menu item's content: the display text with the live loads, redrawn on every paint,
// and after the first click the confirmation that the report was copied. Message thread; drawn
// into a raster image, not through the editor's OpenGL frame.
class TKQDiagnosticTextCaches : public juce::Component
{
public:
    // Measures the text and takes its size; does not touch the load records.
    TKQDiagnosticTextCaches(TKQDiagnostic::Info infoToShow, const std::shared_ptr<juce::TKQCPUUsage>& dsp,
                            const std::shared_ptr<juce::TKQCPUUsage>& gpu, std::function<void()> copy);

    // Copies the report (onCopy), shows the confirmation and passes the click on to the menu item.
    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void draw(SkCanvas* canvas);

    TKQDiagnostic::Info info;
    bool copied = false;
    float contentWidth = 0.0f;
    float contentHeight = 0.0f;
    std::vector<TKQTextRun> runs;
    std::weak_ptr<juce::TKQCPUUsage> dspUsage;
    std::weak_ptr<juce::TKQCPUUsage> gpuUsage;
    std::function<void()> onCopy;

private:
    void drawText(SkCanvas* canvas, int w, uint32_t textColour);
    void drawConfirmation(SkCanvas* canvas, int w, int h, uint32_t textColour, uint32_t background);
};

// Switches both load measurements on and restarts their statistics (the DSP record first), so the
// figures shown are measured from now on. Either record may be null.
void restartLoadMeasurement(juce::TKQCPUUsage* dsp, juce::TKQCPUUsage* gpu);
