#pragma once

#include "vector/QVNSIMD.h"

// SSE4.1 implementation: 4 float or 2 double lanes, 16-byte alignment. The reference
// for every other backend. Its sources alone are compiled with -msse4.1.
class QVNSSE41 final : public QVNSIMD
{
public:
    unsigned getAlignment() const override;
    bool getIsAligned(const float* p) const override;
    bool getIsAligned(const double* p) const override;
    unsigned getNumParallel(const float* p) const override;
    unsigned getNumParallel(const double* p) const override;

    long getDAZFTZMask() const override;
    long getCSR() const override;
    void setCSR(long csr) const override;
    void setDAZFTZ(bool on) const override;

    void vClr(float* out, unsigned n) const override;
    void vClr(double* out, unsigned n) const override;
    void vFill(float* out, float v, unsigned n) const override;
    void vFill(double* out, double v, unsigned n) const override;

    ~QVNSSE41() override;
};
