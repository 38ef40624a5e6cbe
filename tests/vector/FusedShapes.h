#pragma once

#include "SupportedBackends.h"

#include <cmath>

// QVNAVX2FMA and QVNAVX512F, whose documented block steps decide the last bit of some results
// and are modelled exactly by the Fused*Test files; other fused backends are held to the
// reference rules within a tolerance.
enum class FusedShape
{
    None,
    AVX2FMA,
    AVX512F
};

inline FusedShape fusedShapeOf(const SupportedBackend& backend)
{
    if (backend.name.find("QVNAVX512F") != std::string::npos)
        return FusedShape::AVX512F;
    if (backend.name.find("QVNAVX2FMA") != std::string::npos)
        return FusedShape::AVX2FMA;
    return FusedShape::None;
}

// Where the block part ends for n elements and a step.
inline unsigned blockEnd(unsigned n, unsigned step) { return n - n % step; }

// Relative agreement for backends with an order of their own.
template <typename T>
bool closeTo(T expected, T actual, T scale)
{
    if (std::isnan(expected) || std::isnan(actual))
        return std::isnan(expected) && std::isnan(actual);
    return std::abs(expected - actual) <= (sizeof(T) == 4 ? T(1e-5) : T(1e-13)) * (std::abs(scale) + 1);
}
