#include "plugin/TKQAudioProcessor.h"

#include "product/ProductDSPDefinition.h"

#include <optional>

namespace juce
{

bool TKQAudioProcessor::applyMidiMapping(const TKQMidiEvent& event, TKQParameterChangeList& changes, const TKQMidiMap& map) const
{
    const auto entry = map.find({ event.type, event.number });
    if (entry == map.end() || entry->second >= numParameters)
        return false;

    const uint32_t index = entry->second;
    const auto& parameter = *parameters[index];
    const float maximum = paramSpecs[index].maxValue;
    float plainValue = 0.0f;
    if (event.type == noteMessage && parameter.getNumSteps() == 2)
    {
        if (!event.isNote)
            return false;
        plainValue = event.noteOn ? 1.0f : 0.0f;
    }
    else if (event.type == noteMessage && event.isNote && !event.noteOn)
        plainValue = 0.0f;
    else
        plainValue = snapParameterValue(index, event.value * maximum);

    if (!parameter.isValidValue(plainValue))
        return false;
    changes.add(event.sampleOffset, plainValue / maximum, plainValue, static_cast<int32_t>(index));
    return true;
}

void TKQAudioProcessor::mapIncomingMidi(const MidiBuffer& midiMessages, int32_t numSamples)
{
    const bool learning = midiLearnActive.load();
    const int32_t target = midiLearnTarget.load();

    changeList.clear();
    std::optional<TKQMidiEvent> candidate;
    for (const auto metadata : midiMessages)
    {
        const auto event = TKQMidiEvent::decode(metadata.data, metadata.numBytes, metadata.samplePosition, numSamples);
        if (!applyMidiMapping(event, changeList, midiMap) && learning && target != -1)
            candidate = event;
    }
    // A target outside the five parameters would map a message to a parameter that does not exist.
    if (candidate && candidate->type != otherMessage && target >= 0 && target < static_cast<int32_t>(numParameters))
        learn(*candidate, target);
}

void TKQAudioProcessor::learn(const TKQMidiEvent& candidate, int32_t target)
{
    const auto key = std::pair { candidate.type, candidate.number };
    const auto index = static_cast<uint32_t>(target);
    if (auto existing = midiMap.find(key); existing != midiMap.end())
        existing->second = index;
    else if (!spareMapNode.empty())
    {
        spareMapNode.key() = key;
        spareMapNode.mapped() = index;
        midiMap.insert(std::move(spareMapNode));
    }
    else
        return; // the spare node is on its way; learning stays active and takes the next message

    // The pair, and for the notice the processor alone, fit in std::function's own storage.
    learntPairRing.push([type = key.first, number = key.second, index](TKQPluginState* state) {
        state->setMidiMapEntry({ type, number }, index);
    });
    asyncQueue.push([this](LockFreeAsyncUpdateQueue*) { midiLearnt(); });
    applyMidiMapping(candidate, changeList, midiMap);
}

void TKQAudioProcessor::midiLearnt()
{
    learntPairRing.drain(&pluginState);
    giveAudioThreadASpareMapNode();
    // Installing the stored map keeps the audio side equal to the state even when a restore on
    // the host's thread came between the learning and this notice.
    midiMapUpdated();
}

void TKQAudioProcessor::postMidiChanges()
{
    const uint32_t changed = changeList.changedParameterMask();
    if (changed == 0)
        return;
    // A release store is enough: the queue's push publishes the flags to the message thread, whose
    // exchange reads them; a sequentially consistent store would be a locked exchange per parameter.
    for (size_t i = 0; i < numParameters; ++i)
        if ((changed & (1u << i)) != 0)
            parameters[i]->midiChanged.store(true, std::memory_order_release);
    asyncQueue.push([this](LockFreeAsyncUpdateQueue*) { sendMidiChangesToHost(); });
}

void TKQAudioProcessor::sendMidiChangesToHost()
{
    for (auto* parameter : parameters)
    {
        if (!parameter->midiChanged.exchange(false))
            continue;
        parameter->beginGesture(TKQAudioParameter::automaticGesture);
        parameter->endGesture(TKQAudioParameter::automaticGesture);
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
    }
}
} // namespace juce
