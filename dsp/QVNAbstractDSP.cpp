/*
 * Holds the state that processors share and passes it down a tree of children. The setters store
 * transport and parameter values and hand them to each child; process can then read them together
 * with their change flags. updateMeterState has to run after the setters and before
 * clearChangeFlags, since it detects the start of playback from a flag. Reset, latency and tail
 * cover the whole tree as well.
 */
#include "dsp/QVNAbstractDSP.h"

#include <algorithm>
#include <stdexcept>

namespace
{
uint32_t effectiveFactor(unsigned oversampling)
{
    return oversampling == 0 ? 1u : oversampling;
}
}

int32_t QVNAbstractDSP::speakerCodeForChannelType(int channelType)
{
    if (channelType >= 1 && channelType <= 23)
        return channelType;
    switch (channelType)
    {
    // The results run W, X, Y, Z while the incoming numbers run W, Y, Z, X, so a fixed offset
    // would not do.
    case 24: return 26; // ambisonic W
    case 25: return 28; // ambisonic Y
    case 26: return 29; // ambisonic Z
    case 27: return 27; // ambisonic X
    case 28: return 24; // top side left
    case 29: return 25; // top side right
    default: return 0;
    }
}

// An oversampling of 0 counts as factor 1. With 512 samples at 48000 Hz and a factor of 2, the DSP
// runs on 1024 samples at 96000 Hz, while the host values come back as 512 and 48000. They are
// computed from blockSize and sampleRate, so those two must stay declared before them.
QVNAbstractDSP::QVNAbstractDSP(HostConfig const& config, unsigned oversampling_, ParamSpec const* specs,
                               unsigned numParameters_, unsigned numMeterGroups, ValueFunction snapValue_,
                               ValueFunction normaliseValue_)
    : hostConfig(config),
      blockSize(config.maxBlockSize * static_cast<int32_t>(effectiveFactor(oversampling_))),
      sampleRate(config.sampleRate * effectiveFactor(oversampling_)),
      numInputChannels(config.numInputChannels),
      numOutputChannels(config.numOutputChannels),
      numExtraChannels(config.numExtraChannels),
      oversampling(oversampling_),
      hostBlockSize(oversampling_ != 0 ? blockSize / static_cast<int32_t>(oversampling_) : blockSize),
      hostSampleRate(oversampling_ != 0 ? sampleRate / oversampling_ : config.sampleRate),
      numParameters(numParameters_),
      snapValue(std::move(snapValue_)),
      normaliseValue(std::move(normaliseValue_)),
      resetter(std::make_shared<QVNResetter>())
{
    params.reserve(numParameters);
    for (unsigned i = 0; i < numParameters; ++i)
        params.emplace_back(specs[i].defaultValue);

    const auto widest = static_cast<int32_t>(std::max(numInputChannels, numOutputChannels));
    // All five streams share one resetter, the one reset() goes through.
    mainStream = { blockSize, sampleRate, resetter, widest };
    inputStream = { blockSize, sampleRate, resetter, static_cast<int32_t>(numInputChannels) };
    monoStream = { blockSize, sampleRate, resetter, 1 };
    stereoStream = { blockSize, sampleRate, resetter, 2 };
    hostStream = { hostBlockSize, hostSampleRate, resetter, widest };

    meterHub = std::make_shared<MeterMessaging>(numMeterGroups);
}

QVNAbstractDSP::~QVNAbstractDSP() = default;

void QVNAbstractDSP::process(QVNAudioBuffer<double>&, QVNAudioBuffer<double>&, QVNAudioBuffer<double>&, uint32_t, bool)
{
    throw std::runtime_error("Unimplemented 64-bit process function!");
}

void QVNAbstractDSP::postProcess(QVNAudioBuffer<float>&, uint32_t) {}

void QVNAbstractDSP::reset()
{
    resetter->resetAll();
    onRestart();
    // Each child has its own resetter, so it needs its own call.
    for (const auto& child : children)
        child->reset();
}

int QVNAbstractDSP::getLatencySamples() const
{
    // Latencies add up as for a chain: 10 here and children with 32 and 64 report 106.
    int latency = ownLatency;
    for (const auto& child : children)
        latency += child->getLatencySamples();
    return latency;
}

int QVNAbstractDSP::getTailSamples() const
{
    int tail = ownLatency;
    for (const auto& child : children)
        tail += child->getTailSamples();
    return tail;
}

void QVNAbstractDSP::updateMeterState()
{
    meterActive.set(meterHub != nullptr && meterHub->isActive());
    // Restarts only in the block where playback starts, and not when rendering offline. This runs
    // onRestart alone, not the full reset.
    if (isPlaying.changed && isPlaying.value && !nonRealtime)
        onRestart();
    for (const auto& child : children)
        child->updateMeterState();
}

void QVNAbstractDSP::clearChangeFlags()
{
    for (ParamState& param : params)
        param.consume();
    isPlaying.consume();
    meterActive.consume();
    tempoChanged = false;
    for (const auto& child : children)
        child->clearChangeFlags();
}

void QVNAbstractDSP::onRestart() {}

void QVNAbstractDSP::setParameterValue(unsigned index, float newValue, bool snap)
{
    // The index is not checked: it has to be below numParameters here and in every child.
    ParamState& param = params[index];
    // Compared before snapping: an unchanged incoming value costs nothing.
    if (!(param.value == newValue))
        param.set(snap ? snapValue(index, newValue) : newValue);
    // Children get the unsnapped value even when it changed nothing here, as each compares and
    // snaps for itself.
    for (const auto& child : children)
        child->setParameterValue(index, newValue, snap);
}

void QVNAbstractDSP::setTempo(double ppqPosition_, double bpm_)
{
    // Compared before bpm is overwritten; a NaN tempo counts as changed on each call.
    tempoChanged = !(bpm_ == bpm);
    ppqPosition = ppqPosition_;
    bpm = bpm_;
    for (const auto& child : children)
        child->setTempo(ppqPosition_, bpm_);
}

void QVNAbstractDSP::setIsPlaying(bool playing)
{
    isPlaying.set(playing);
    for (const auto& child : children)
        child->setIsPlaying(playing);
}

void QVNAbstractDSP::setTimeInSeconds(double seconds)
{
    timeInSeconds = seconds;
    for (const auto& child : children)
        child->setTimeInSeconds(seconds);
}

void QVNAbstractDSP::setNonRealtime(bool offline)
{
    nonRealtime = offline;
    for (const auto& child : children)
        child->setNonRealtime(offline);
}

void QVNAbstractDSP::setFrameRate(int code)
{
    frameRate = code;
    for (const auto& child : children)
        child->setFrameRate(code);
}

void QVNAbstractDSP::addChild(std::shared_ptr<QVNAbstractDSP> child)
{
    // The child receives only later setter calls; values set earlier are not passed on to it.
    children.push_back(std::move(child));
}
