#pragma once

#include "vector/QVNSIMD.h"

// AVX2 with FMA3: 8 float or 4 double lanes, 32-byte alignment; products fused into sums
// exactly where each operation says so. Its sources alone are compiled with -mavx2 -mfma,
// one file per op family; the family kernels (*Kernels.h) are shared with QVNAVX512F.
class QVNAVX2FMA final : public QVNSIMD
{
public:
    // Every operation of QVNSIMD, in its declaration order.
#include "vector/backends/QVNSIMDOverrides.inc"
    ~QVNAVX2FMA() override;
};
