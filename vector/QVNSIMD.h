#pragma once

#include "vector/QVNValueTypes.h"

// The vector interface: one implementation per instruction set, chosen at load and
// kept in gQVNSIMD (vector/QVNDispatch.h). Implementations hold no data, so one object
// serves every thread. Counts are element counts; an output may be one of the inputs.
// Operations follow a fixed declaration order shared by every implementation.
class QVNSIMD
{
public:
    // Bytes of alignment the aligned loads and stores need.
    virtual unsigned getAlignment() const = 0;
    virtual bool getIsAligned(const float* p) const = 0;
    virtual bool getIsAligned(const double* p) const = 0;
    // Lanes of one vector step for the element type; p itself is not examined.
    virtual unsigned getNumParallel(const float* p) const = 0;
    virtual unsigned getNumParallel(const double* p) const = 0;

    // Control word (MXCSR) of the calling thread.
    virtual long getDAZFTZMask() const = 0;
    virtual long getCSR() const = 0;
    virtual void setCSR(long csr) const = 0;
    virtual void setDAZFTZ(bool on) const = 0;

    virtual void vClr(float* out, unsigned n) const = 0;
    virtual void vClr(double* out, unsigned n) const = 0;
    virtual void vFill(float* out, float v, unsigned n) const = 0;
    virtual void vFill(double* out, double v, unsigned n) const = 0;

    virtual ~QVNSIMD() = default;
};
