#pragma once

#include "dsp/DitherEngine.h"

#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

// The monic noise-shaping filter g (g[0] = 1) back from the engine's stored coefficients, which it keeps
// reversed and negated.
inline std::vector<double> shapingFilter(const QVNDither::DitherEngine& engine)
{
    const uint32_t length = engine.getFilterLength();
    const double* c = engine.getFeedbackCoefficients();
    std::vector<double> g(length);
    for (uint32_t k = 0; k < length; ++k)
        g[k] = -c[length - 1 - k];
    return g;
}

// |G|^2 of the filter g at one frequency.
inline double powerGain(const std::vector<double>& g, double frequency, double sampleRate)
{
    std::complex<double> sum = 0.0;
    for (size_t k = 0; k < g.size(); ++k)
        sum += g[k] * std::polar(1.0, -2.0 * std::numbers::pi * frequency * k / sampleRate);
    return std::norm(sum);
}
