/*
 * Runs each host block through the product DSP, cut wherever a MIDI-driven change falls. A block
 * first drains the audio ring, then turns its MIDI into changeList and reads the play head into
 * hostData. Each segment applies the changes due at its start, collects snapped values into
 * parameterValues, hands transport and values to the DSP, and only then processes. The bypass
 * entry is set once per block and outlasts the segments, whereas sending uses up the current and
 * previous values.
 */
#include "plugin/TKQAudioProcessor.h"

#include "dsp/QVNPublicDSP.h"
#include "product/ParameterSnapping.h"

#include <algorithm>
#include <cstring>

namespace juce
{
namespace
{
// Points a view's channels at the work buffer's from offset on; the view keeps the work buffer's length.
void pointViewAt(QVNAudioBuffer<float>& view, const QVNAudioBuffer<float>& work, unsigned offset)
{
    // The view shares the work buffer's samples, so its pointers hold only until that buffer is
    // resized or replaced.
    const unsigned channels = std::min(view.getNumChannels(), work.getNumChannels());
    for (unsigned channel = 0; channel < channels; ++channel)
        view.pointChannelAt(channel, work.getChannel(channel) + offset);
    view.setViewNumSamples(work.getNumSamples());
}
} // namespace

void TKQAudioProcessor::processBlock(AudioBuffer<float>& buffer, MidiBuffer& midiMessages)
{
    processBlockInternal(buffer, midiMessages, processing);
}

// The DSP keeps running while the host bypasses: it is sent 0 for parameter 0 and still produces
// the output.
void TKQAudioProcessor::processBlockBypassed(AudioBuffer<float>& buffer, MidiBuffer& midiMessages)
{
    processBlockInternal(buffer, midiMessages, hostBypassed);
}

void TKQAudioProcessor::processBlockInternal(AudioBuffer<float>& buffer, MidiBuffer& midiMessages, BypassState bypassState)
{
    // Drained before the MIDI is mapped, so that a newly handed-over map already serves this
    // block's messages, and before the DSP check, so that the ring empties even without a DSP.
    audioRing.drain(this);
    if (dsp == nullptr)
        return;

    const int32_t numSamples = buffer.getNumSamples();
    mapIncomingMidi(midiMessages, numSamples);

    parameterValues[bypassEntry] = static_cast<float>(bypassState);
    // Without this, a missing play head or position would leave the previous block's transport
    // values valid.
    hostData.clear();
    updateHostData();

    if (numSamples > 0)
        processSegments(buffer, numSamples);
    postMidiChanges();
}

void TKQAudioProcessor::updateHostData()
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    const auto position = playHead->getPosition();
    if (!position)
        return;
    hostData.read(*position);

    // The notices capture at most two doubles, which std::function keeps without allocating.
    const bool isPlaying = hostData.isPlaying.value();
    // The DSP still holds the playing state it was last given, since processSegments passes the
    // new one on later; comparing the two limits the notices to changes.
    if (isPlaying != dsp->getDSP()->getIsPlaying().value && renderRing.accepts())
        renderRing.push([isPlaying](TKQEditorNotices* editor) { editor->transportChanged(isPlaying); });
    if (hostData.tempo.isValid())
    {
        const double tempo = hostData.tempo.value();
        const double quarterNotes = hostData.musicalPosition.value();
        if (timerRing.accepts())
            timerRing.push([tempo](TKQEditorNotices* editor) { editor->hostTempoChanged(tempo); });
        if (renderRing.accepts())
            renderRing.push([quarterNotes, tempo](TKQEditorNotices* editor) { editor->hostPositionChanged(quarterNotes, tempo); });
    }
}

void TKQAudioProcessor::processSegments(AudioBuffer<float>& buffer, int32_t numSamples)
{
    auto& wrapper = *dsp;
    // Bus, host buffer and work buffer can differ in channel count, so the smallest limits the
    // copying. For mono in and stereo out, only channel 0 of the two is read as input.
    const int32_t hostInputs = std::min(getMainBusNumInputChannels(), buffer.getNumChannels());
    const int32_t hostOutputs = std::min(getMainBusNumOutputChannels(), buffer.getNumChannels());
    const int32_t inputsToCopy = std::min(hostInputs, static_cast<int32_t>(inputWork->getNumChannels()));
    const int32_t outputsToCopy = std::min(hostOutputs, static_cast<int32_t>(outputWork->getNumChannels()));
    // Hosts other than Audio Units may pass more than the prepared size: such a block runs in
    // chunks that fit the work buffers, and MIDI changes keep their offsets within the block.
    const int32_t chunkSize = std::max(1, preparedBlockSize);

    // The loops below need ascending offsets inside the block, since nextChange only moves
    // forward. With 1000 samples, a prepared size of 512 and changes at 300 and 600, the DSP runs
    // 0-300, 300-512, 512-600 and 600-1000.
    const auto& changes = changeList.getChanges();
    size_t nextChange = 0;
    // Without any play-head value there is nothing to pass on, segment after segment.
    const bool hasTransport = hostData.isPlaying.isValid() || hostData.frameRate.isValid()
                              || hostData.timeInSeconds.isValid() || hostData.musicalPosition.isValid();
    dspLoad->beginMeasurement();
    for (int32_t chunkStart = 0; chunkStart < numSamples; chunkStart += chunkSize)
    {
        const int32_t chunkEnd = std::min(numSamples, chunkStart + chunkSize);
        const auto chunkBytes = static_cast<size_t>(chunkEnd - chunkStart) * sizeof(float);
        for (int32_t channel = 0; channel < inputsToCopy; ++channel)
            std::memcpy(inputWork->getChannel(static_cast<unsigned>(channel)), buffer.getReadPointer(channel, chunkStart), chunkBytes);

        for (int32_t start = chunkStart; start < chunkEnd;)
        {
            // Takes every change at this offset, so a later one for the same parameter wins and
            // the next offset lies beyond start, which gives the segment at least one sample.
            while (nextChange < changes.size() && changes[nextChange].offset == start)
            {
                const auto& change = changes[nextChange++];
                auto& parameter = *parameters[static_cast<size_t>(change.parameterIndex)];
                parameter.setSnappedValue(change.normalisedValue, change.plainValue);
                // A snapped value snaps to itself, so the collection below finds it in the cache:
                // between DSP segments, every snap would run from a cold instruction cache.
                parameter.dspCache.store({ change.plainValue, change.plainValue });
            }
            const int32_t end = nextChange < changes.size() ? std::min(chunkEnd, changes[nextChange].offset) : chunkEnd;

            // Work buffer offsets count from the chunk, change offsets from the block: with chunks
            // of 512, start 600 becomes offset 88.
            const auto offset = static_cast<unsigned>(start - chunkStart);
            const auto length = static_cast<unsigned>(end - start);
            pointViewAt(inputSegment, *inputWork, offset);
            pointViewAt(outputSegment, *outputWork, offset);

            collectParameterValues(parameterValues, true);
            if (hasTransport)
                passTransportToDSP(wrapper, start);
            sendParameterValuesToDSP(parameterValues, wrapper);
            wrapper.process(inputSegment, outputSegment, length, false);
            start = end;
        }

        for (int32_t channel = 0; channel < outputsToCopy; ++channel)
            std::memcpy(buffer.getWritePointer(channel, chunkStart), outputWork->getChannel(static_cast<unsigned>(channel)), chunkBytes);
    }
    dspLoad->endMeasurement(static_cast<double>(numSamples) / wrapper.getHostConfig().sampleRate);
}

void TKQAudioProcessor::passTransportToDSP(QVNPublicDSP& wrapper, int32_t segmentStart)
{
    auto& product = *wrapper.getDSP();
    double seconds = hostData.timeInSeconds.isValid() ? hostData.timeInSeconds.value() : 0.0;
    double position = hostData.musicalPosition.isValid() ? hostData.musicalPosition.value() : 0.0;
    const bool hasTempo = hostData.tempo.isValid() && hostData.musicalPosition.isValid();
    const bool firstSegment = segmentStart == 0;
    // The play head describes the block's first sample, so later segments add their distance from
    // it. At 48000 Hz, 480 samples are 0.01 seconds, which at tempo 120 adds 0.01 * 120 / 60 =
    // 0.02 quarter notes.
    if (!firstSegment)
    {
        const double offsetSeconds = segmentStart / wrapper.getHostConfig().sampleRate;
        seconds += offsetSeconds;
        if (hasTempo)
            position += offsetSeconds * hostData.tempo.value() / 60.0;
    }

    if (hostData.timeInSeconds.isValid())
        product.setTimeInSeconds(seconds);
    if (hasTempo)
        product.setTempo(position, hostData.tempo.value());
    // Frame rate and playing state reach the DSP with the block's first segment only.
    if (firstSegment && hostData.frameRate.isValid())
        product.setFrameRate(hostData.frameRate.value());
    if (firstSegment && hostData.isPlaying.isValid())
        wrapper.setIsPlaying(hostData.isPlaying.value());
}

void TKQAudioProcessor::collectParameterValues(ParameterValues& table, bool applyHostBypass) const
{
    for (size_t i = 0; i < numParameters; ++i)
    {
        auto& parameter = *parameters[i];
        const float plain = parameter.value.load();
        // The cache pairs a plain value with its snapped result, so snapping runs again only once
        // the plain value differs.
        const auto cached = parameter.dspCache.load();
        float snapped = cached.second;
        if (plain != cached.first)
        {
            snapped = snapParameterValue(static_cast<unsigned int>(i), plain);
            parameter.dspCache.store({ plain, snapped });
        }
        table[i] = snapped;
    }

    if (applyHostBypass)
    {
        // Only the table is overwritten, so the parameter keeps its own value for when the bypass
        // ends. Its previous value is invalidated too, or it could be sent ahead of the forced 0.
        if (table[bypassEntry].value() == static_cast<float>(hostBypassed))
        {
            table[numParameters] = {};
            table[0] = 0.0f;
        }
    }
    else
    {
        table[0] = {};
        table[numParameters] = {};
    }
}

void TKQAudioProcessor::sendParameterValuesToDSP(ParameterValues& table, QVNPublicDSP& wrapper)
{
    auto& product = *wrapper.getDSP();
    for (size_t i = 0; i < numParameters; ++i)
    {
        auto& current = table[i];
        auto& previous = table[numParameters + i];
        const auto index = static_cast<unsigned int>(i);
        // With previous 0.2 and current 0.5 the DSP gets 0.2, then 0.5; the current value must
        // follow whenever the previous one was sent.
        const bool sendsPrevious = previous.isValid() && current.isValid() && !(previous.value() == current.value());
        if (sendsPrevious)
            product.setParameterValue(index, previous.value(), false);
        // Handing the DSP the value it holds changes nothing in it, so only changes are sent.
        if (current.isValid() && (sendsPrevious || !(product.getParam(index).value == current.value())))
            product.setParameterValue(index, current.value(), false);
        // Each value goes out once and must be collected again for the next segment.
        current = {};
        previous = {};
    }
}
} // namespace juce
