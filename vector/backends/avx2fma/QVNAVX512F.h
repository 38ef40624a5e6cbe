#pragma once

#include "vector/QVNSIMD.h"

// AVX-512 Foundation with AVX2 and FMA3: alignment 64, 16 float or 8 double lanes reported.
// About half of the operations step in 512-bit vectors, the rest run the 256-bit code of
// QVNAVX2FMA with its steps, so those give the same bits in both backends. Its family
// sources are those of QVNAVX2FMA, compiled for this class with -mavx512f -mavx2 -mfma (no
// later AVX-512 subset); see AVX2Backend.h.
class QVNAVX512F final : public QVNSIMD
{
public:
    // Every operation of QVNSIMD, in its declaration order.
#include "vector/backends/QVNSIMDOverrides.inc"
    ~QVNAVX512F() override;
};
