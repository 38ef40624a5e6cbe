#pragma once

#include "FrameMeter.h"
#include "ui/editor/TKQAudioProcessorEditor.h"

#include <cstdint>
#include <functional>

// The plug-in's editor with editor_host's meter around its timer tick and its render callback (message
// and render thread), and the ticks a host's parameter change takes to reach the editor's control.
class MeasuredEditor : public TKQAudioProcessorEditor
{
public:
    // seen(index, ticks) runs on the message thread once a followed change has reached its control;
    // afterTick(), when given, after every tick of the editor.
    MeasuredEditor(juce::TKQAudioProcessor& processor, FrameMeter& meter,
                   std::function<void(uint32_t index, int ticks)> seen, std::function<void()> afterTick = {});

    void timerCallback() override;
    void renderOpenGL() override;
    void newOpenGLContextCreated() override;

    // Message thread, right after the host set the parameter: counts the editor's ticks until the
    // parameter's control holds the parameter's new value.
    void followParameter(uint32_t index);

private:
    juce::TKQAudioProcessor& measured;
    FrameMeter& meter;
    std::function<void(uint32_t, int)> seen;
    std::function<void()> afterTick;
    int followedIndex = -1;
    float followedValue = 0.0f;
    int ticksSinceChange = 0;
};
