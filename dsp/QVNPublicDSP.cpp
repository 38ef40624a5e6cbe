/*
 * Runs the product DSP on a private copy of the host input and blends its output with the
 * unprocessed input when power is switched. process cuts a host block into pieces, copies each
 * into inputBuffer, points outputBuffer at the host's memory and calls runBlock. The DSP reads
 * inputBuffer through the main and side-chain views, so the copy has to come first. The bypass
 * bundle keeps the dry signal and the fade position from one piece to the next.
 */
#include "dsp/QVNPublicDSP.h"

#include "product/ParameterIndex.h"
#include "vector/vQVN_dazftzSentry.h"

#include <algorithm>
#include <cstring>

namespace
{
unsigned preparedBlockSize(const QVNAbstractDSP::HostConfig& config)
{
    // Clamped before the cast: a block size of -1 would otherwise become 4294967295 samples.
    return static_cast<unsigned>(std::max(config.maxBlockSize, 0));
}
}

QVNPublicDSP::BypassBundle::BypassBundle(const HostConfig& config, int32_t latency_)
    : numChannels(static_cast<int32_t>(config.numOutputChannels)),
      latency(latency_),
      dryBuffer(config.numOutputChannels),
      crossfade(QVNStreamConfig { std::max(config.maxBlockSize, 0), config.sampleRate, nullptr,
                                  static_cast<int32_t>(config.numOutputChannels) },
                QVNCrossfaded<float, bool>::linearCurve)
{
    dryBuffer.setNumSamples(preparedBlockSize(config));
    if (latency > 0)
    {
        // runBlock writes a whole piece before reading it back delayed, so the line is sized for
        // the latency plus one block: 64 and 512 give 576.
        dryDelay = std::make_unique<QVNDelay<float>>();
        dryDelay->create(config.numOutputChannels, static_cast<unsigned>(latency) + preparedBlockSize(config),
                         preparedBlockSize(config));
    }
    crossfade.setCrossfadeTime(powerCrossfadeMs);
    // Starts settled in the on state, so the first block does not fade in.
    crossfade.resetTo(true);
}

QVNPublicDSP::QVNPublicDSP(HostConfig const& config) : hostConfig(config)
{
    dsp = std::make_shared<QVN0093DSP>(hostConfig, 0);
    dsp->reset();
    for (auto& latency : latencySamples)
        latency.store(dsp->getTailSamples());

    const uint32_t numMain = hostConfig.numInputChannels;
    const uint32_t numExtra = hostConfig.numExtraChannels;
    inputBuffer = std::make_unique<QVNAudioBuffer<float>>(numMain + numExtra);
    inputBuffer->setNumSamples(preparedBlockSize(hostConfig));
    // Main channels come first and extra ones follow: with 2 and 2, this view covers channels 0
    // and 1 and the side chain 2 and 3.
    mainInputView = std::make_unique<QVNAudioBuffer<float>>(*inputBuffer, 0, numMain);
    // Without extra channels the DSP still gets a real (empty) side-chain buffer to refer to.
    sidechainView = numExtra != 0 ? std::make_unique<QVNAudioBuffer<float>>(*inputBuffer, numMain, numMain + numExtra)
                                  : std::make_unique<QVNAudioBuffer<float>>(0);
    // Gets no sample storage here, because process points its channels at the host's memory for
    // each piece.
    outputBuffer = std::make_unique<QVNAudioBuffer<float>>(hostConfig.numOutputChannels);

    bypass = std::make_unique<BypassBundle>(hostConfig, dsp->getLatencySamples());
}

QVNPublicDSP::~QVNPublicDSP() = default;

void QVNPublicDSP::process(QVNAudioBuffer<float> const& hostInput, QVNAudioBuffer<float> const& hostOutput, uint32_t n,
                           bool flag)
{
    // Our buffers hold the prepared block size; a longer block must not overrun them.
    const uint32_t piece = std::max(preparedBlockSize(hostConfig), 1u);
    // With a prepared size of 512, 1200 samples run as 512, 512 and 176. The minimum step of 1
    // keeps the loop advancing when the prepared size is 0.
    for (uint32_t offset = 0; offset < n; offset += piece)
    {
        const uint32_t count = std::min(piece, n - offset);
        copyHostInput(hostInput, offset, count);
        for (uint32_t c = 0; c < outputBuffer->getNumChannels(); ++c)
            outputBuffer->pointChannelAt(c, hostOutput.getChannel(c) + offset);
        outputBuffer->setViewNumSamples(count);
        runBlock(count, flag);
    }
}

void QVNPublicDSP::copyHostInput(QVNAudioBuffer<float> const& hostInput, uint32_t offset, uint32_t n)
{
    // As QVNAudioBuffer::copyFrom: a mono input feeds every channel, else the common channels.
    const uint32_t sources = hostInput.getNumChannels();
    const uint32_t targets = inputBuffer->getNumChannels();
    // The targets include the side-chain channels, so a mono input fills those too.
    const uint32_t count = sources == 1 ? targets : std::min(sources, targets);
    for (uint32_t c = 0; c < count; ++c)
    {
        const float* source = hostInput.getChannel(sources == 1 ? 0 : c) + offset;
        std::memcpy(inputBuffer->getChannel(c), source, std::size_t { n } * sizeof(float));
    }
}

void QVNPublicDSP::runBlock(uint32_t n, bool flag)
{
    vQVN_dazftzSentry sentry;
    QVNCrossfaded<float, bool>& crossfade = bypass->crossfade;

    const QVNAbstractDSP::ParamState& power = dsp->getParam(QVNParameter::power);
    // The flag is cleared at the end of each piece, so only the first piece of a split block
    // requests the change.
    if (power.changed)
        crossfade.requestState(power.value != 0.0f);

    QVNAudioBuffer<float>& dry = bypass->dryBuffer;
    dry.copyFrom(*mainInputView, n);
    if (bypass->dryDelay)
    {
        // Runs with power on as well, so the delay already holds the recent input when a fade to
        // dry begins.
        bypass->dryDelay->write(dry, n);
        bypass->dryDelay->read(static_cast<unsigned>(bypass->latency), dry, n);
    }

    crossfade.advance(n);

    dsp->updateMeterState();
    // The DSP runs even while bypassed, so its state keeps following the input and a fade back in
    // starts from a current signal.
    dsp->process(*mainInputView, *outputBuffer, *sidechainView, n, flag);
    dsp->postProcess(*outputBuffer, n);

    const bool on = crossfade.getActiveState();
    if (crossfade.isCrossfading())
    {
        // During a fade the active state is the one being left: on means processed to dry, off
        // means dry to processed. The result replaces the processed signal in place.
        for (uint32_t c = 0; c < outputBuffer->getNumChannels(); ++c)
        {
            float* out = outputBuffer->getChannel(c);
            const float* drySignal = dry.getChannel(c);
            if (on)
                crossfade.mix(out, drySignal, out, n);
            else
                crossfade.mix(drySignal, out, out, n);
        }
    }
    else if (!on)
    {
        // Settled off, the dry signal overwrites the processed one. Settled on needs no copy, as
        // the DSP wrote straight to the host's memory.
        outputBuffer->copyFrom(dry, n);
    }

    dsp->clearChangeFlags();
}

void QVNPublicDSP::setIsPlaying(bool playing)
{
    dsp->setIsPlaying(playing);
}

void QVNPublicDSP::reset()
{
    bypass->crossfade.position.resetPending = true;
    dsp->reset();
}
