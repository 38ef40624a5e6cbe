#pragma once

#include "vector/QVNSIMD.h"

// AVX implementation without fused multiply-add: 8 float or 4 double lanes, 32-byte
// alignment. Runs on every AVX processor; the library installs it where FMA3 is missing.
// Its family sources (Frame.cpp, Arithmetic.cpp, ...) are shared with QVNAVXFMA and
// compiled for this class with -mavx alone.
class QVNAVX final : public QVNSIMD
{
public:
    // Every operation of QVNSIMD, in its declaration order.
#include "vector/backends/QVNSIMDOverrides.inc"
    ~QVNAVX() override;
};
