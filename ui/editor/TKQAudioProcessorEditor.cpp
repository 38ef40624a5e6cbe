/*
 * Builds the plug-in's editor window and ties it to the processor, the stored preferences and
 * OpenGL. The constructor settles theme and scale, builds the controls and hands over to
 * connectAndBuild, which fills the sketch host, connects signals, sends out the current parameter
 * values and attaches the GL context shortly before the timer starts. Transport, position and
 * reset notices are passed to the sketch host, under its sketchMutex where the sketch itself is
 * touched. The destructor stops the timer and detaches the rings before it lets go of the
 * listeners and the context.
 */
#include "ui/editor/TKQAudioProcessorEditor.h"

#include "ui/editor/frame/TKQGLProbe.h"
#include "ui/editor/preferences/TKQLanguageNames.h"
#include "ui/render/TKQRenderContext.h"
#include "ui/drawing/TKDrawingJSON.h"

#include "product/ProductParamDefinitions.h"

#include <mutex>

namespace
{
// No Linux plug-in format reports the host's interface language; the processor's code stays "en" and
// the user's locale stands in for it.
constexpr const char* hostLanguageCode = "en";

// Where acceleration is not allowed, a stored "enabled" is also rewritten to "reduced", so later
// reads of the preference agree with the 0 returned here. Other stored values are returned as
// their number.
int32_t gpuAccelerationInForce(TKQUserPrefs& prefs)
{
    const auto stored = prefs.gpuAcceleration.getValue();
    if (!TKQAudioProcessorEditor::gpuAccelerationAllowed && stored == TKQUserPrefs::GPUAcceleration::enabled)
    {
        prefs.gpuAcceleration.set(TKQUserPrefs::GPUAcceleration::reduced);
        return 0;
    }
    return static_cast<int32_t>(stored);
}

// "AdvancedPaneOpen" when the plug-in state has it, else "AdvancedPaneIsOpen", else the preference.
bool storedAdvancedPaneState(const TKQPluginState& state, const TKQUserPrefs& prefs)
{
    // The attribute's presence decides, not its value: a stored "0" keeps the pane closed even
    // when the preference would open it. The older key below counts only when it is true.
    if (const auto element = state.copyElement(); element != nullptr && element->hasAttribute("AdvancedPaneOpen"))
        return element->getBoolAttribute("AdvancedPaneOpen");
    if (state.getBoolAttribute("AdvancedPaneIsOpen"))
        return true;
    return prefs.alwaysOpenAdvPane.getValue() != TKQUserPrefs::AlwaysOpenAdvPane::closed;
}
} // namespace

// Runs inside the base-class initialiser, so the processor has been given the getter before any
// member of the editor, the background layouts included, is constructed.
juce::TKQAudioProcessor& TKQAudioProcessorEditor::holdDrawingData(juce::TKQAudioProcessor& processor)
{
    processor.holdDrawingData(&TKDrawingJSON::getShared);
    return processor;
}

// Members are initialised in the order the class declares them, whatever the order here. prefs and
// systemDarkMode must therefore be declared before gpuAcceleration, sketchHost and the two
// layouts, whose arguments read them directly or through getLanguage and currentTheme.
TKQAudioProcessorEditor::TKQAudioProcessorEditor(juce::TKQAudioProcessor& p)
    : juce::AudioProcessorEditor(holdDrawingData(p)),
      systemDarkMode(juce::Desktop::getInstance().isDarkModeActive()),
      processor(p),
      gpuAcceleration(gpuAccelerationInForce(prefs)),
      lookAndFeel(juce::TKQLookAndFeel::getSharedInstance()),
      dspUsage(p.dspLoad),
      renderUsage(p.renderLoad),
      sketchHost(p, gpuAcceleration == 1),
      backgroundLayout(static_cast<int>(getLanguage()), currentTheme(), false),
      advancedBackgroundLayout(static_cast<int>(getLanguage()), currentTheme(), true),
      presetController(p.presetController),
      focusOverlay(std::make_shared<TKQFocusRingParent>())
{
    focusOverlay->setWantsKeyboardFocus(false);
    contentRoot.scaffold->forceRenderTarget = true;

    const int32_t theme = currentTheme();
    lookAndFeel->setDarkMode(theme);
    lookAndFeel->scalePercent.store(storedScalePercentToOpenAt());

    juce::Desktop::getInstance().addFocusChangeListener(this);
    juce::Desktop::getInstance().addDarkModeSettingListener(this);

    modalViewer = std::make_unique<TKQModalViewer>();

    processor.midiMapChanged.connect(&TKQAudioProcessorEditor::reloadMidiMap, this);
    buildControls();
    connectAndBuild();
}

void TKQAudioProcessorEditor::connectAndBuild()
{
    const bool keyEntryOnDoubleClick =
        prefs.doubleClickKeyEntry.getValue() == TKQUserPrefs::DoubleClickKeyEntry::doubleClick;
    sketchHost.language.set(static_cast<int32_t>(getLanguage()));
    sketchHost.colourScheme.set(currentTheme());
    sketchHost.metering.set(prefs.metering.getValue() == TKQUserPrefs::Metering::enabled);
    sketchHost.doubleClickKeyEntry.set(keyEntryOnDoubleClick);
    sketchHost.focusedControlIndex.set(-1);

    // Forced, since a state equal to advancedPaneOpen would otherwise return before the scale is
    // applied.
    setAdvancedPaneOpen(storedAdvancedPaneState(processor.pluginState, prefs), true);

    auto& undo = processor.undoManager;
    undo.stateChanged.connect(&TKQMainToolbar::setUndoRedoState, mainToolbar.get());
    // Emitted once by hand, because the signal reports only later changes and the toolbar needs
    // the present state.
    undo.stateChanged.emit(undo.canUndo(), undo.canRedo());

    for (uint32_t i = 0; i < juce::TKQAudioProcessor::numParameters; ++i)
    {
        // Sends every parameter's present value through the usual change handler, so that the
        // window does not wait for a first change to show it. The same value serves for both
        // arguments.
        const float v = processor.parameters.at(i)->getValue();
        parameterValueChanged(i, v, v);
    }

    hud->valueChanged.connect(&TKQAudioProcessorEditor::setParameterFromHUD, this);

    if (keyEntryOnDoubleClick)
        setMouseClickGrabsKeyboardFocus(false);

    applyParameterLockStates(processor.pluginState.getParameterLockStates());
    // The midiMapChanged connection covers only later changes, so the first copy is fetched here.
    midiMap = processor.pluginState.getMidiMap();
    hostTempo.noteTempo(initialHostTempo);

    // JUCE takes the version, renderer and pixel format when the context attaches, so all of this
    // has to stay ahead of attachTo.
    openGLContext.setOpenGLVersionRequired(juce::OpenGLContext::openGL3_2);
    openGLContext.setRenderer(this);
    // The renderer draws the whole frame itself; left on, JUCE would also paint the component tree
    // into the context.
    openGLContext.setComponentPaintingEnabled(false);
    openGLContext.setMultisamplingEnabled(true);
    // 8 bits for each colour channel, 8 for alpha, 16 for depth and no stencil buffer.
    juce::OpenGLPixelFormat format(8, 8, 16, 0);
    format.multisamplingLevel = 4;
    openGLContext.setPixelFormat(format);

    // Notices queued before this window existed are not shown.
    processor.timerRing.discardAll();
    processor.renderRing.discardAll();

    // Every bounds of the tree is set above, on this thread: the render thread only paints. A display that
    // cannot give the frame its OpenGL gets the background alone, as after a failed version test.
    if (editorOpenGLAvailable())
        openGLContext.attachTo(*this);
    else
        glState.store(1);
    // Called once directly, so the first update does not wait a whole timer period.
    timerCallback();
    startTimer(timerPeriodMs);
}

TKQAudioProcessorEditor::~TKQAudioProcessorEditor()
{
    // First of all, so that no timerCallback can run while the rest is being taken apart.
    stopTimer();
    processor.timerRing.detach();
    processor.renderRing.detach();
    disarmMidiLearn();
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    juce::Desktop::getInstance().removeDarkModeSettingListener(this);
    // This object is the context's renderer: detaching ends the render callbacks while the members
    // they use still exist.
    openGLContext.detach();
    juce::PopupMenu::dismissAllActiveMenus();
    // Counts down because each removal would shift the indices of the children after it. Removing
    // only unlinks a child and does not delete it.
    for (int i = getNumChildComponents() - 1; i >= 0; --i)
        removeChildComponent(i);
}

void TKQAudioProcessorEditor::disarmMidiLearn()
{
    // A learn armed in this window must not go on capturing controllers once nobody can see or end it.
    midiLearnActive = false;
    // The armed state is kept in the window, the processor, the sketch host and each control, so
    // all of them are cleared together; -1 stands for no target.
    processor.midiLearnActive.store(false);
    processor.midiLearnTarget.store(-1);
    sketchHost.midiLearnActive.store(false);
    for (auto& control : controls)
        if (control != nullptr)
            control->midiLearnActive = false;
}

TKQLanguage::Language TKQAudioProcessorEditor::getLanguage() const
{
    return TKQLanguage::languageToShow(prefs.language.getValue(),
                                       TKQLanguage::hostCodeOrLocale(hostLanguageCode,
                                                                     TKQLanguage::LocaleVariables::fromEnvironment()));
}

int32_t TKQAudioProcessorEditor::currentTheme() const
{
    const auto mode = prefs.darkMode.getValue();
    // In automatic mode the answer comes from the editor's own copy of the system setting, first
    // taken in the constructor, and not from a new query.
    const bool dark = mode == TKQUserPrefs::DarkMode::automatic ? systemDarkMode : mode == TKQUserPrefs::DarkMode::on;
    return dark ? TKTheme::dark : TKTheme::light;
}

void TKQAudioProcessorEditor::setAdvancedPaneOpen(bool open, bool force)
{
    if (force)
    {
        if (taskButtons != nullptr)
            if (const auto button = taskButtons->buttons.find(AdvancedControls); button != taskButtons->buttons.end())
                button->second->setState(0, false);
    }
    else if (open == advancedPaneOpen)
    {
        return;
    }

    if (setUIScale(static_cast<float>(storedScalePercentToOpenAt()) * 0.01f))
    {
        contentRoot.setBounds(0, 0, baseWidth, baseHeight);
        sketchHost.panelOpen.set(false);
        advancedPane.setVisible(false);
        // Both keys are written, so storedAdvancedPaneState finds the pane closed whichever one it
        // looks at.
        processor.pluginState.setAttribute("AdvancedPaneOpen", "0");
        processor.pluginState.setAttribute("AdvancedPaneIsOpen", "0");
        advancedPaneOpen = false;
    }
    else if (taskButtons != nullptr)
    {
        if (const auto button = taskButtons->buttons.find(AdvancedControls); button != taskButtons->buttons.end())
            button->second->setState(1, false);
    }
}

void TKQAudioProcessorEditor::setModalContent(std::shared_ptr<juce::Component> content, const ModalSettings& settings)
{
    // Stored before markPaintDirty, so the repaint asked for there finds the new alpha.
    modalViewer->painter->backdropAlpha.store(backdropAlphaWithContent);
    modalViewer->scaffold->markPaintDirty();
    modalViewer->showContent(std::move(content), settings);
    for (auto& control : controls)
        control->setObscured(true);
}

void TKQAudioProcessorEditor::reloadMidiMap() { midiMap = processor.pluginState.getMidiMap(); }

void TKQAudioProcessorEditor::transportChanged(bool isPlaying)
{
    if (!isPlaying)
        return;
    // Locked before getSketch, so the pointer and the fields set through it are used under one
    // hold of the mutex.
    std::lock_guard<std::recursive_mutex> lock(sketchHost.sketchMutex);
    if (auto* sketch = sketchHost.getSketch())
    {
        sketch->refreshAll = true;
        sketch->refreshStamp = std::chrono::steady_clock::now();
    }
}

void TKQAudioProcessorEditor::hostPositionChanged(double quarterNotes, double tempo)
{
    sketchHost.setHostPosition(quarterNotes, tempo);
}

void TKQAudioProcessorEditor::processorReset()
{
    // Held across both calls, so no other thread that takes this mutex meets a sketch that is
    // reset but not yet initialised.
    std::lock_guard<std::recursive_mutex> lock(sketchHost.sketchMutex);
    if (auto* sketch = sketchHost.getSketch())
    {
        sketch->resetElements();
        sketchHost.initializeSketch();
    }
}

void TKQAudioProcessorEditor::hostTempoChanged(double tempo) { hostTempo.noteTempo(tempo); }

TKQAudioProcessorEditor::Parts TKQAudioProcessorEditor::parts()
{
    // The values must follow the field order of Parts. The pointers from get() own nothing: they
    // are null for a part that does not exist and must not outlive the editor.
    return { contentRoot, mainPane, sidebar, advancedPane, backgroundLayout,
             advancedBackgroundLayout, presetView.get(), modalViewer.get(), mainToolbar.get(), bannerToolbar.get(),
             midiLearnOverlay.get(), tooltipWindow.get() };
}
