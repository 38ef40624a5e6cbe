#pragma once

#include "PerBackend.h"

// QVNAVX2FMA and QVNAVX512F, whose documented block steps decide the last bit of some
// results; the Fused*Test files hold them to those steps exactly.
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

inline bool hasFusedShape(const SupportedBackend& backend) { return fusedShapeOf(backend) != FusedShape::None; }
