#pragma once

#include "vector/QVNSIMD.h"

// AVX2 with FMA3: 8 float or 4 double lanes, 32-byte alignment; products fused into sums
// exactly where each operation says so. Its family sources, one per op family, are compiled
// for this class with -mavx2 -mfma and a second time for QVNAVX512F; see AVX2Backend.h.
class QVNAVX2FMA final : public QVNSIMD
{
public:
    // Every operation of QVNSIMD, in its declaration order.
#include "vector/backends/QVNSIMDOverrides.inc"
    ~QVNAVX2FMA() override;
};
