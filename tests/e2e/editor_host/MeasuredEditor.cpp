/*
 * Wraps the editor's timer tick, render callback and context creation to feed a FrameMeter, and
 * counts the ticks from followParameter() until the control shows the followed value.
 */
#include "MeasuredEditor.h"

#include <chrono>

MeasuredEditor::MeasuredEditor(juce::TKQAudioProcessor& p, FrameMeter& m, std::function<void(uint32_t, int)> s,
                               std::function<void()> a)
    : TKQAudioProcessorEditor(p), measured(p), meter(m), seen(std::move(s)), afterTick(std::move(a))
{
}

void MeasuredEditor::timerCallback()
{
    const auto start = std::chrono::steady_clock::now();
    TKQAudioProcessorEditor::timerCallback();
    meter.recordTick(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    // Runs after the tick is recorded, so its own time stays out of the figure.
    if (afterTick)
        afterTick();

    if (followedIndex < 0)
        return;
    ++ticksSinceChange;
    if (getControls().at(static_cast<size_t>(followedIndex))->getNormalisedValue() == followedValue)
    {
        const auto index = static_cast<uint32_t>(followedIndex);
        // Cleared before the call, so seen may follow another parameter without having it wiped.
        followedIndex = -1;
        seen(index, ticksSinceChange);
    }
}

void MeasuredEditor::renderOpenGL()
{
    FrameMeter::Frame frame(meter);
    TKQAudioProcessorEditor::renderOpenGL();
    if (openGLState() == 2)
        frame.completesFirstFrame();
}

void MeasuredEditor::newOpenGLContextCreated()
{
    meter.newContext();
    TKQAudioProcessorEditor::newOpenGLContextCreated();
}

void MeasuredEditor::followParameter(uint32_t index)
{
    // One change is followed at a time: a second call replaces a pending one, which is then never
    // reported.
    followedIndex = static_cast<int>(index);
    followedValue = measured.parameters.at(index)->getValue();
    ticksSinceChange = 0;
}
