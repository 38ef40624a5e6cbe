#pragma once

#include "vector/QVNSIMD.h"

// AVX implementation with FMA3: QVNAVX's blocks and lanes, with the product-and-sum pairs
// of the fused families computed as one fused multiply-add. Its family sources are those
// of QVNAVX, compiled for this class with -mavx -mfma.
class QVNAVXFMA final : public QVNSIMD
{
public:
    // Every operation of QVNSIMD, in its declaration order.
#include "vector/backends/QVNSIMDOverrides.inc"
    ~QVNAVXFMA() override;
};
