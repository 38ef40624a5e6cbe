#pragma once

#include "vector/QVNSIMD.h"

// SSE4.1 implementation: 4 float or 2 double lanes, 16-byte alignment; the reference for
// every other backend. Its sources alone are compiled with -msse4.1, one file per op family
// (Frame.cpp, Arithmetic.cpp, Reductions.cpp, Clipping.cpp, Shaping.cpp, Complex.cpp,
// Tables.cpp, Convolution.cpp, Biquad.cpp).
class QVNSSE41 final : public QVNSIMD
{
public:
    // Every operation of QVNSIMD, in its declaration order.
#include "vector/backends/QVNSIMDOverrides.inc"
    ~QVNSSE41() override;
};
