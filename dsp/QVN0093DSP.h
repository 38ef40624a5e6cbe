#pragma once

#include "dsp/DitherEngine.h"
#include "dsp/QVNAbstractDSP.h"

#include <cstdint>

// The product's DSP: maps the bit depth, dither amount, auto blanking and noise shaping
// parameters onto the dither engine, runs it on each block, writes the result to the output
// channels and feeds the meters (input block, status value, output block). "Master On/Off" is
// applied by the wrapper around it. Built where the processor is prepared; process and reset run
// on the audio thread.
class QVN0093DSP final : public QVNAbstractDSP
{
public:
    static constexpr unsigned numMeterGroups = 3;
    static constexpr unsigned inputMeter = 0;
    static constexpr unsigned outputMeter = 1;

    QVN0093DSP(HostConfig const& config, unsigned oversampling);
    ~QVN0093DSP() override;

    using QVNAbstractDSP::process;
    void process(QVNAudioBuffer<float>& in, QVNAudioBuffer<float>& out, QVNAudioBuffer<float>& sidechain, uint32_t n,
                 bool flag) override;
    void reset() override;

    // 1 when the engine added no dither to the latest segment (blanked, or amount "None").
    float statusValue() const;

    // The engine settings a parameter value stands for; values outside the choices fall back.
    static int32_t bitDepthFor(float v);
    static int32_t ditherAmountFor(float v);
    static int32_t noiseShapingFor(float v);
    static int32_t autoBlankingFor(float v);

    const QVNDither::DitherEngine& getEngine() const { return engine; }

private:
    bool isMetering() const;

    QVNDither::DitherEngine engine;
};
