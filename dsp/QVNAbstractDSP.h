#pragma once

#include "dsp/MeterMessaging.h"
#include "dsp/QVNAudioBuffer.h"
#include "dsp/QVNResetter.h"
#include "dsp/QVNStreamConfig.h"
#include "dsp/QVNTrackedValue.h"
#include "product/QVNParamSpec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Base of the signal processors. Built from the host configuration where the processor is
// prepared; the wrapper then calls, per block on the audio thread, updateMeterState, process,
// postProcess and clearChangeFlags, after the processor has passed the transport and the changed
// parameter values through the setters. Nothing on the audio path allocates or locks; the meter
// hub is the only member other threads touch.
class QVNAbstractDSP
{
public:
    using ParamSpec = QVNParamSpec;
    using StreamConfig = QVNStreamConfig;
    // value, previous and the change flags of one parameter for the current block.
    using ParamState = QVNTrackedValue<float>;
    using SwitchState = QVNTrackedValue<bool>;
    using ValueFunction = std::function<float(unsigned index, float value)>;

    // The processing situation the host prepared. Two equal configurations share a DSP; a NaN
    // rate never compares equal, so it always rebuilds.
    struct HostConfig
    {
        int32_t maxBlockSize = 0;
        double sampleRate = 0.0;
        uint32_t numInputChannels = 0;
        uint32_t numOutputChannels = 0;
        uint32_t numExtraChannels = 0;
        int32_t inputLayout = -1;
        int32_t outputLayout = -1;
        int32_t extraLayout = -1;
        std::vector<int32_t> inputChannelCodes;
        int32_t wrapperType = 0;

        bool operator==(const HostConfig&) const = default;
    };

    // Speaker code of an input channel, from the number of its JUCE channel type: 1..23 keep
    // their number, the top-side pair becomes 24 and 25, ambisonic W, X, Y, Z become 26..29.
    static int32_t speakerCodeForChannelType(int channelType);

    QVNAbstractDSP(HostConfig const& config, unsigned oversampling, ParamSpec const* specs, unsigned numParameters,
                   unsigned numMeterGroups, ValueFunction snapValue, ValueFunction normaliseValue);
    virtual ~QVNAbstractDSP();

    QVNAbstractDSP(const QVNAbstractDSP&) = delete;
    QVNAbstractDSP& operator=(const QVNAbstractDSP&) = delete;

    // Double precision is not processed by any DSP here: throws std::runtime_error.
    virtual void process(QVNAudioBuffer<double>& in, QVNAudioBuffer<double>& out, QVNAudioBuffer<double>& sidechain,
                         uint32_t n, bool flag);
    virtual void process(QVNAudioBuffer<float>& in, QVNAudioBuffer<float>& out, QVNAudioBuffer<float>& sidechain,
                         uint32_t n, bool flag) = 0;
    virtual void postProcess(QVNAudioBuffer<float>& out, uint32_t n);
    // Every registered block, onRestart, then the children.
    virtual void reset();
    virtual int getLatencySamples() const;
    virtual int getTailSamples() const;
    // Follows the hub's active flag; restarts when the transport starts playing in real time.
    virtual void updateMeterState();
    virtual void clearChangeFlags();
    virtual void onRestart();

    void setParameterValue(unsigned index, float newValue, bool snap);
    void setTempo(double ppqPosition, double bpm);
    void setIsPlaying(bool playing);
    void setTimeInSeconds(double seconds);
    void setNonRealtime(bool offline);
    void setFrameRate(int code);

    void addChild(std::shared_ptr<QVNAbstractDSP> child);

    const HostConfig& getHostConfig() const { return hostConfig; }
    int32_t getBlockSize() const { return blockSize; }
    double getSampleRate() const { return sampleRate; }
    uint32_t getNumInputChannels() const { return numInputChannels; }
    uint32_t getNumOutputChannels() const { return numOutputChannels; }
    uint32_t getNumExtraChannels() const { return numExtraChannels; }
    uint32_t getOversampling() const { return oversampling; }
    int32_t getHostBlockSize() const { return hostBlockSize; }
    double getHostSampleRate() const { return hostSampleRate; }
    uint32_t getNumParameters() const { return numParameters; }
    const ParamState& getParam(unsigned index) const { return params[index]; }
    const ValueFunction& getNormaliseValue() const { return normaliseValue; }
    const std::shared_ptr<QVNResetter>& getResetter() const { return resetter; }
    const StreamConfig& getMainStream() const { return mainStream; }
    const StreamConfig& getInputStream() const { return inputStream; }
    const StreamConfig& getMonoStream() const { return monoStream; }
    const StreamConfig& getStereoStream() const { return stereoStream; }
    const StreamConfig& getHostStream() const { return hostStream; }
    const std::shared_ptr<MeterMessaging>& getMeterHub() const { return meterHub; }
    double getPpqPosition() const { return ppqPosition; }
    double getBpm() const { return bpm; }
    bool hasTempoChanged() const { return tempoChanged; }
    const SwitchState& getIsPlaying() const { return isPlaying; }
    double getTimeInSeconds() const { return timeInSeconds; }
    int32_t getFrameRate() const { return frameRate; }
    const SwitchState& getMeterActive() const { return meterActive; }
    bool isNonRealtime() const { return nonRealtime; }

protected:
    HostConfig hostConfig;
    int32_t blockSize;
    double sampleRate;
    uint32_t numInputChannels;
    uint32_t numOutputChannels;
    uint32_t numExtraChannels;
    uint32_t oversampling;
    int32_t hostBlockSize;
    double hostSampleRate;
    uint32_t numParameters;
    ValueFunction snapValue;
    ValueFunction normaliseValue;
    std::vector<ParamState> params;
    std::shared_ptr<QVNResetter> resetter;
    StreamConfig mainStream;
    StreamConfig inputStream;
    StreamConfig monoStream;
    StreamConfig stereoStream;
    StreamConfig hostStream;
    std::shared_ptr<MeterMessaging> meterHub;
    int32_t ownLatency = 0;
    double ppqPosition = 0.0;
    double bpm = 0.0;
    bool tempoChanged = true;
    SwitchState isPlaying { false };
    double timeInSeconds = 0.0;
    int32_t frameRate = 0;
    SwitchState meterActive { false };
    bool nonRealtime = false;
    std::vector<std::shared_ptr<QVNAbstractDSP>> children;
};
