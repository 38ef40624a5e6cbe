#pragma once

#include "vector/QVNValueTypes.h"

// The vector interface: one implementation per instruction set, chosen at load and kept
// in gQVNSIMD (vector/QVNDispatch.h). Implementations hold no data, so one object serves
// every thread. Counts are element counts, last; an output may be the same array as an
// input, partly overlapping arrays are outside the contract. Every implementation declares
// the operations in this order.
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
    // Reductions: the summation order is fixed per implementation (block, accumulators, tail).
    virtual void mean(const float* a, float* out, unsigned n) const = 0;
    virtual void mean(const double* a, double* out, unsigned n) const = 0;
    virtual void meanSq(const float* a, float* out, unsigned n) const = 0;
    virtual void meanSq(const double* a, double* out, unsigned n) const = 0;
    virtual void sumSq(const float* a, float* out, unsigned n) const = 0;
    virtual void sumSq(const double* a, double* out, unsigned n) const = 0;
    // Element-wise arithmetic: every operation rounded on its own, no fused multiply-add.
    virtual void svDiv(float s, const float* a, float* out, unsigned n) const = 0;
    virtual void svDiv(double s, const double* a, double* out, unsigned n) const = 0;
    virtual void vAbs(const float* a, float* out, unsigned n) const = 0;
    virtual void vAbs(const double* a, double* out, unsigned n) const = 0;
    virtual void vAdd(const float* a, float* b, unsigned n) const = 0;
    virtual void vAdd(const double* a, double* b, unsigned n) const = 0;
    virtual void vAdd(const float* a, const float* b, float* out, unsigned n) const = 0;
    virtual void vAdd(const double* a, const double* b, double* out, unsigned n) const = 0;
    virtual void vAddMul(const float* a, const float* b, const float* c, float* out, unsigned n) const = 0;
    virtual void vAddMul(const double* a, const double* b, const double* c, double* out, unsigned n) const = 0;
    virtual void vCrossfade(const float* a, const float* b, const float* fade, float* out, unsigned n) const = 0;
    virtual void vCrossfade(const double* a, const double* b, const double* fade, double* out, unsigned n) const = 0;
    virtual void vDiv(const float* a, const float* b, float* out, unsigned n) const = 0;
    virtual void vDiv(const double* a, const double* b, double* out, unsigned n) const = 0;
    virtual void dotProduct(const float* a, const float* b, float* out, unsigned n) const = 0;
    virtual void dotProduct(const double* a, const double* b, double* out, unsigned n) const = 0;
    virtual void dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, unsigned n) const = 0;
    virtual void dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, unsigned n) const = 0;
    // Control word (MXCSR) of the calling thread.
    virtual long getDAZFTZMask() const = 0;
    virtual long getCSR() const = 0;
    virtual void setCSR(long csr) const = 0;
    virtual void setDAZFTZ(bool on) const = 0;
    virtual void vClr(float* out, unsigned n) const = 0;
    virtual void vClr(double* out, unsigned n) const = 0;
    virtual void vFill(float* out, float v, unsigned n) const = 0;
    virtual void vFill(double* out, double v, unsigned n) const = 0;
    virtual void vMul(const float* a, float* b, unsigned n) const = 0;
    virtual void vMul(const double* a, double* b, unsigned n) const = 0;
    virtual void vMul(const float* a, const float* b, float* out, unsigned n) const = 0;
    virtual void vMul(const double* a, const double* b, double* out, unsigned n) const = 0;
    virtual void vMul(const int* a, const float* b, int* out, unsigned n) const = 0;
    virtual void vMul(const int* a, const double* b, int* out, unsigned n) const = 0;
    virtual void vMulAdd(const float* a, const float* b, const float* c, float* out, unsigned n) const = 0;
    virtual void vMulAdd(const double* a, const double* b, const double* c, double* out, unsigned n) const = 0;
    virtual void vMulMul(const float* a, const float* b, const float* c, float* out, unsigned n) const = 0;
    virtual void vMulMul(const double* a, const double* b, const double* c, double* out, unsigned n) const = 0;
    virtual void vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, unsigned n) const = 0;
    virtual void vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, unsigned n) const = 0;
    virtual void vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, unsigned n) const = 0;
    virtual void vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, unsigned n) const = 0;
    virtual void vMulSub(const float* a, const float* b, const float* c, float* out, unsigned n) const = 0;
    virtual void vMulSub(const double* a, const double* b, const double* c, double* out, unsigned n) const = 0;
    virtual void vNeg(const float* a, float* out, unsigned n) const = 0;
    virtual void vNeg(const double* a, double* out, unsigned n) const = 0;
    virtual void vRec(const float* a, float* out, unsigned n) const = 0;
    virtual void vRec(const double* a, double* out, unsigned n) const = 0;
    virtual void vsDiv(const float* a, float s, float* out, unsigned n) const = 0;
    virtual void vsDiv(const double* a, double s, double* out, unsigned n) const = 0;
    virtual void vSub(const float* a, const float* b, float* out, unsigned n) const = 0;
    virtual void vSub(const double* a, const double* b, double* out, unsigned n) const = 0;
    virtual void vsAdd(const float* a, float s, float* out, unsigned n) const = 0;
    virtual void vsAdd(const double* a, double s, double* out, unsigned n) const = 0;
    virtual void vsAdd(const int* a, int s, int* out, unsigned n) const = 0;
    virtual void vsMul(const float* a, float s, float* out, unsigned n) const = 0;
    virtual void vsMul(const double* a, double s, double* out, unsigned n) const = 0;
    virtual void vsMul(const int* a, int s, int* out, unsigned n) const = 0;
    virtual void vsMulAdd(const float* a, float s, const float* b, float* out, unsigned n) const = 0;
    virtual void vsMulAdd(const double* a, double s, const double* b, double* out, unsigned n) const = 0;
    virtual void vsMulsAdd(const float* a, float s1, float s2, float* out, unsigned n) const = 0;
    virtual void vsMulsAdd(const double* a, double s1, double s2, double* out, unsigned n) const = 0;
    virtual void vsMulsMulAdd(const float* a, float sa, const float* b, float sb, float* out, unsigned n) const = 0;
    virtual void vsMulsMulAdd(const double* a, double sa, const double* b, double sb, double* out, unsigned n) const = 0;
    virtual void vSubMul(const float* a, const float* b, const float* c, float* out, unsigned n) const = 0;
    virtual void vSubMul(const double* a, const double* b, const double* c, double* out, unsigned n) const = 0;
    virtual void vSubsMul(const float* a, const float* b, float s, float* out, unsigned n) const = 0;
    virtual void vSubsMul(const double* a, const double* b, double s, double* out, unsigned n) const = 0;
    virtual void vSq(float* a, unsigned n) const = 0;
    virtual void vSq(double* a, unsigned n) const = 0;
    virtual void vSq(const float* a, float* out, unsigned n) const = 0;
    virtual void vSq(const double* a, double* out, unsigned n) const = 0;
    virtual void vSwap(float* a, float* b, unsigned n) const = 0;
    virtual void vSwap(double* a, double* b, unsigned n) const = 0;

    virtual ~QVNSIMD() = default;
};
