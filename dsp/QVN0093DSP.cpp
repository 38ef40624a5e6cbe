/*
 * Turns parameter values into engine settings and runs each block through the engine, with meter
 * pushes on either side. A setting goes to the engine only in a block whose change flag is set,
 * and before that block is processed. The engine works in place on the input buffer, which fixes
 * the order of the meter pushes and of the copy to the output.
 */
#include "dsp/QVN0093DSP.h"

#include "product/ProductDSPDefinition.h"
#include "product/WordLengths.h"

#include <cmath>
#include <limits>

namespace
{
// Truncation toward zero, defined for every float: NaN counts as 0 (the bottom of every range,
// as snapping would give) and magnitudes beyond int32 saturate.
int64_t truncated(float v)
{
    // NaN fails both range checks below and would reach the cast, which is undefined for it.
    if (std::isnan(v))
        return 0;
    // The bound is 2^31 because a float cannot hold 2147483647 exactly.
    if (v >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int64_t>(v);
}

float normalisedValue(unsigned index, float value)
{
    return index < QVNParameter::count ? normalisedFromPlain(index, value) : 0.0f;
}
}

int32_t QVN0093DSP::bitDepthFor(float v)
{
    // "Pass Thru" does not requantise at all.
    if (v == 6.0f)
        return 0;
    const int64_t i = truncated(v);
    return i >= 0 && i < int64_t(wordLengthOfBitDepth.size()) ? wordLengthOfBitDepth[size_t(i)] : 0;
}

int32_t QVN0093DSP::ditherAmountFor(float v)
{
    const int64_t i = truncated(v);
    // 3.9 gives 3 and 7 falls back to 2, but NaN gives 0.
    return i >= 0 && i <= 3 ? static_cast<int32_t>(i) : 2;
}

int32_t QVN0093DSP::noiseShapingFor(float v)
{
    const int64_t i = truncated(v);
    return i >= 1 && i <= 4 ? static_cast<int32_t>(i) : 0;
}

int32_t QVN0093DSP::autoBlankingFor(float v)
{
    // The cast cannot overflow, as truncated() stays within int32.
    return static_cast<int32_t>(truncated(v));
}

QVN0093DSP::QVN0093DSP(HostConfig const& config, unsigned oversampling)
    : QVNAbstractDSP(
        config, oversampling, paramSpecs.data(), static_cast<unsigned>(paramSpecs.size()), numMeterGroups,
        [](unsigned index, float value) { return snapParameterValue(index, value); }, normalisedValue),
      engine(getBlockSize(), getSampleRate(), getNumInputChannels(), true)
{
}

QVN0093DSP::~QVN0093DSP() = default;

void QVN0093DSP::process(QVNAudioBuffer<float>& in, QVNAudioBuffer<float>& out, QVNAudioBuffer<float>&, uint32_t n,
                         bool)
{
    if (params[QVNParameter::bitDepth].changed)
        engine.setBitDepth(bitDepthFor(params[QVNParameter::bitDepth].value));
    if (params[QVNParameter::ditherAmount].changed)
        engine.setDitherAmount(ditherAmountFor(params[QVNParameter::ditherAmount].value));
    if (params[QVNParameter::noiseShaping].changed)
        engine.setNoiseShaping(noiseShapingFor(params[QVNParameter::noiseShaping].value));
    if (params[QVNParameter::autoBlanking].changed)
        engine.setAutoBlanking(autoBlankingFor(params[QVNParameter::autoBlanking].value));

    // Has to come before the engine overwrites the input samples.
    if (isMetering())
        meterHub->pushAudioBuffer(inputMeter, in, n);

    engine.process(in, n);
    // A mono input fills every output channel.
    out.copyFrom(in, n);

    if (isMetering())
    {
        // Read after processing, so that it describes this block and not the one before.
        meterHub->pushDataPoint(statusValue());
        meterHub->pushAudioBuffer(outputMeter, out, n);
    }
}

bool QVN0093DSP::isMetering() const
{
    return meterHub != nullptr && meterHub->isActive();
}

float QVN0093DSP::statusValue() const
{
    return engine.isBlanked() != 0 || engine.getDitherAmount() == 0 ? 1.0f : 0.0f;
}

void QVN0093DSP::reset()
{
    engine.reset();
    QVNAbstractDSP::reset();
}
