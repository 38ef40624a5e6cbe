/*
 * Owns the sketch's life on the render thread and feeds it the settings of the editor.
 * updateSketch() builds or removes the sketch for a configuration and meter hub, and
 * initializeSketch() gives a new one the current settings. In a frame, applyPendingState() then
 * takes over what has changed and prepares the frame, and renderSketch() draws it and fills in the
 * focus ring. The sketch is replaced under sketchMutex, which the input handlers also hold while
 * they use it.
 */
#include "ui/sketch/TKQSketchPublic.h"

#include "plugin/TKQAudioParameter.h"
#include "product/TKParamCodes.h"
#include "product/TKThemeColours.h"
#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/kinds/TKQSketchControl.h"

#include <climits>

TKQSketchPublic::TKQSketchPublic(juce::AudioProcessor& processor, int useGPU_) : useGPU(useGPU_ != 0)
{
    focusRingData = std::make_shared<juce::TKQFocusRing::Data>();
    focusRingData->outset = 2.5f;
    setWantsKeyboardFocus(true);
    const auto& list = processor.getParameters();
    // Stops at the shorter of the two lists. The position in the processor's list is the index
    // that edits use later, and an entry of another parameter type becomes null.
    for (size_t i = 0; i < parameters.size() && i < size_t(list.size()); ++i)
        parameters[i] = dynamic_cast<juce::TKQAudioParameter*>(list[int(i)]);
    pendingEdits.reserve(5);
    // Twice the room of the edits, since one edited parameter can yield both a begin and an end
    // record.
    pendingGestures.reserve(10);
}

TKQSketchPublic::~TKQSketchPublic()
{
    // The controls are shared and may outlive this component, so they must not keep a pointer to
    // keyForwarder, which dies with it.
    for (auto& control : controls)
        if (control != nullptr)
            control->removeKeyListener(&keyForwarder);
    sketch.reset();
}

void TKQSketchPublic::releaseSketchGPU()
{
    if (sketch != nullptr)
        sketch->releaseGPUResources();
}

void TKQSketchPublic::updateSketch(std::weak_ptr<MeterMessaging> hubLink, TKSketchAudioParams params)
{
    // Kept even if the call returns early, because applyPendingState() repeats the call with them
    // after a GPU release.
    lastHubLink = hubLink;
    lastParams = params;
    rebuildAfterRelease = false;
    std::shared_ptr<MeterMessaging> hub = hubLink.lock();
    // After an unusable configuration removed the sketch, the last usable one builds it again.
    if (hub == meterHub && params == audioParams && (sketch != nullptr || !params.isUsable()))
        return;
    if (meterHub != nullptr)
        meterHub->clearRegistrations();
    // Has to come before the new sketch is built with this hub; clearing later would also drop
    // whatever that sketch had registered.
    if (hub != nullptr)
        hub->clearRegistrations();
    meterHub = hub;

    std::lock_guard<std::recursive_mutex> lock(sketchMutex);
    if (params.isUsable())
    {
        // The old sketch gives up its GPU resources and is destroyed before the new one is built,
        // so the two never exist side by side.
        releaseSketchGPU();
        sketch.reset();
        sketch = std::make_unique<QVN0093TKQSketch>(TKQSketchAbstract::CanvasDescription { 453, 312, useGPU }, params,
                                                    hub.get());
        if (hub != nullptr)
            hub->setBlocked(false);
        sketch->setControls(controls);
        sketchRebuilt = true;
        initializeSketch();
        // Stored for usable configurations only. audioParams thus still names the last usable one
        // while there is no sketch.
        audioParams = params;
    }
    else
    {
        releaseSketchGPU();
        sketch.reset();
    }
}

// Applies the current values whether or not their change flags are set, since a new sketch has
// received none of them. The flags stay as they are, so a pending change may be applied a second
// time in applyPendingState().
void TKQSketchPublic::initializeSketch()
{
    if (sketch == nullptr)
        return;
    sketch->controlLookup = [this](unsigned index) -> TKQControl* {
        const auto found = controlsByIndex.find(index);
        // Null for an unknown index; the key routing checks for it and skips the control.
        return found == controlsByIndex.end() ? nullptr : found->second.get();
    };
    applyPanelOpen(panelOpen.value.load());
    applyFocusedControlIndex(focusedControlIndex.value.load());
    applyMetering(metering.value.load());
    applyDoubleClickKeyEntry(doubleClickKeyEntry.value.load());
    sketch->setHostPosition(hostPosition.quarterNotes, hostPosition.tempo);
    applyColourScheme(colourScheme.value.load());
    applyLanguage(language.value.load());
    if (const ElementDisabling* newest = elementDisablingMover.acquire())
        sketch->setElementsDisabledByParameters(*newest);
}

void TKQSketchPublic::applyPanelOpen(bool open)
{
    // Stored first, because panelStateChanged() is not handed the new state.
    sketch->panelOpen.store(open);
    sketch->panelStateChanged();
}

void TKQSketchPublic::applyLanguage(int32_t value)
{
    for (auto& element : sketch->elements)
    {
        element->hostLanguage = value;
        element->fullRedraw = true;
    }
}

void TKQSketchPublic::applyColourScheme(int32_t value)
{
    for (auto& element : sketch->elements)
    {
        // Elements in the right strip keep the variant off under every colour scheme.
        element->colourVariant = !element->inRightStrip && TKTheme::isDark(value);
        element->colourVariantChanged();
        element->fullRedraw = true;
    }
    sketch->colourVariantChanged();
}

void TKQSketchPublic::applyMetering(bool on)
{
    // Resets the elements when metering is switched on, before they are told to show meters;
    // switching off leaves their state alone.
    if (on)
        sketch->resetElements();
    for (auto& element : sketch->elements)
    {
        element->showMeters = on;
        element->meteringChanged();
        element->fullRedraw = true;
    }
}

void TKQSketchPublic::applyDoubleClickKeyEntry(bool onDoubleClick)
{
    sketch->doubleClickFocus.store(onDoubleClick);
    for (auto& element : sketch->elements)
        element->doubleClickKeyEntry = onDoubleClick;
}

void TKQSketchPublic::applyFocusedControlIndex(int32_t value)
{
    if (value == sketch->hostSettingC)
        return;
    sketch->hostSettingC = value;
    for (auto& element : sketch->elements)
        element->setHostSetting(value);
}

void TKQSketchPublic::applyPendingState(juce::OpenGLContext* context)
{
    // A new GL context after a release: the same hub and configuration build the sketch again, so the
    // meters run again instead of staying stopped.
    if (rebuildAfterRelease)
        updateSketch(lastHubLink, lastParams);
    if (sketch == nullptr)
        return;
    // The flag is cleared before the value is read, the reverse of the order in
    // PendingSetting::set(). If the editor writes in between, the new value is used now and
    // applied once more next frame; reading first could lose it.
    if (panelOpen.changed.exchange(false))
        applyPanelOpen(panelOpen.value.load());
    if (language.changed.exchange(false))
        applyLanguage(language.value.load());
    if (colourScheme.changed.exchange(false))
        applyColourScheme(colourScheme.value.load());
    if (focusedControlIndex.changed.exchange(false))
        applyFocusedControlIndex(focusedControlIndex.value.load());
    if (metering.changed.exchange(false))
        applyMetering(metering.value.load());
    if (doubleClickKeyEntry.changed.exchange(false))
        applyDoubleClickKeyEntry(doubleClickKeyEntry.value.load());
    if (hostPositionChanged)
    {
        hostPositionChanged = false;
        sketch->setHostPosition(hostPosition.quarterNotes, hostPosition.tempo);
    }
    if (elementDisablingChanged.exchange(false))
        if (const ElementDisabling* newest = elementDisablingMover.acquire())
            sketch->setElementsDisabledByParameters(ElementDisabling(*newest));
    // Called without new values too, because a running fade has to advance every frame. The flag
    // is cleared before the slots are read, so a later write raises it again.
    sketch->setParameterValues(parameterValuesChanged.exchange(false), parameterValues);
    // The sketch takes a new pixel scale only with a reset: a window zoomed (or moved to a display of
    // another density) while open asks for one, so its canvases are made again at the new size.
    const float ui = uiScale.load();
    const bool scaleChanged = context != nullptr && sketch->pixelScaleDiffers(*context, ui);
    // A rebuilt sketch needs the reset as well, and sketchRebuilt is cleared only once the reset
    // has been passed on.
    sketch->prepareFrame(context, sketchRebuilt || scaleChanged, ui);
    sketchRebuilt = false;
}

void TKQSketchPublic::renderSketch(juce::OpenGLContext*)
{
    if (sketch == nullptr)
        return;
    sketch->renderFrame(std::nullopt, INT_MIN, INT_MAX);
    sketch->advanceFade();
    sketch->refreshAll = false;
    // The ring's description is written here only, on the render thread that also reads it for the
    // overlay; the message thread passes it on without reading it.
    if (!hasFocus.load())
    {
        focusRingData->visible = false;
        return;
    }

    const int focused = sketch->focusedElement.load();
    // All zero while no element has focus.
    juce::TKQFocusRing::Data ring;
    ring.index = 0;
    ring.dashOn = ring.dashOff = ring.outset = ring.strokeWidth = 0;
    float dx = 0, dy = 0;
    // Checks the range because the index is -1 without focus; the ring then keeps its zero
    // geometry and no offset.
    if (focused >= 0 && size_t(focused) < sketch->elements.size())
    {
        QVNSketch& element = *sketch->elements[size_t(focused)];
        ring = element.getFocusRing();
        // The same shift as hitShift() uses, so the ring follows an element of the advanced pane
        // as the panel moves.
        dx = element.record->bounds.x + (element.record->placement == TKElementPlacement::advancedPane ? sketch->panelOffset.load() : 0.0f);
        dy = element.record->bounds.y;
    }
    auto& data = *focusRingData;
    // Copies geometry and colour only, so the outset of 2.5 set in the constructor stays in force.
    data.x = ring.x + dx;
    // Shapes other than 0 and 2 sit one unit higher: with ring.y 10 and bounds.y 100, shape 1
    // gives 109 and shape 0 gives 110.
    data.y = ring.y + dy - (ring.shape == 0 || ring.shape == 2 ? 0.0f : 1.0f);
    data.width = ring.width;
    data.height = ring.height;
    data.cornerRadius = ring.cornerRadius;
    data.red = ring.red;
    data.green = ring.green;
    data.blue = ring.blue;
    data.alpha = ring.alpha;
    data.visible = true;
}

bool TKQSketchPublic::wantsAnotherFrame() const
{
    // A pending rebuild counts, because it takes another frame to carry it out.
    return rebuildAfterRelease || hostPositionChanged || (sketch != nullptr && sketch->wantsAnotherFrame());
}

bool TKQSketchPublic::hasPendingState() const
{
    // Reads the flags without clearing them, which is left to applyPendingState(). The host
    // position is absent because its flag is a plain bool that belongs to the render thread.
    return parameterValuesChanged.load() || elementDisablingChanged.load() || panelOpen.changed.load()
           || language.changed.load() || colourScheme.changed.load() || metering.changed.load()
           || doubleClickKeyEntry.changed.load() || focusedControlIndex.changed.load();
}

void TKQSketchPublic::releaseGPUResources()
{
    if (sketch != nullptr)
        sketch->releaseGPUResources();
    if (meterHub != nullptr)
        meterHub->clearRegistrations();
    // Forget the configuration, so that the next frame (in a new context) rebuilds for the same one.
    audioParams = TKSketchAudioParams {};
    // The sketch object stays until updateSketch() replaces it. Without a sketch there is nothing
    // to restore, so no rebuild is requested.
    rebuildAfterRelease = sketch != nullptr;
}

void TKQSketchPublic::setHostPosition(double quarterNotes, double tempo)
{
    // An unchanged position raises no flag, so a stopped transport does not keep asking for
    // frames.
    if (quarterNotes == hostPosition.quarterNotes && tempo == hostPosition.tempo)
        return;
    previousHostPosition = hostPosition;
    hostPosition = { quarterNotes, tempo };
    hostPositionChanged = true;
}
