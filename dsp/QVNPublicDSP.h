#pragma once

#include "dsp/QVN0093DSP.h"
#include "dsp/QVNAudioBuffer.h"
#include "dsp/QVNCrossfaded.h"
#include "dsp/QVNDelay.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// What the audio processor runs: the product DSP on a copy of the host input, with denormals
// off for the block, and "Master On/Off" as a 50 ms crossfade between the processed signal and
// the input mapped to the output channels.
//
// Built, reset and destroyed on the thread that prepares the processor (replaced under the
// processor's mutex); process, runBlock and setIsPlaying run on the audio thread, take no lock
// and allocate nothing.
class QVNPublicDSP
{
public:
    using HostConfig = QVNAbstractDSP::HostConfig;

    static constexpr float powerCrossfadeMs = 50.0f;

    // The unprocessed path and the on/off crossfade.
    struct BypassBundle
    {
        BypassBundle(const HostConfig& config, int32_t latency);

        int32_t numChannels;
        int32_t latency;
        QVNAudioBuffer<float> dryBuffer;
        QVNCrossfaded<float, bool> crossfade;
        // Only for a DSP with latency, to keep the dry path aligned with the processed one.
        std::unique_ptr<QVNDelay<float>> dryDelay;
    };

    explicit QVNPublicDSP(HostConfig const& config);
    ~QVNPublicDSP();

    QVNPublicDSP(const QVNPublicDSP&) = delete;
    QVNPublicDSP& operator=(const QVNPublicDSP&) = delete;

    // One block of n samples. hostOutput holds at least the configured number of output
    // channels; a mono hostInput feeds every channel. Blocks longer than the prepared size are
    // run in pieces of that size.
    void process(QVNAudioBuffer<float> const& hostInput, QVNAudioBuffer<float> const& hostOutput, uint32_t n, bool flag);
    // The second half of process, on the copied input: n is at most the prepared block size.
    void runBlock(uint32_t n, bool flag);
    void setIsPlaying(bool playing);
    // A power change in the next block takes effect without a fade.
    void reset();

    const HostConfig& getHostConfig() const { return hostConfig; }
    int32_t getLatencySamples() const { return latencySamples[1].load(std::memory_order_relaxed); }
    const std::shared_ptr<QVN0093DSP>& getDSP() const { return dsp; }
    const BypassBundle& getBypass() const { return *bypass; }

private:
    void copyHostInput(QVNAudioBuffer<float> const& hostInput, uint32_t offset, uint32_t n);

    HostConfig hostConfig;
    std::array<std::atomic<int32_t>, 2> latencySamples;
    std::shared_ptr<QVN0093DSP> dsp;
    std::unique_ptr<QVNAudioBuffer<float>> inputBuffer;
    std::unique_ptr<QVNAudioBuffer<float>> mainInputView;
    std::unique_ptr<QVNAudioBuffer<float>> sidechainView;
    std::unique_ptr<QVNAudioBuffer<float>> outputBuffer;
    std::unique_ptr<BypassBundle> bypass;
};
