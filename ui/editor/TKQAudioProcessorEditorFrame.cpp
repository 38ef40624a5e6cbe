// The window's timer, OpenGL frame, scaling, focus order and input routing: the plain forms that keep the
// window working, until the full frame loop replaces them.

#include "ui/editor/TKQAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

void TKQAudioProcessorEditor::timerCallback()
{
    processor.timerRing.drain(this);
    if (hostTempo.changed)
        hostTempo.acknowledge();
    for (uint32_t i = 0; i < juce::TKQAudioProcessor::numParameters; ++i)
    {
        float current = 0.0f;
        float previous = 0.0f;
        if (processor.parameters.at(i)->takeChangedValue(current, previous))
            parameterValueChanged(i, current, previous);
    }
}

void TKQAudioProcessorEditor::newOpenGLContextCreated() {}

void TKQAudioProcessorEditor::openGLContextClosing() { sketchHost.releaseGPUResources(); }

void TKQAudioProcessorEditor::renderOpenGL()
{
    processor.renderRing.drain(this);
    juce::OpenGLHelpers::clear(juce::Colours::black);
    glState.store(2);
}

bool TKQAudioProcessorEditor::setUIScale(float scale)
{
    const int width = std::clamp(static_cast<int>(std::floor(std::max(scale, 0.0f) * baseWidth)), 100, 2000);
    uiScale.store(static_cast<float>(width) / baseWidth);
    const int height = static_cast<int>(std::floor(baseHeight * uiScale.load()));
    requestedSize = { width, height };
    setBounds(getX(), getY(), width, height);
    return getWidth() == width && getHeight() == height;
}

void TKQAudioProcessorEditor::resized()
{
    contentRoot.setTransform(juce::AffineTransform::scale(uiScale.load()));
}

void TKQAudioProcessorEditor::setScaleFactor(float newScale)
{
    if (newScale == hostScaleFactor)
        return;
    hostScaleFactor = newScale;
    juce::AudioProcessorEditor::setScaleFactor(newScale);
}

std::unique_ptr<juce::ComponentTraverser> TKQAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return juce::AudioProcessorEditor::createKeyboardFocusTraverser();
}

bool TKQAudioProcessorEditor::hitTest(int x, int y)
{
    return !isPopupMenuOpen() && juce::AudioProcessorEditor::hitTest(x, y);
}

void TKQAudioProcessorEditor::mouseDown(const juce::MouseEvent&)
{
    if (getWantsKeyboardFocus() && isEnabled())
        grabKeyboardFocus();
}

int TKQAudioProcessorEditor::getControlParameterIndex(juce::Component& component)
{
    if (auto* control = dynamic_cast<TKQControl*>(&component))
        return static_cast<int>(control->getParameterIndex());
    return -1;
}

bool TKQAudioProcessorEditor::isInterestedInFileDrag(const juce::StringArray&) { return false; }

void TKQAudioProcessorEditor::filesDropped(const juce::StringArray&, int, int) {}

void TKQAudioProcessorEditor::globalFocusChanged(juce::Component*) {}

void TKQAudioProcessorEditor::darkModeSettingChanged()
{
    systemDarkMode = juce::Desktop::getInstance().isDarkModeActive();
    setDarkModePreference(static_cast<int32_t>(prefs.darkMode.getValue()));
}
