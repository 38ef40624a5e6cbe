#include "plugin/TKQAudioProcessor.h"

#include "dsp/QVNPublicDSP.h"
#include "plugin/TKQBusLayouts.h"
#include "plugin/TKQStateBlob.h"
#include "product/ProductDefinition.h"

#include <algorithm>
#include <cmath>

namespace juce
{
namespace
{
// LV2 turns parameter IDs into symbols and the bare digits "0".."4" collapse into one, so the
// LV2 build names its parameters by their DSP keys; every other format keeps the index.
String parameterIDFor(AudioProcessor::WrapperType wrapperType, size_t index)
{
    if (wrapperType == AudioProcessor::wrapperType_LV2)
        return paramSpecs[index].key;
    return String(static_cast<int>(index));
}

// The default preset's plain value for a parameter, limited to its range (NaN gives 0), or the
// record's default when there is no default preset or it stores no value.
float defaultPresetValue(const TKQPresetController& controller, size_t index, bool limitToRange)
{
    const TKParamSpec& record = paramDefinition(index);
    if (controller.defaultPresetIndex >= controller.presets.size())
        return record.defaultValue;
    const auto& stored = controller.presets[controller.defaultPresetIndex].values[index];
    if (!stored.isValid())
        return record.defaultValue;
    const float plain = stored.value() * record.maxValue;
    if (!limitToRange)
        return plain;
    return std::isnan(plain) ? 0.0f : std::clamp(plain, 0.0f, record.maxValue);
}
} // namespace

TKQAudioProcessor::TKQAudioProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", channelSetForLayout(defaultBusLayouts().first), true)
                         .withOutput("Output", channelSetForLayout(defaultBusLayouts().second), true))
{
    dspLoad = std::make_shared<CPUUsage>();
    renderLoad = std::make_shared<CPUUsage>();
    giveAudioThreadASpareMapNode();
    pluginState.restored.connect(static_cast<void (TKQAudioProcessor::*)()>(&TKQAudioProcessor::midiMapUpdated), this);

    // The presets are read before the parameters exist, so that these start from the default preset.
    presetController = std::make_shared<TKQPresetController>(*this, pluginState);
    parameterManager.presetController = presetController;
    presetController->presetChangeBegins.connect(&TKQParameterManager::beginPresetChange, &parameterManager);
    presetController->presetChangeEnds.connect(&TKQParameterManager::endPresetChange, &parameterManager);
    presetController->currentPresetUuidChanged.connect(&TKQPluginState::setLastPresetRecorded, &pluginState);
    presetController->defaultPresetChanged.connect(&TKQAudioProcessor::updateDefaultValues, this);
    presetController->initialisePresetFiles();

    for (size_t i = 0; i < numParameters; ++i)
    {
        const float initialValue = defaultPresetValue(*presetController, i, true);
        auto parameter = std::make_unique<TKQAudioParameter>(static_cast<int32_t>(i), initialValue, parameterIDFor(wrapperType, i));
        parameters[i] = parameter.get();
        addParameter(parameter.release());
    }

    // Linked-parameter rules: no record of this product defines one, so the maps stay empty.
    for (size_t i = 0; i < numParameters; ++i)
        for (const int linked : paramDefinition(i).linkedParameters)
            if (linked >= 0 && linked < static_cast<int>(numParameters))
                parameters[i]->forwardLinks[linked] = parameters[static_cast<size_t>(linked)];
    for (auto* parameter : parameters)
        for (auto& [linkedIndex, linked] : parameter->forwardLinks)
            linked->reverseLinks[parameter->index] = parameter;
    for (auto* parameter : parameters)
        for (auto& [linkedIndex, linked] : parameter->forwardLinks)
            linked->linkedParameterChanged(static_cast<unsigned int>(parameter->index));
}

TKQAudioProcessor::~TKQAudioProcessor() = default;

void TKQAudioProcessor::updateDefaultValues()
{
    // Not limited here: the parameter limits its default when the host reads it.
    for (size_t i = 0; i < numParameters; ++i)
        parameters[i]->defaultValue = defaultPresetValue(*presetController, i, false);
}

const String TKQAudioProcessor::getName() const
{
    return productName;
}

StringArray TKQAudioProcessor::getAlternateDisplayNames() const
{
    StringArray names;
    for (const auto& name : displayNames)
        names.add(name);
    return names;
}

void TKQAudioProcessor::releaseResources()
{
}

double TKQAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool TKQAudioProcessor::acceptsMidi() const
{
    return true;
}

bool TKQAudioProcessor::producesMidi() const
{
    return false;
}

int TKQAudioProcessor::getNumPrograms()
{
    return 1;
}

int TKQAudioProcessor::getCurrentProgram()
{
    return 0;
}

void TKQAudioProcessor::setCurrentProgram(int)
{
}

const String TKQAudioProcessor::getProgramName(int)
{
    return {};
}

void TKQAudioProcessor::changeProgramName(int, const String&)
{
}

void TKQAudioProcessor::getStateInformation(MemoryBlock& destData)
{
    TKQStateBlob::write(*this, pluginState, destData);
}

void TKQAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    TKQStateBlob::read(*this, pluginState, data, sizeInBytes);
}

bool TKQAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    const int32_t inputCode = layoutForChannelSet(input);
    const int32_t outputCode = layoutForChannelSet(output);
    const bool supported = std::any_of(supportedBusConfigurations.begin(), supportedBusConfigurations.end(),
                                       [&](const auto& pair) { return pair.first == inputCode && pair.second == outputCode; });
    return supported && input.size() > 0 && output.size() > 0 && !input.isDiscreteLayout() && !output.isDiscreteLayout();
}

void TKQAudioProcessor::midiMapUpdated()
{
    {
        // The latest stored map always waits in the hand-over, and one install in the ring takes
        // whatever is newest when it runs: a full ring could drop a map, a pending install cannot.
        const std::lock_guard lock(audioRingProducerMutex);
        midiMapHandOver.writeSlot() = pluginState.getMidiMap();
        midiMapHandOver.handOver();
        if (!midiMapInstallPending.exchange(true))
            pushToAudioRing([](TKQAudioProcessor* processor) { processor->installNewestMidiMap(); });
    }
    midiMapChangedEmitter.emit();
}

void TKQAudioProcessor::midiMapUpdated(const TKQMidiMap& newMap)
{
    pluginState.setMidiMap(newMap);
    midiMapUpdated();
}

void TKQAudioProcessor::installNewestMidiMap()
{
    // Cleared before taking, so a map handed over after the take finds no install pending and pushes one.
    midiMapInstallPending.exchange(false);
    // Swapped, not assigned: the old map stays in the hand-over's slot and the producer frees it.
    if (TKQMidiMap* newest = midiMapHandOver.takeFresh())
        midiMap.swap(*newest);
}

void TKQAudioProcessor::pushToAudioRing(LockFreeFifo<TKQAudioProcessor>::Function function)
{
    [[maybe_unused]] const bool pushed = audioRing.push(std::move(function));
    jassert(pushed);
}

void TKQAudioProcessor::giveAudioThreadASpareMapNode()
{
    // One node on its way is enough: the audio thread keeps it until learning uses it, and each
    // learning that uses it leads here again.
    if (spareMapNodePending.exchange(true))
        return;
    TKQMidiMap holder;
    holder.emplace(std::pair { otherMessage, 0 }, 0u);
    auto node = std::make_shared<TKQMidiMap::node_type>(holder.extract(holder.begin()));
    const std::lock_guard lock(audioRingProducerMutex);
    pushToAudioRing([node](TKQAudioProcessor* processor) {
        processor->spareMapNodePending = false;
        if (processor->spareMapNode.empty() && !node->empty())
            processor->spareMapNode = std::move(*node);
    });
}

void TKQAudioProcessor::reset()
{
    // The callback lock keeps the reset from overlapping a block. Every block runs under it, so it
    // also keeps the audio thread from pushing onto the render ring while the reset notice does.
    const ScopedLock lock(getCallbackLock());
    if (dsp != nullptr)
    {
        collectParameterValues(parameterValues, false);
        sendParameterValuesToDSP(parameterValues, *dsp);
        dsp->reset();
    }
    if (renderRing.accepts())
        renderRing.push([](TKQEditorNotices* editor) { editor->processorReset(); });
}

std::shared_ptr<TKDrawingJSON> TKQAudioProcessor::holdDrawingData(const std::function<std::shared_ptr<TKDrawingJSON>()>& fetch)
{
    std::call_once(drawingDataOnce, [&] { drawingData = std::make_unique<std::shared_ptr<TKDrawingJSON>>(fetch()); });
    return *drawingData;
}
} // namespace juce
