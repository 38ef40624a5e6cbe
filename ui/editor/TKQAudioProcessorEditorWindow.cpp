// The window's size, keyboard focus and input routing: scaling within the host's limits, the Tab order
// over the parameter controls, clicks, focus changes, the system's dark mode and dropped files.
// Message thread.

#include "ui/editor/TKQAudioProcessorEditor.h"

#include "ui/editor/TKQAudioProcessorEditorMidiLearnOverlay.h"

#include "ui/editor/TKQControlFocusTraverser.h"
#include "ui/editor/TKQEditorInput.h"
#include "ui/editor/preferences/TKQWindowScale.h"

// Adds nothing to its base but a name inside the editor, and takes over the base's constructors.
class TKQAudioProcessorEditor::TKQKeyboardFocusTraverser : public TKQControlFocusTraverser
{
public:
    using TKQControlFocusTraverser::TKQControlFocusTraverser;
};

// Returns whether the host granted the exact size asked for. On return, uiScale, requestedSize and
// the sketch's scale match the size the window really has, granted or not.
bool TKQAudioProcessorEditor::setUIScale(float scale)
{
    const auto limits = TKQWindowScale::widthLimitsFor(processor.wrapperType);
    const auto size = TKQWindowScale::sizeForScale(scale, limits);
    // Stored before setBounds, because resized() runs inside that call and builds the content's
    // transform from uiScale.
    uiScale.store(size.scale);
    requestedSize = { size.width, size.height };
    // The host may refuse or change the size; resized() runs when it changed. The render thread takes the
    // new scale at its next frame.
    setBounds(getX(), getY(), size.width, size.height);

    const bool accepted = getWidth() == requestedSize[0] && getHeight() == requestedSize[1];
    if (!accepted)
    {
        // The scale is worked out again from the width the host left. resized() is called by hand
        // because it either ran with the refused scale or, with the size unchanged, did not run at
        // all.
        uiScale.store(TKQWindowScale::sizeForWidth(getWidth()).scale);
        requestedSize = { getWidth(), getHeight() };
        resized();
    }
    // The sketch draws at the display scale times this one.
    sketchHost.uiScale.store(uiScale.load());
    if (bannerToolbar != nullptr)
        bannerToolbar->updateZoomButtons(TKQWindowScale::roundPercent(uiScale.load() * 100.0f), limits.minimum,
                                         limits.maximum, baseWidth);
    return accepted;
}

// The percentage is rounded first, so the window and the stored preference agree: 120 gives a
// scale of 1.2 and is stored as 120. If the host refuses the size, the preference and the look and
// feel keep their old value.
void TKQAudioProcessorEditor::setUIScalePercent(float percent)
{
    const int32_t rounded = TKQWindowScale::roundPercent(percent);
    if (!setUIScale(static_cast<float>(rounded) * 0.01f))
        return;
    prefs.uiScale.set(rounded);
    lookAndFeel->scalePercent.store(rounded);
}

// Picks the screen the window is on, or the primary one while the window is not showing yet. With
// no display found, the area passed on is 0 x 0.
int32_t TKQAudioProcessorEditor::storedScalePercentToOpenAt() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* screen = isShowing() ? displays.getDisplayForRect(getScreenBounds()) : displays.getPrimaryDisplay();
    const juce::Rectangle<int> area = screen != nullptr ? screen->userArea : juce::Rectangle<int>();
    return TKQWindowScale::percentToOpenAt(prefs.uiScale.getValue(), TKQWindowScale::widthLimitsFor(processor.wrapperType),
                                           area.getWidth(), area.getHeight());
}

void TKQAudioProcessorEditor::resized()
{
    // The canvas stays 453 x 312 inside the content root.
    contentRoot.setTransform(juce::AffineTransform::scale(uiScale.load()));
    if (midiLearnOverlay != nullptr)
        midiLearnOverlay->setBounds(0, 0, contentRoot.getWidth(), contentRoot.getHeight());
    // Makes the render thread paint the background image again at its next frame, even when the
    // viewport kept its size.
    layoutDirty.store(true);
}

// An unchanged factor is not passed on to JUCE, so a host that repeats it causes no new layout.
void TKQAudioProcessorEditor::setScaleFactor(float newScale)
{
    if (newScale == hostScaleFactor)
        return;
    hostScaleFactor = newScale;
    juce::AudioProcessorEditor::setScaleFactor(newScale);
}

// The preference is set before applyPreferencesToComponents, which reads it back. When key entry
// moves to the double click, a focus held by the window or one of its children is released first,
// since clicks no longer give it.
void TKQAudioProcessorEditor::setKeyEntryPreference(int32_t value)
{
    const auto keyEntry = static_cast<TKQUserPrefs::DoubleClickKeyEntry>(value);
    const bool onDoubleClick = keyEntry == TKQUserPrefs::DoubleClickKeyEntry::doubleClick;
    prefs.doubleClickKeyEntry.set(keyEntry);
    if (onDoubleClick)
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused == this || isParentOf(focused))
            focused->giveAwayKeyboardFocus();
    applyPreferencesToComponents();
    sketchHost.doubleClickKeyEntry.set(onDoubleClick);
}

// The pane's state is handed over by value, so a traverser made before the pane opened or closed
// still goes by the old state.
std::unique_ptr<juce::ComponentTraverser> TKQAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<TKQKeyboardFocusTraverser>(*this, controls, advancedPaneOpen);
}

// JUCE calls this for every focus change, with null when nothing has the focus. A component that
// is not a focus ring, or a ring without data, gives -1, meaning no control.
void TKQAudioProcessorEditor::globalFocusChanged(juce::Component* focusedComponent)
{
    int32_t index = -1;
    if (auto* ring = dynamic_cast<juce::TKQFocusRing*>(focusedComponent); ring != nullptr && ring->focusRingData != nullptr)
        index = ring->focusRingData->index;
    sketchHost.focusedControlIndex.set(index);
    processor.focusedControlIndex.store(index);
    // MIDI learn maps the next message to the control that has the focus.
    processor.midiLearnTarget.store(index);
}

void TKQAudioProcessorEditor::darkModeSettingChanged() { followSystemDarkMode(juce::Desktop::getInstance().isDarkModeActive()); }

void TKQAudioProcessorEditor::followSystemDarkMode(bool dark)
{
    systemDarkMode = dark;
    // Stores the same preference again and applies the theme: Auto now follows the new system setting.
    setDarkModePreference(static_cast<int32_t>(prefs.darkMode.getValue()));
}

// While a popup menu is open, the window reports no hit, so clicks on it do not reach its
// controls.
bool TKQAudioProcessorEditor::hitTest(int x, int y)
{
    return !isPopupMenuOpen() && juce::AudioProcessorEditor::hitTest(x, y);
}

// A click is tried in order as a context menu, as a copy within a group, and as a change of focus.
// The first two return early and so leave the keyboard focus alone. Positions are taken relative
// to contentRoot, which removes the window's scale.
void TKQAudioProcessorEditor::mouseDown(const juce::MouseEvent& event)
{
    const juce::MouseEvent inContent = event.getEventRelativeTo(&contentRoot);
    if (TKQEditorInput::opensContextMenu(inContent.mods))
    {
        showContextMenu({ static_cast<int>(inContent.position.x), static_cast<int>(inContent.position.y) },
                        inContent.originalComponent);
        return;
    }

    const auto held = juce::ModifierKeys::getCurrentModifiers();
    if (held.isShiftDown() || held.isCommandDown())
    {
        if (auto* clicked = dynamic_cast<TKQControl*>(inContent.originalComponent))
        {
            const auto& group = clicked->getDefinition().groupIds;
            // Three zeros mean that the control belongs to no group. Such a click goes on to the
            // focus handling below, as does one with a modifier held beside the controls.
            if (group != std::array<int32_t, 3> {})
            {
                // A Shift- or Ctrl-click copies the clicked control's value to the controls of its group.
                const float value = processor.parameters.at(clicked->getParameterIndex())->getValue();
                for (auto& other : controls)
                {
                    const uint32_t index = other->getParameterIndex();
                    // The clicked control already has the value, and an index at or past
                    // numParameters has no parameter to set. The held keys are passed along
                    // because they help decide which groups match.
                    if (other.get() == clicked || index >= juce::TKQAudioProcessor::numParameters
                        || !TKQEditorInput::copiesValueTo(group, other->getDefinition().groupIds, held))
                        continue;
                    auto& parameter = *processor.parameters.at(index);
                    parameter.beginGesture(juce::TKQAudioParameter::pointerGesture);
                    parameter.endGesture(juce::TKQAudioParameter::pointerGesture);
                    // The value is JUCE's normalised one from 0 to 1, so parameters with different
                    // ranges take the same relative position. setValue alone informs no listener,
                    // hence the call after it.
                    parameter.setValue(value);
                    parameter.sendValueChangedMessageToListeners(value);
                }
                return;
            }
        }
    }

    // With key entry on double click the window wants no focus, so a click releases it from
    // whichever component holds it.
    if (getWantsKeyboardFocus() && isEnabled())
        grabKeyboardFocus();
    else if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}

int TKQAudioProcessorEditor::getControlParameterIndex(juce::Component& component)
{
    return TKQEditorInput::controlParameterIndex(&component, juce::ModifierKeys::getCurrentModifiers());
}

// The mutex is held from fetching the sketch until it has answered. newOpenGLContextCreated takes
// the same one before it resets the sketch's drawing context. Without a sketch the answer is no.
bool TKQAudioProcessorEditor::isInterestedInFileDrag(const juce::StringArray& files)
{
    return TKQEditorInput::acceptsFileDrag(files, [this, &files] {
        std::lock_guard<std::recursive_mutex> lock(sketchHost.sketchMutex);
        auto* sketch = sketchHost.getSketch();
        return sketch != nullptr && sketch->isInterestedInFileDrag(files);
    });
}

void TKQAudioProcessorEditor::filesDropped(const juce::StringArray& files, int x, int y)
{
    if (!files.isEmpty())
        sketchHost.filesDropped(files, x, y);
}
