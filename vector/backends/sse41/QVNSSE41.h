#pragma once

#include "vector/QVNSIMD.h"

// SSE4.1 implementation: 4 float or 2 double lanes, 16-byte alignment; the reference for
// every other backend. Its sources alone are compiled with -msse4.1, one file per op family,
// named as in every backend folder (vector/CMakeLists.txt lists them).
class QVNSSE41 final : public QVNSIMD
{
public:
    // Every operation of QVNSIMD, in its declaration order.
#include "vector/backends/QVNSIMDOverrides.inc"
    ~QVNSSE41() override;
};
