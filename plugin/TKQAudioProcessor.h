#pragma once

#include "dsp/QVNAbstractDSP.h"
#include "dsp/QVNAudioBuffer.h"
#include "plugin/TKQAudioParameter.h"
#include "plugin/TKQAudioParamsForUI.h"
#include "plugin/TKQCPUUsage.h"
#include "plugin/TKQEditorNotices.h"
#include "plugin/TKQHostData.h"
#include "plugin/TKQLockFreeAsyncUpdateQueue.h"
#include "plugin/TKQLockFreeFifo.h"
#include "plugin/TKQMessageThreadEmitter.h"
#include "plugin/TKQMidiEvent.h"
#include "plugin/TKQMidiMap.h"
#include "plugin/TKQParameterChangeList.h"
#include "plugin/TKQParameterManager.h"
#include "plugin/TKQPluginState.h"
#include "plugin/TKQPreferenceRetry.h"
#include "plugin/TKQPresetController.h"
#include "base/TKQSignals.h"
#include "plugin/TKQUndoManager.h"
#include "product/ParameterIndex.h"
#include "base/QVNDataMover.h"
#include "vector/QVNChecked.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QVNPublicDSP;
class TKDrawingJSON;

namespace juce
{
// The plug-in instance the host drives: five host parameters, MIDI mapping and learn, the DSP
// wrapper rebuilt per configuration, block splitting at MIDI-driven changes and the CPU load.
//
// Threads: constructed, destroyed and prepared on the message thread; processBlock and
// processBlockBypassed on the host's audio thread, one block at a time, without allocating or
// locking (beyond the async queue's brief hand-over). The state calls and midiMapUpdated run on
// the message thread or on the host's own thread (Linux hosts save and restore there): the plug-in
// state takes its own lock, and every push onto the audio ring and every MIDI-map hand-over
// happens under audioRingProducerMutex, so that each keeps one producer at a time.
class TKQAudioProcessor : public AudioProcessor, public TKQSignals::Trackable
{
public:
    template <typename T>
    using LockFreeFifo = TKQLockFreeFifo<T>;
    using LockFreeAsyncUpdateQueue = TKQLockFreeAsyncUpdateQueue;
    using AudioParamsForUI = TKQAudioParamsForUI;
    using CPUUsage = TKQCPUUsage;
    using MidiMessageType = TKQMidiMessageType;
    using TKQPluginState = ::TKQPluginState;

    // 0 while the host bypasses the plug-in, 1 for normal processing.
    enum BypassState : int32_t
    {
        hostBypassed = 0,
        processing = 1,
    };

    // The DSP's value table: current values 0..4, previous values 5..9, the bypass state.
    static constexpr size_t numParameters = QVNParameter::count;
    static constexpr size_t bypassEntry = 2 * numParameters;
    using ParameterValues = std::array<QVNChecked<float>, bypassEntry + 1>;

    TKQAudioProcessor();
    ~TKQAudioProcessor() override;

    const String getName() const override;
    StringArray getAlternateDisplayNames() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(AudioBuffer<float>& buffer, MidiBuffer& midiMessages) override;
    void processBlockBypassed(AudioBuffer<float>& buffer, MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const String getProgramName(int index) override;
    void changeProgramName(int index, const String& newName) override;
    void getStateInformation(MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Hands the MIDI map of the plug-in state to the audio thread, then emits midiMapChanged on
    // the message thread. The slot of the plug-in state's restored signal.
    void midiMapUpdated();
    // Stores a new MIDI map in the plug-in state, then does the same.
    void midiMapUpdated(const TKQMidiMap& newMap);
    // Message thread, after the preset controller chose another default preset: every parameter's
    // default becomes that preset's value (the record's default where it stores none); the
    // current values stay.
    void updateDefaultValues();

    // Message thread, for each editor: the held drawing, fetched on the first call only.
    std::shared_ptr<TKDrawingJSON> holdDrawingData(const std::function<std::shared_ptr<TKDrawingJSON>()>& fetch);

    // Turns a decoded event into a change at its offset; false when the map does not drive a
    // parameter with it or the value is not allowed.
    bool applyMidiMapping(const TKQMidiEvent& event, TKQParameterChangeList& changes, const TKQMidiMap& map) const;
    // Snapped plain values of the parameters; with host bypass, "Master On/Off" reads 0 while
    // the host bypasses, without it "Master On/Off" is left out.
    void collectParameterValues(ParameterValues& table, bool applyHostBypass) const;
    // Hands the valid entries to the product DSP and marks them invalid.
    static void sendParameterValuesToDSP(ParameterValues& table, QVNPublicDSP& wrapper);

    std::shared_ptr<QVNPublicDSP> dsp;
    std::mutex dspMutex;
    TKQSignals::Signal<void()> midiMapChanged;
    TKQMessageThreadEmitter midiMapChangedEmitter { midiMapChanged };
    // Notices for an open editor (its timer, its render thread), dropped while none drains them.
    LockFreeFifo<TKQEditorNotices> timerRing { true };
    LockFreeFifo<TKQEditorNotices> renderRing { true };
    LockFreeFifo<TKQAudioProcessor> audioRing { false };
    std::mutex audioRingProducerMutex;
    // Pairs the audio thread learnt, for the message thread to store in the plug-in state.
    LockFreeFifo<TKQPluginState> learntPairRing { false };
    QVNDataMover<AudioParamsForUI> editorSnapshots;
    QVNDataMover<AudioParamsForUI> renderSnapshots;
    std::unique_ptr<QVNAudioBuffer<float>> inputWork;
    std::unique_ptr<QVNAudioBuffer<float>> outputWork;
    QVNAudioBuffer<float> inputSegment { 0 };
    QVNAudioBuffer<float> outputSegment { 0 };
    std::array<TKQAudioParameter*, numParameters> parameters {};
    TKQPluginState pluginState;
    TKQUndoManager undoManager;
    TKQParameterManager parameterManager { this, &undoManager };
    std::shared_ptr<TKQPresetController> presetController;
    // The parsed drawing, fetched by this processor's first editor and kept for later ones, so
    // that it is parsed again only after every holder has let it go. Message thread.
    std::unique_ptr<std::shared_ptr<TKDrawingJSON>> drawingData;
    std::once_flag drawingDataOnce;
    std::shared_ptr<CPUUsage> dspLoad;
    std::shared_ptr<CPUUsage> renderLoad;
    TKQHostData hostData;
    ParameterValues parameterValues {};
    LockFreeAsyncUpdateQueue asyncQueue;
    std::atomic<bool> midiLearnActive { false };
    std::atomic<int32_t> midiLearnTarget { -1 };
    // The parameter whose control has the keyboard focus in an open editor, -1 for none.
    std::atomic<int32_t> focusedControlIndex { -1 };
    TKQMidiMap midiMap;

private:
    void processBlockInternal(AudioBuffer<float>& buffer, MidiBuffer& midiMessages, BypassState bypassState);
    void mapIncomingMidi(const MidiBuffer& midiMessages, int32_t numSamples);
    void learn(const TKQMidiEvent& candidate, int32_t target);
    void updateHostData();
    // Runs the block through the DSP in segments between MIDI changes, at most the prepared size at a time.
    void processSegments(AudioBuffer<float>& buffer, int32_t numSamples);
    void passTransportToDSP(QVNPublicDSP& wrapper, int32_t segmentStart);
    void postMidiChanges();
    // Message thread, after the audio thread learnt a pair: stores the learnt pairs in the plug-in
    // state, gives the audio thread a new spare map node and installs the stored map.
    void midiLearnt();
    void sendMidiChangesToHost();
    void giveAudioThreadASpareMapNode();
    // Audio thread, from the audio ring: swaps in the newest handed-over map, if one came.
    void installNewestMidiMap();
    // Under audioRingProducerMutex. The ring never fills: at most one install and one spare node
    // wait in it.
    void pushToAudioRing(LockFreeFifo<TKQAudioProcessor>::Function function);
    void applyLayoutRules(int32_t inputLayout, int32_t outputLayout, int32_t numInputs, int32_t numOutputs);
    AudioParamsForUI snapshotOf(const QVNPublicDSP& wrapper) const;

    TKQParameterChangeList changeList;
    // A map node made on the message thread, so that learning a new pair never allocates.
    TKQMidiMap::node_type spareMapNode;
    // The newest stored map on its way to the audio thread; installs take it from here.
    QVNDataMover<TKQMidiMap> midiMapHandOver;
    // Set by the producer that pushes an install or a spare node, cleared when it runs on the audio side.
    std::atomic<bool> midiMapInstallPending { false };
    std::atomic<bool> spareMapNodePending { false };
    int32_t preparedBlockSize = 0;
    // Keeps trying preference values another instance's lock kept out; the last instance to end (the
    // plug-in unloading, the Standalone quitting) tries them once more.
    std::shared_ptr<TKQPreferenceRetry> preferenceRetry = TKQPreferenceRetry::shared();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TKQAudioProcessor)
};
} // namespace juce
