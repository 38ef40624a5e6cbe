#pragma once

// The plug-in's window: one per open view, created by the processor's createEditor and destroyed when the
// host closes the view. It owns every component of the window, the OpenGL context that drives the render
// thread, the 16 ms timer, the window's copy of the user preferences and the state the menus, modal views
// and diagnostics work on.
//
// Threads: everything runs on the message thread except the OpenGL renderer callbacks and the render-ring
// notices (render thread). Members the render thread reads are atomic or handed over through movers.

#include "product/ParameterIndex.h"
#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/overlays/TKQFocusRingParent.h"
#include "ui/controls/kinds/TKQHUDControl.h"
#include "ui/controls/widgets/TKQModalSettings.h"
#include "ui/controls/overlays/TKQTooltipWindow.h"
#include "ui/editor/diagnostics/TKQDiagnostic.h"
#include "ui/editor/frame/TKQFrameGate.h"
#include "ui/editor/TKQHostTempo.h"
#include "ui/editor/menus/TKQMenuDispatcher.h"
#include "ui/editor/forms/TKQModalViewer.h"
#include "ui/editor/menus/TKQPopupInfo.h"
#include "ui/editor/menus/TKQPopupMenuHandler.h"
#include "ui/editor/toolbars/TKQTaskButtons.h"
#include "ui/editor/toolbars/TKQToolbar.h"
#include "ui/editor/preferences/TKQUserPrefs.h"
#include "ui/presets/TKQPresetView.h"
#include "base/QVNDataMover.h"
#include "ui/render/TKQComponent.h"
#include "ui/render/TKQFocusRing.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/TKQSkiaComponent.h"
#include "ui/layout/TKQLayoutComponent.h"
#include "ui/sketch/TKQSketchPublic.h"

#include "plugin/TKQAudioProcessor.h"
#include "plugin/TKQEditorNotices.h"
#include "plugin/TKQMidiMap.h"
#include "base/TKQSignals.h"
#include "product/TKQLanguage.h"
#include "product/TKTaskButtonId.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <vector>

class TKQRenderContext;
struct TKParamSpec;

class TKQAudioProcessorEditor : public juce::AudioProcessorEditor,
                                public TKQPopupMenuHandler,
                                public TKQSignals::Trackable,
                                public juce::FileDragAndDropTarget,
                                public juce::Timer,
                                public juce::OpenGLRenderer,
                                public juce::FocusChangeListener,
                                public juce::DarkModeSettingListener,
                                public juce::TKQEditorNotices
{
public:
    // Which view covers the controls.
    enum TKQModalState : int32_t
    {
        Closed = 0,
        PresetBrowser = 1,
        PresetForm = 2,
        Notice = 3, // a TKQNoticeForm: what the user must know of a store (TKQPreferenceStore::takeProblemToTell)
    };

    using ModalSettings = TKQModalSettings;

    struct ModalHistoryEntry
    {
        TKQModalState state = Closed;
        ModalSettings settings;
    };

    // What the timer hands the render thread for one frame.
    struct FrameDescription
    {
        std::vector<juce::TKQRenderNode> nodes;
        std::shared_ptr<juce::TKQFocusRing::Data> focusRing;
    };

    class TKQKeyboardFocusTraverser;
    class MidiLearnOverlay;

    static constexpr int baseWidth = 453;
    static constexpr int baseHeight = 312;
    static constexpr int timerPeriodMs = 16;
    static constexpr int tooltipDelayMs = 700;
    // How long the tooltip window stays once the pointer has left every window of the process: longer than
    // the half second in which JUCE's window shows the next tip without the delay.
    static constexpr int tooltipWindowLingerMs = 1000;
    static constexpr double initialHostTempo = 120.0;
    static constexpr float backdropAlphaWithContent = 0.925f;
    // Always true in this product; were it false, a stored Enabled would be rewritten as Reduced.
    static constexpr bool gpuAccelerationAllowed = true;

    explicit TKQAudioProcessorEditor(juce::TKQAudioProcessor& processor);
    ~TKQAudioProcessorEditor() override;

    // juce::Component.
    void mouseDown(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint(juce::Graphics&) override {}
    void resized() override;
    // juce::AudioProcessorEditor.
    int getControlParameterIndex(juce::Component& component) override;
    void setScaleFactor(float newScale) override;
    // The timer and the OpenGL renderer.
    void timerCallback() override;
    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderOpenGL() override;
    // Files dropped on the window, focus and the system's dark-mode setting.
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void globalFocusChanged(juce::Component* focusedComponent) override;
    void darkModeSettingChanged() override;

    // The processor's notices: render thread for the first three, the timer for the tempo.
    void transportChanged(bool isPlaying) override;
    void hostPositionChanged(double quarterNotes, double tempo) override;
    void processorReset() override;
    void hostTempoChanged(double tempo) override;

    // Construction and teardown.
    void setAdvancedPaneOpen(bool open, bool force);
    void setModalContent(std::shared_ptr<juce::Component> content, const ModalSettings& settings);
    void reloadMidiMap();
    // The interface language: the Language preference, or the host's when it is None.
    TKQLanguage::Language getLanguage() const;
    // The DarkMode preference, or the system's setting when it is Auto: 1 dark, 0 light.
    int32_t currentTheme() const;

    // Layout and enabling.
    void parameterValueChanged(uint32_t index, float value, float previous);
    float denormaliseParameterValue(uint32_t index, float value) const;
    void applyParameterLockStates(std::array<bool, QVNParameter::count> flags);
    void toggleParameterLock(uint32_t index);
    void resetAllToDefault();
    void setParameterFromHUD(unsigned int index, float value);
    void onABAction(TKQControl::ABAction action);
    void setLanguagePreference(TKQLanguage::Language language);
    void setDarkModePreference(int32_t mode);
    void setGranularityPreference(int32_t value);

    // Modal states.
    void setModalState(TKQModalState state, bool pushHistory, const ModalSettings& settings);
    void popModalState();
    void popModalStates(unsigned int count);
    void showModal(TKQModalState state, const ModalSettings& settings);

    // Settings as link text.
    juce::String getCurrentSettingsUrl() const;
    static juce::String parametersToUrl(const float plainValues[QVNParameter::count]);
    // Text that does not name the product changes nothing.
    void pasteParametersFromText(const juce::String& text);

    // Window size.
    bool setUIScale(float scale);

    // Toolbar and task-button actions; the preference and language menus.
    void showMainMenu(unsigned int itemId, unsigned int state);
    void handleToolbarButtonAlt(unsigned int itemId);
    void handleToolbarButtonCommand(unsigned int itemId);
    void handleHeaderButton(TKTaskButtonId id, int state);
    juce::PopupMenu buildLanguageMenu();
    juce::PopupMenu buildPreferencesMenu();

    // Menus: the right-click menu, any menu shown at a canvas point, and the one dispatcher every menu's
    // result goes to (its command table, filled at construction). The diagnostics and MIDI learn menus.
    using PopupInfo = TKQPopupInfo;
    void showContextMenu(juce::Point<int> position, juce::Component* clicked);
    void showMenuAsync(juce::Point<int> position, const juce::PopupMenu& menu);
    // Shows a menu beside an area of the canvas (a toolbar button's), never over it.
    void showMenuBeside(juce::Rectangle<int> area, const juce::PopupMenu& menu);
    static void handleMenuResult(int result, TKQAudioProcessorEditor* editor, PopupInfo info);
    juce::PopupMenu getDiagnosticsMenu();
    void copyDiagnosticsToClipboard();
    juce::PopupMenu buildMidiLearnMenu();
    void midiClearMap(std::vector<std::pair<juce::TKQAudioProcessor::MidiMessageType, int>> keys);
    void toggleMidiLearnOverlay();
    TKQMenuDispatcher makeMenuCommands();
    // Commands 11, 13-17, 23, 25 and 28: the preferences the menus change.
    void addPreferenceMenuCommands(TKQMenuDispatcher& table);
    // A menu shown with the screen area as its target: a point (an empty area) or a button's rectangle.
    void showMenu(juce::Rectangle<int> screenArea, juce::PopupMenu menu, PopupInfo info, int minimumWidth);
    juce::Rectangle<int> screenPointOf(juce::Point<int> position) const;
    std::vector<TKQControl*> controlsByParameter() const;
    TKQDiagnosticSources diagnosticSources();

    // Window size and keyboard (the Window Size commands, the zoom buttons, the Keyboard Focus preference).
    void setUIScalePercent(float percent);
    void setKeyEntryPreference(int32_t value);

    // What tests read of the window (message thread; the atomic ones on any thread).
    struct Parts
    {
        juce::TKQMetaComponent& contentRoot;
        juce::TKQMetaComponent& mainPane;
        juce::TKQMetaComponent& sidebar;
        juce::TKQMetaComponent& advancedPane;
        juce::TKQLayoutComponent& backgroundLayout;
        juce::TKQLayoutComponent& advancedBackgroundLayout;
        TKQPresetView* presetView;
        TKQModalViewer* modalViewer;
        TKQMainToolbar* mainToolbar;
        TKQBannerToolbar* bannerToolbar;
        // Null while MIDI learn is off, and the tooltip window while the pointer is away from the process.
        MidiLearnOverlay* midiLearnOverlay;
        TKQTooltipWindow* tooltipWindow;
    };
    Parts parts();
    const std::vector<std::shared_ptr<TKQControl>>& getControls() const { return controls; }
    TKQSketchPublic& getSketchHost() { return sketchHost; }
    TKQUserPrefs& getPreferences() { return prefs; }
    const juce::TKQMidiMap& getMidiMap() const { return midiMap; }
    juce::OpenGLContext& getOpenGLContext() { return openGLContext; }
    // 0 before OpenGL was tested, 1 when it was found unusable, 2 once a frame completed.
    int32_t openGLState() const { return glState.load(); }
    // When the render thread last began a frame: the steady clock in nanoseconds.
    int64_t lastFrameStartNs() const { return lastRenderStart.load(); }
    bool showsBackgroundOnly() const { return backgroundOnly; }
    float currentUIScale() const { return uiScale.load(); }
    // The size the window last asked its host for.
    std::array<int32_t, 2> getRequestedSize() const { return requestedSize; }
    float getHostScaleFactor() const { return hostScaleFactor; }
    double getHostTempo() const { return hostTempo.current; }
    TKQModalState currentModalState() const { return static_cast<TKQModalState>(modalState.load()); }
    size_t modalHistoryDepth() const { return modalHistory.size(); }
    bool isAdvancedPaneOpen() const { return advancedPaneOpen; }
    // The background layouts are painted again at the next frame, which takes the request.
    void requestBackgroundRepaint() { layoutDirty.store(true); }
    bool backgroundRepaintPending() const { return layoutDirty.load(); }
    bool takeBackgroundRepaintRequest() { return layoutDirty.exchange(false); }
    // Takes the system's dark-mode setting and applies the DarkMode preference again: Auto follows it.
    void followSystemDarkMode(bool dark);

private:
    // Members in declaration order; teardown destroys them in reverse.
    bool midiLearnActive = false;
    TKQMenuDispatcher menuCommands = makeMenuCommands();
    juce::TKQMidiMap midiMap;
    bool systemDarkMode;
    juce::TKQAudioProcessor& processor;
    TKQUserPrefs prefs;
    int32_t gpuAcceleration;
    std::shared_ptr<juce::TKQLookAndFeel> lookAndFeel;
    TKQHostTempo hostTempo;
    std::shared_ptr<juce::TKQAudioProcessor::CPUUsage> dspUsage;
    std::shared_ptr<juce::TKQAudioProcessor::CPUUsage> renderUsage;
    juce::OpenGLContext openGLContext;
    juce::Image backgroundImage;
    TKQSketchPublic sketchHost;
    bool renderSnapshotTaken = false;
    std::vector<std::shared_ptr<juce::Component>> extraContainers;
    juce::TKQMetaComponent advancedPane;
    juce::TKQMetaComponent contentRoot;
    juce::TKQMetaComponent mainPane;
    juce::TKQMetaComponent sidebar;
    juce::TKQMetaComponent bottomBar;
    juce::TKQLayoutComponent backgroundLayout;
    juce::TKQLayoutComponent advancedBackgroundLayout;
    std::shared_ptr<TKQHUDControl> hud;
    std::shared_ptr<TKQPresetView> presetView;
    std::shared_ptr<TKQTaskButtons> taskButtons;
    std::shared_ptr<TKQMainToolbar> mainToolbar;
    std::shared_ptr<TKQBannerToolbar> bannerToolbar;
    std::unique_ptr<TKQModalViewer> modalViewer;
    // Present while the pointer is over a window of the process (see keepTooltipWindowWhileUsed).
    std::unique_ptr<TKQTooltipWindow> tooltipWindow;
    int ticksSinceTooltipWindowUsed = 0;
    std::vector<std::shared_ptr<TKQControl>> controls;
    std::set<int> visibleParameters;
    std::array<int32_t, 2> viewportSize { 0, 0 };
    std::shared_ptr<TKQPresetController> presetController;
    bool advancedPaneOpen = false;
    std::atomic<int32_t> modalState { Closed };
    ModalSettings modalSettings;
    std::deque<ModalHistoryEntry> modalHistory;
    std::atomic<int32_t> glState { 0 };
    // Message thread: OpenGL was found unusable and JUCE paints the background layouts alone.
    bool backgroundOnly = false;
    std::atomic<bool> layoutDirty { false };
    float displayScale = 0.0f;
    std::atomic<float> uiScale { 1.0f };
    float hostScaleFactor = 1.0f;
    std::array<int32_t, 2> requestedSize { 0, 0 };
    int32_t renderFramesWithoutSketch = 0;
    // The processing configuration the window last showed; empty before the first.
    std::optional<juce::TKQAudioParamsForUI> paramsSnapshot;
    std::unique_ptr<std::unique_ptr<TKQRenderContext>> renderContext;
    std::shared_ptr<TKQFocusRingParent> focusOverlay;
    QVNDataMover<FrameDescription> frameMover;
    std::atomic<int64_t> lastRenderStart { 0 };
    std::shared_ptr<MidiLearnOverlay> midiLearnOverlay;

    // The first editor of a processor makes it hold the parsed drawing, before anything else is built.
    static juce::TKQAudioProcessor& holdDrawingData(juce::TKQAudioProcessor& processor);
    // The preset form the settings ask for, tied to popModalStates and showModal; null for an unknown kind.
    // Throws for a request the form cannot be built from.
    std::shared_ptr<juce::Component> buildPresetForm(const ModalSettings& settings);
    // The notice the settings ask for (TKQNoticeForm::request), tied to popModalStates.
    std::shared_ptr<juce::Component> buildNoticeForm(const ModalSettings& settings);
    // The construction steps after the members, in order.
    void buildControls();
    void connectAndBuild();
    // Teardown steps before the members go.
    void disarmMidiLearn();
    // The building steps of the window's components, in order.
    void placePanes();
    void buildParameterControls();
    juce::Component* containerFor(const TKParamSpec& definition);
    // Moves a control from window to container coordinates and into the container.
    void addToContainer(const std::shared_ptr<juce::Component>& component, juce::Component& container);
    void addHud();
    void connectToolbarButtons(TKQToolbar& toolbar);
    void addBannerToolbar();
    void addPresetView();
    void addMainToolbar();
    void loadRecordedPreset();
    void addTaskButtons();
    // Gives every control, button, the sketch host and the window the key entry, Scrolling, Tooltips and
    // Granularity preferences: once built and after each change (applying one again changes nothing).
    void applyPreferencesToComponents();
    // Gives every control the language, theme and HoverMarkers preference.
    void applyLanguageAndThemeToControls(TKQLanguage::Language language, int32_t theme);
    // Both background layouts take the data, publish it and repaint.
    void publishLayoutData(TKQLanguage::Language language, int32_t theme);

    // The timer's steps (message thread).
    void takeEditorConfiguration();
    // Shows the preference store's problem of the run in a notice, once.
    void tellStoreProblem();
    void refreshParameterActivity();
    // Ticks the animations of every showing pane and the modal viewer; true when one must be drawn again.
    bool tickAnimations();
    // The focused component's ring for the overlay, placing the overlay over it; true when it changed.
    bool updateFocusOverlay();
    std::shared_ptr<juce::TKQFocusRing::Data> focusRingOf(juce::Component* focused);
    // Hands a changed frame description over and asks for a frame when something new is to be shown.
    void publishFrame(bool somethingNew);
    // Without usable OpenGL: the context goes and the background layouts join the tree for JUCE to paint.
    void showBackgroundOnly();
    // Creates the tooltip window when the pointer is over a window of the process and ends it a while after
    // the pointer has left them all.
    void keepTooltipWindowWhileUsed();
    // The render loop's steps (render thread).
    void beginFrameMeasurement();
    void takeRenderConfiguration();
    void dispatchMeters();
    bool openGLUsable();
    // From the timer's next tick on, the window shows the background layouts without OpenGL.
    void stopUsingOpenGL();
    void applyRenderScales(TKQRenderContext& context, float displayScale);
    bool sketchShown() const;
    void drawBackgroundAndSketch(juce::Rectangle<int> viewport, bool drawSketch);
    void drawLayers(const FrameDescription& frame, TKQRenderContext& context);
    void endFrame(const FrameDescription& frame);
    bool renderBackgroundImage(int viewportWidth, int viewportHeight, float scale);
    bool renderWantsAnotherFrame(const FrameDescription& frame) const;
    void releaseGLResources();
    void renderLayoutToImage(juce::TKQLayoutComponent& layout, juce::Image& image, float scale);
    // The stored UIScale, bounded by the offered sizes and the screen the window is on (the main one before
    // it is shown).
    int32_t storedScalePercentToOpenAt() const;

    TKQFrameGate frameGate;
    // Message thread: the component tree's nodes, brought up to date in place every tick, and whether they
    // changed since they were last handed over.
    std::vector<juce::TKQRenderNode> renderNodes;
    bool renderNodesChanged = true;
    std::shared_ptr<juce::TKQFocusRing::Data> publishedRing;
    // Message thread: a copy of the focused control's ring, made again only when the control or its ring
    // changes, so that the render thread never reads a description the message thread writes.
    std::shared_ptr<juce::TKQFocusRing::Data> controlRingCopy;
    const juce::Component* controlRingOwner = nullptr;
    // Message thread: the ring the overlay holds (what the next frame is described with).
    std::shared_ptr<juce::TKQFocusRing::Data> overlayRing;
    // Message thread: the meter hub of the newest configuration and how many pushes it had at the last tick.
    std::weak_ptr<MeterMessaging> meterHub;
    uint64_t meterPushesSeen = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TKQAudioProcessorEditor)
};
