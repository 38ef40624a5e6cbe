/*
 * Prepares the processor for a sample rate, block size and bus layout. The host's settings become
 * a HostConfig, and a configuration equal to the current wrapper's only resets the DSP. Otherwise
 * a new wrapper is built, its figures go to the editor and render snapshots and its latency to the
 * host, the work buffers are sized to match, and the per-layout parameter rules are applied. The
 * buffers and preparedBlockSize must change together, because block processing cuts its chunks by
 * that size.
 */
#include "plugin/TKQAudioProcessor.h"

#include "dsp/QVNPublicDSP.h"
#include "plugin/TKQBusLayouts.h"
#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"

#include <algorithm>

namespace juce
{
namespace
{
// The lookup order of the per-layout overrides: exact pair first, then either side as "any".
const TKParamSpec::LayoutOverride* findOverride(const TKParamSpec& record, int32_t inputLayout, int32_t outputLayout)
{
    // For layouts 1 and 6 the keys tried are (1, 6), (1, -1), (-1, 6) and (-1, -1), so an entry
    // for the input beats one for the output. An unlisted channel set also has code -1 and so
    // matches the "any" entries directly.
    for (const auto key : { TKParamSpec::LayoutPair { inputLayout, outputLayout }, TKParamSpec::LayoutPair { inputLayout, -1 },
                            TKParamSpec::LayoutPair { -1, outputLayout }, TKParamSpec::LayoutPair { -1, -1 } })
        if (const auto found = record.layoutOverrides.find(key); found != record.layoutOverrides.end())
            return &found->second;
    return nullptr;
}
} // namespace

void TKQAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto* inputBus = getBus(true, 0);
    const auto* outputBus = getBus(false, 0);
    const auto inputSet = inputBus != nullptr ? inputBus->getCurrentLayout() : AudioChannelSet::disabled();
    const auto outputSet = outputBus != nullptr ? outputBus->getCurrentLayout() : AudioChannelSet::disabled();

    QVNAbstractDSP::HostConfig config;
    // A negative size would ask the buffers for billions of samples.
    config.maxBlockSize = std::max(0, maximumExpectedSamplesPerBlock);
    config.sampleRate = sampleRate;
    config.numInputChannels = static_cast<uint32_t>(inputSet.size());
    config.numOutputChannels = static_cast<uint32_t>(outputSet.size());
    config.numExtraChannels = 0;
    config.inputLayout = layoutForChannelSet(inputSet);
    config.outputLayout = layoutForChannelSet(outputSet);
    config.extraLayout = -1;
    config.inputChannelCodes = channelCodesFor(inputSet);
    config.wrapperType = wrapperType >= 1 && wrapperType <= 8 ? static_cast<int32_t>(wrapperType) : 0;

    // An equal configuration means equal layouts and sizes, so buffers, snapshots and parameter
    // rules still fit and stay as they are. The non-realtime flag is not among the settings filled
    // in above, so it is passed on here too.
    if (dsp != nullptr && dsp->getHostConfig() == config)
    {
        dsp->reset();
        dsp->getDSP()->setNonRealtime(isNonRealtime());
        return;
    }

    {
        // The new wrapper is complete before the swap, so if its construction throws, dsp still
        // holds the old one.
        const std::lock_guard lock(dspMutex);
        auto rebuilt = std::make_shared<QVNPublicDSP>(config);
        dsp.swap(rebuilt);
        // The old wrapper, with its DSP and meter hub, goes here unless someone still shares it.
        rebuilt.reset();
    }

    const auto snapshot = snapshotOf(*dsp);
    editorSnapshots.writeSlot() = snapshot;
    editorSnapshots.handOver();
    renderSnapshots.writeSlot() = snapshot;
    renderSnapshots.handOver();
    setLatencySamples(snapshot.latencySamples);
    dsp->getDSP()->setNonRealtime(isNonRealtime());

    inputWork = std::make_unique<QVNAudioBuffer<float>>(config.numInputChannels);
    inputWork->setNumSamples(static_cast<unsigned>(config.maxBlockSize));
    outputWork = std::make_unique<QVNAudioBuffer<float>>(config.numOutputChannels);
    outputWork->setNumSamples(static_cast<unsigned>(config.maxBlockSize));
    // The segment views get channels but no length here; pointViewAt aims them into the work
    // buffers for each segment.
    inputSegment = QVNAudioBuffer<float>(config.numInputChannels);
    outputSegment = QVNAudioBuffer<float>(config.numOutputChannels);
    preparedBlockSize = config.maxBlockSize;

    applyLayoutRules(config.inputLayout, config.outputLayout, static_cast<int32_t>(config.numInputChannels),
                     static_cast<int32_t>(config.numOutputChannels));
    // No block runs now, so this thread may stand in for the audio ring's consumer.
    audioRing.drain(this);
}

TKQAudioProcessor::AudioParamsForUI TKQAudioProcessor::snapshotOf(const QVNPublicDSP& wrapper) const
{
    AudioParamsForUI snapshot;
    const auto& config = wrapper.getHostConfig();
    snapshot.hostBlockSize = config.maxBlockSize;
    snapshot.hostSampleRate = config.sampleRate;
    snapshot.numInputChannels = static_cast<int32_t>(config.numInputChannels);
    snapshot.numOutputChannels = static_cast<int32_t>(config.numOutputChannels);
    snapshot.latencySamples = wrapper.getLatencySamples();
    snapshot.inputLayout = config.inputLayout;
    snapshot.outputLayout = config.outputLayout;
    // Without a product DSP the processing size, processing rate and meter hub keep the snapshot's
    // initial values.
    if (const auto& product = wrapper.getDSP())
    {
        snapshot.processingBlockSize = product->getBlockSize();
        snapshot.processingSampleRate = product->getSampleRate();
        snapshot.meterHub = product->getMeterHub();
    }
    return snapshot;
}

void TKQAudioProcessor::applyLayoutRules(int32_t inputLayout, int32_t outputLayout, int32_t numInputs, int32_t numOutputs)
{
    for (size_t i = 0; i < numParameters; ++i)
    {
        auto& parameter = *parameters[i];
        const auto& record = paramDefinition(i);
        const auto* entry = findOverride(record, inputLayout, outputLayout);
        // The entry holds a plain value, which is normalised for the host: 1 with a maximum of 4
        // is sent as 0.25.
        if (entry != nullptr && (entry->mode == TKLayoutOverrideMode::fixedValue || entry->mode == TKLayoutOverrideMode::fixedAndHidden))
        {
            // Every range starts at 0.
            parameter.setValueNotifyingHost(entry->value.value() / record.maxValue);
            parameter.editable = false;
            parameter.hidden = entry->mode == TKLayoutOverrideMode::fixedAndHidden;
        }
        else
        {
            // A parameter locked by an earlier layout returns to its default, while one that is
            // already editable and enabled keeps the user's value.
            if (!(parameter.editable && parameter.enabled))
            {
                parameter.editable = true;
                parameter.setValueNotifyingHost(parameter.getDefaultValue());
            }
            if (entry != nullptr)
                parameter.hidden = false;
        }

        // Rebuilt from nothing, so that values ruled out by the previous layout do not linger.
        parameter.disabledValues.clear();
        for (const auto& [plainValue, pairs] : record.layoutRestrictedValues)
        {
            // These pairs are compared with channel counts, not layout codes: a 2 here means two
            // channels, whereas in findOverride it is the code for LCR. A value listed without any
            // pair is disabled in every layout.
            const bool available = std::any_of(pairs.begin(), pairs.end(), [&](const auto& pair) {
                return pair.inputLayout == numInputs && pair.outputLayout == numOutputs;
            });
            if (!available)
                parameter.disabledValues.insert(static_cast<float>(plainValue));
        }
    }
}
} // namespace juce
