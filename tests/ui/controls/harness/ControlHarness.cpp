// A live window with a blank control (Bit Depth, typed choice numbers) and a sketch control (Noise
// Shaping) over a sketch area, with the focus-ring overlay, ticked every 16 ms as the editor does and
// drawn through the raster bridge. A third row shows Dither Amount locked and dimmed.
// Usage: qvn_control_harness <status file>. The status file is rewritten whenever something shown
// changes: "bd=<plain> ns=<plain> hover=<level> begins=<n> ends=<n> focus=<blank|sketch|none> ring=<n>",
// where begins and ends count Bit Depth's change gestures and ring counts the overlay's repaints.
#include "ui/controls/parameter/TKQControlPainter.h"
#include "ui/controls/overlays/TKQFocusRingParent.h"
#include "ui/controls/kinds/TKQSketchControl.h"

#include "ui/render/BareXServer.h"
#include "plugin/TKQAudioParameter.h"
#include "product/ProductDSPDefinition.h"
#include "ui/render/drawSkiaIntoGraphics.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <iostream>

namespace juce
{
// JUCE's own step of its message loop (the loops that run it are left out of this build).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
float plainValue(const juce::TKQAudioParameter& parameter)
{
    return parameter.getValue() * paramSpecs[static_cast<size_t>(parameter.index)].maxValue;
}

TKQControl::ControlOptions choiceNumbers()
{
    TKQControl::ControlOptions options;
    options.entryMode = TKQEntryMode::choiceNumbers;
    return options;
}

// Counts the change gestures of one parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }
    int begins = 0;
    int ends = 0;
};

class HarnessWindow : public juce::Component, private juce::Timer
{
public:
    explicit HarnessWindow(juce::String statusPath) : statusFile(std::move(statusPath))
    {
        setName("Qvn Control Harness");
        setWantsKeyboardFocus(true);
        bitDepth.addListener(&gestures);

        // The value boxes of the rows: rings around them, and the sketch control's text and clicks.
        const TKQSketchControl::ControlPainter::Rect valueBox { 95, 18, 100, 29 };
        for (TKQControl* control : { static_cast<TKQControl*>(&blank), static_cast<TKQControl*>(&sketchControl) })
        {
            control->focusRingData->x = valueBox.x;
            control->focusRingData->y = valueBox.y;
            control->focusRingData->width = valueBox.width;
            control->focusRingData->height = valueBox.height;
            control->focusRingData->cornerRadius = 4;
            control->focusRingData->visible = true;
        }
        // English, light theme, hover markers on; the parameters' activity as the editor's timer applies it.
        for (TKQControl* control : { static_cast<TKQControl*>(&blank), static_cast<TKQControl*>(&sketchControl),
                                     static_cast<TKQControl*>(&dimmed) })
        {
            control->setLanguageAndTheme(0, 1);
            control->updateParameterActivity();
        }
        sketchControl.getControlPainter()->setDrawRect(valueBox);
        sketchControl.getControlPainter()->setHitRect(valueBox);

        blank.setBounds(16, 16, 211, 65);
        sketchArea.setBounds(16, 97, 211, 65);
        sketchControl.setBounds(16, 97, 211, 65);
        dimmed.setBounds(16, 178, 211, 65);
        addAndMakeVisible(blank);
        addAndMakeVisible(sketchArea);
        addAndMakeVisible(sketchControl);
        addAndMakeVisible(dimmed);
        dimmed.setLocked(true);
        dimmed.disabledBy[1].store(true);
        dimmed.updateDimmedState();

        setBounds(0, 0, 243, 259);
        addToDesktop(0);
        setVisible(true);
        startTimer(16);
    }

    ~HarnessWindow() override { bitDepth.removeListener(&gestures); }

    // The controls' own JUCE painting is not this harness's; their painters draw over them.
    void paintOverChildren(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xffe6e9ed));
        for (TKQControl* control : { static_cast<TKQControl*>(&blank), static_cast<TKQControl*>(&sketchControl),
                                     static_cast<TKQControl*>(&dimmed) })
            drawSkiaIntoGraphics(
                g, [control](SkCanvas* c) { control->getPainter()->paint(c); }, control->getBounds().toFloat());
        if (ringOwner != nullptr)
        {
            const auto area = ringOwner->getBounds().toFloat().expanded(TKQFocusRingParent::margin);
            drawSkiaIntoGraphics(
                g, [this](SkCanvas* c) { overlay.getPainter()->paint(c); }, area);
            ++ringFrames;
        }
    }

private:
    // The editor's tick: poll the parameters, tick the controls, hand the focused ring to the overlay.
    void timerCallback() override
    {
        blank.setNormalisedValue(bitDepth.getValue());
        sketchControl.setNormalisedValue(noiseShaping.getValue());
        for (TKQControl* control : { static_cast<TKQControl*>(&blank), static_cast<TKQControl*>(&sketchControl),
                                     static_cast<TKQControl*>(&dimmed) })
        {
            control->updateAnimations(false);
            if (control->takeValueTextDirty())
                control->rebuildValueText();
        }

        auto* focused = dynamic_cast<TKQControl*>(juce::Component::getCurrentlyFocusedComponent());
        ringOwner = focused;
        overlay.setRingData(focused != nullptr ? focused->focusRingData : nullptr);
        overlay.syncPainter(focused != nullptr ? focused->focusRingData.get() : nullptr);
        repaint();
        writeStatus(focused);
    }

    void writeStatus(const TKQControl* focused)
    {
        const juce::String focus = focused == &blank ? "blank" : focused == &sketchControl ? "sketch"
                                                                                           : "none";
        const juce::String status = "bd=" + juce::String(plainValue(bitDepth), 0) + " ns=" + juce::String(plainValue(noiseShaping), 0)
                                    + " hover=" + juce::String(blank.getPainter()->getHoverLevel(), 2)
                                    + " begins=" + juce::String(gestures.begins) + " ends=" + juce::String(gestures.ends)
                                    + " focus=" + focus + " ring=" + juce::String(ringFrames) + "\n";
        if (status == lastStatus)
            return;
        lastStatus = status;
        const juce::File file(statusFile), temporary(statusFile + ".new");
        if (temporary.replaceWithText(status))
            temporary.moveFileTo(file);
    }

    const juce::String statusFile;
    juce::TKQAudioParameter bitDepth { 1, 3.0f }, ditherAmount { 2, 2.0f }, noiseShaping { 4, 0.0f };
    GestureCounter gestures;
    TKQBlankControl blank { &bitDepth, 1, choiceNumbers() };
    juce::Component sketchArea;
    TKQSketchControl sketchControl { &noiseShaping, 4, &sketchArea };
    TKQBlankControl dimmed { &ditherAmount, 2, {} };
    TKQFocusRingParent overlay;
    const TKQControl* ringOwner = nullptr;
    int ringFrames = 0;
    juce::String lastStatus;
};
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: qvn_control_harness <status file>\n";
        return 2;
    }
    if (!prepareBareXServerForJuceWindows())
    {
        std::cerr << "qvn_control_harness: no display\n";
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    HarnessWindow window(argv[1]);
    for (;;)
        juce::dispatchNextMessageOnSystemQueue(false);
}
