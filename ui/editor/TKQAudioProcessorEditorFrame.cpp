// The window's 16 ms timer on the message thread: the processor's notices and configuration, parameter
// changes, animations, the focus overlay, and the hand-over of the component tree to the render thread.
// Frames are asked for only when something new is to be shown.

#include "ui/editor/TKQAudioProcessorEditor.h"

#include "ui/editor/frame/TKQRenderNodeChanges.h"
#include "ui/editor/frame/TKQXEventQueue.h"

#include "product/ProductParamDefinitions.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace
{
int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The overlay's place: the focused component's bounds in the overlay's parent, 8 points larger on every side.
juce::Rectangle<int> overlayBoundsFor(const juce::Component& focused, const juce::Component* overlayParent)
{
    const auto area = overlayParent != nullptr ? overlayParent->getLocalArea(&focused, focused.getLocalBounds())
                                               : focused.getScreenBounds();
    const int margin = static_cast<int>(TKQFocusRingParent::margin);
    return { area.getX() - margin, area.getY() - margin, std::max(0, area.getWidth() + 2 * margin),
             std::max(0, area.getHeight() + 2 * margin) };
}
}

namespace
{
void clearOpacity(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        child->setOpaque(false);
        clearOpacity(*child);
    }
    parent.setOpaque(false);
}
}

void TKQAudioProcessorEditor::timerCallback()
{
    // The tempo notices (the ring counts as drained by a consumer from the first tick on).
    processor.timerRing.drain(this);

    // The processing configuration.
    takeEditorConfiguration();
    tellStoreProblem();

    // Parameter changes since the last tick, each shown once with the value the window last saw. (No
    // parameter record of this product has activity rules, so no change refreshes the others' activity.)
    for (uint32_t i = 0; i < juce::TKQAudioProcessor::numParameters; ++i)
    {
        float current = 0.0f;
        float previous = 0.0f;
        if (processor.parameters.at(i)->takeChangedValue(current, previous))
            parameterValueChanged(i, current, previous);
    }

    // The host tempo for tempo-synced controls.
    if (hostTempo.changed)
        for (auto& control : controls)
            if (control != nullptr && control->followsHostTempo())
                control->hostTempo = hostTempo.current;

    // Animations and the focus overlay.
    bool somethingNew = tickAnimations();
    somethingNew = updateFocusOverlay() || somethingNew;

    // The component tree for the render thread, and a frame when something is new.
    // An idle tree is compared where it lies: the tick allocates nothing then.
    renderNodesChanged = juce::refreshRenderNodes(renderNodes, *this, {}) || renderNodesChanged;
    if (glState.load() == 1)
    {
        if (!backgroundOnly)
            showBackgroundOnly();
    }
    else
    {
        publishFrame(somethingNew);
    }

    // The tempo change has been read.
    hostTempo.acknowledge();

    handOverQueuedXEvents();
    keepTooltipWindowWhileUsed();
}

void TKQAudioProcessorEditor::showBackgroundOnly()
{
    // OpenGL is unusable here: JUCE paints the window from now on. Only the background layouts paint through
    // JUCE, so they join the tree behind everything else; the render thread is gone, so they are painted on
    // this thread alone.
    backgroundOnly = true;
    openGLContext.detach();
    contentRoot.addAndMakeVisible(backgroundLayout, 0);
    contentRoot.addAndMakeVisible(advancedBackgroundLayout, 0);
    // The Skia components paint nothing through JUCE: were they still opaque, JUCE would leave the background
    // out beneath them.
    clearOpacity(contentRoot);
    // The controls are there but unseen: a tip would float over a bare panel.
    tooltipWindow.reset();
    repaint();
}

void TKQAudioProcessorEditor::keepTooltipWindowWhileUsed()
{
    if (backgroundOnly)
        return;

    // JUCE's tooltip window asks X where the pointer is about eighteen times a second (its own timer and the
    // desktop's global mouse timer), wherever the pointer is. Away from every window of the process no
    // component is under the pointer, the window shows nothing and only hides a tip still showing, so it
    // goes; one made anew when the pointer returns starts the tip's delay as the old one would have.
    const bool used = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() != nullptr
                      || (tooltipWindow != nullptr && tooltipWindow->isVisible());
    if (used)
    {
        ticksSinceTooltipWindowUsed = 0;
        if (tooltipWindow == nullptr)
        {
            tooltipWindow = std::make_unique<TKQTooltipWindow>(nullptr, tooltipDelayMs);
            tooltipWindow->setOpaque(false);
        }
    }
    else if (tooltipWindow != nullptr && ++ticksSinceTooltipWindowUsed * timerPeriodMs >= tooltipWindowLingerMs)
    {
        tooltipWindow.reset();
    }
}

void TKQAudioProcessorEditor::takeEditorConfiguration()
{
    const juce::TKQAudioParamsForUI* newest = processor.editorSnapshots.takeFresh();
    if (newest == nullptr)
    {
        if (paramsSnapshot.has_value())
            return;
        newest = processor.editorSnapshots.acquire();
        if (newest == nullptr)
            return;
    }
    // Pushes to this hub ask for frames (the scopes show them).
    meterHub = newest->meterHub;
    if (paramsSnapshot.has_value() && paramsSnapshot->configuration() == newest->configuration())
        return;
    paramsSnapshot = *newest;

    refreshParameterActivity();
    for (auto& control : controls)
        if (control != nullptr)
            control->setVisible(control->isVisibilityRequested());

    // A parameter counts as shown for the background drawings while its control is not held hidden.
    std::set<int> shown;
    for (auto& control : controls)
        if (control != nullptr && !processor.parameters.at(control->getParameterIndex())->hidden)
            shown.insert(static_cast<int>(control->getParameterIndex()));
    if (shown != visibleParameters)
    {
        visibleParameters = shown;
        backgroundLayout.setVisibleParameters(shown);
        advancedBackgroundLayout.setVisibleParameters(shown);
        layoutDirty.store(true);
    }
}

void TKQAudioProcessorEditor::refreshParameterActivity()
{
    for (auto& control : controls)
        if (control != nullptr)
            control->updateParameterActivity();
}

bool TKQAudioProcessorEditor::tickAnimations()
{
    // Every component is ticked once per tick: an animation counts one frame per tick. The panes are
    // children of the content root and the modal viewer is one too, so the content root's pass leaves
    // them out (ticking a pane ticks its children, which the panes' own pass already did).
    const std::array<const juce::Component*, 5> tickedApart { &mainPane, &sidebar, &advancedPane, &bottomBar,
                                                              modalViewer.get() };
    bool redraw = false;
    const auto tickChildren = [&](juce::Component& parent) {
        for (auto* child : parent.getChildren())
        {
            if (std::find(tickedApart.begin(), tickedApart.end(), child) != tickedApart.end())
                continue;
            if (auto* component = dynamic_cast<juce::TKQComponent*>(child))
                redraw = component->updateAnimations(false) || redraw;
            else if (auto* layout = dynamic_cast<juce::TKQTempJuceSkiaComponent*>(child))
                redraw = layout->updateAnimations(false) || redraw;
        }
    };
    for (juce::TKQMetaComponent* pane : { &mainPane, &sidebar, &advancedPane, &bottomBar })
        if (juce::isShownOnDesktop(*pane))
            tickChildren(*pane);
    if (juce::isShownOnDesktop(contentRoot))
        tickChildren(contentRoot);
    if (modalViewer != nullptr)
        redraw = modalViewer->updateAnimations(false) || redraw;
    return redraw;
}

std::shared_ptr<juce::TKQFocusRing::Data> TKQAudioProcessorEditor::focusRingOf(juce::Component* focused)
{
    auto* ring = dynamic_cast<juce::TKQFocusRing*>(focused);
    if (ring == nullptr || ring->focusRingData == nullptr)
    {
        controlRingOwner = nullptr;
        controlRingCopy = nullptr;
        return nullptr;
    }
    // The sketch host writes its ring on the render thread, which also draws it: it is passed on unread.
    if (focused == &sketchHost)
        return ring->focusRingData;
    // A control's ring is written here, on the message thread: the render thread gets a copy that never
    // changes once handed over.
    if (controlRingOwner != focused || controlRingCopy == nullptr || *controlRingCopy != *ring->focusRingData)
    {
        controlRingOwner = focused;
        controlRingCopy = std::make_shared<juce::TKQFocusRing::Data>(*ring->focusRingData);
    }
    return controlRingCopy;
}

bool TKQAudioProcessorEditor::updateFocusOverlay()
{
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && focused != this && !isParentOf(focused))
        focused = nullptr;
    std::shared_ptr<juce::TKQFocusRing::Data> ring = focusRingOf(focused);
    const bool changed = ring != overlayRing;
    if (changed && ring != nullptr)
        focusOverlay->setBounds(overlayBoundsFor(*focused, focusOverlay->getParentComponent()));
    // The overlay raises its own repaint flag when the description changes.
    overlayRing = ring;
    focusOverlay->setRingData(std::move(ring));
    return changed;
}

void TKQAudioProcessorEditor::publishFrame(bool somethingNew)
{
    // The frame is described with the ring the overlay holds now.
    const std::shared_ptr<juce::TKQFocusRing::Data>& ring = overlayRing;
    const bool nodesChanged = renderNodesChanged || ring != publishedRing;
    if (nodesChanged)
    {
        FrameDescription& slot = frameMover.writeSlot();
        slot.nodes = renderNodes;
        slot.focusRing = ring;
        frameMover.handOver();
        renderNodesChanged = false;
        publishedRing = ring;
    }

    uint64_t pushes = meterPushesSeen;
    if (const auto hub = meterHub.lock())
        pushes = hub->getPushCount();
    const bool metersMoved = pushes != meterPushesSeen;
    meterPushesSeen = pushes;

    // Settings the sketch has not taken wait while a form covers it (the render loop leaves the sketch alone).
    somethingNew = somethingNew || nodesChanged || metersMoved || anyLayerDirty(renderNodes)
                   || processor.renderRing.hasPending() || layoutDirty.load() || glState.load() != 2
                   || (sketchHost.hasPendingState() && !modalViewer->shown.load());
    if (frameGate.shouldRequestFrame(somethingNew, steadyNowNs(), lastRenderStart.load()))
        openGLContext.triggerRepaint();
}
