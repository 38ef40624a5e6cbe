#pragma once

#include "vector/QVNSIMD.h"

// SSE4.1 implementation: 4 float or 2 double lanes, 16-byte alignment; the reference for
// every other backend. Its sources alone are compiled with -msse4.1, one file per op family
// (Frame.cpp, Arithmetic.cpp, Reductions.cpp).
class QVNSSE41 final : public QVNSIMD
{
public:
    unsigned getAlignment() const override;
    bool getIsAligned(const float* p) const override;
    bool getIsAligned(const double* p) const override;
    unsigned getNumParallel(const float* p) const override;
    unsigned getNumParallel(const double* p) const override;
    void mean(const float* a, float* out, unsigned n) const override;
    void mean(const double* a, double* out, unsigned n) const override;
    void meanSq(const float* a, float* out, unsigned n) const override;
    void meanSq(const double* a, double* out, unsigned n) const override;
    void sumSq(const float* a, float* out, unsigned n) const override;
    void sumSq(const double* a, double* out, unsigned n) const override;
    void svDiv(float s, const float* a, float* out, unsigned n) const override;
    void svDiv(double s, const double* a, double* out, unsigned n) const override;
    void vAbs(const float* a, float* out, unsigned n) const override;
    void vAbs(const double* a, double* out, unsigned n) const override;
    void vAdd(const float* a, float* b, unsigned n) const override;
    void vAdd(const double* a, double* b, unsigned n) const override;
    void vAdd(const float* a, const float* b, float* out, unsigned n) const override;
    void vAdd(const double* a, const double* b, double* out, unsigned n) const override;
    void vAddMul(const float* a, const float* b, const float* c, float* out, unsigned n) const override;
    void vAddMul(const double* a, const double* b, const double* c, double* out, unsigned n) const override;
    void vCrossfade(const float* a, const float* b, const float* fade, float* out, unsigned n) const override;
    void vCrossfade(const double* a, const double* b, const double* fade, double* out, unsigned n) const override;
    void vDiv(const float* a, const float* b, float* out, unsigned n) const override;
    void vDiv(const double* a, const double* b, double* out, unsigned n) const override;
    void dotProduct(const float* a, const float* b, float* out, unsigned n) const override;
    void dotProduct(const double* a, const double* b, double* out, unsigned n) const override;
    void dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, unsigned n) const override;
    void dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, unsigned n) const override;
    long getDAZFTZMask() const override;
    long getCSR() const override;
    void setCSR(long csr) const override;
    void setDAZFTZ(bool on) const override;
    void vClr(float* out, unsigned n) const override;
    void vClr(double* out, unsigned n) const override;
    void vFill(float* out, float v, unsigned n) const override;
    void vFill(double* out, double v, unsigned n) const override;
    void vMul(const float* a, float* b, unsigned n) const override;
    void vMul(const double* a, double* b, unsigned n) const override;
    void vMul(const float* a, const float* b, float* out, unsigned n) const override;
    void vMul(const double* a, const double* b, double* out, unsigned n) const override;
    void vMul(const int* a, const float* b, int* out, unsigned n) const override;
    void vMul(const int* a, const double* b, int* out, unsigned n) const override;
    void vMulAdd(const float* a, const float* b, const float* c, float* out, unsigned n) const override;
    void vMulAdd(const double* a, const double* b, const double* c, double* out, unsigned n) const override;
    void vMulMul(const float* a, const float* b, const float* c, float* out, unsigned n) const override;
    void vMulMul(const double* a, const double* b, const double* c, double* out, unsigned n) const override;
    void vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, unsigned n) const override;
    void vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, unsigned n) const override;
    void vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, unsigned n) const override;
    void vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, unsigned n) const override;
    void vMulSub(const float* a, const float* b, const float* c, float* out, unsigned n) const override;
    void vMulSub(const double* a, const double* b, const double* c, double* out, unsigned n) const override;
    void vNeg(const float* a, float* out, unsigned n) const override;
    void vNeg(const double* a, double* out, unsigned n) const override;
    void vRec(const float* a, float* out, unsigned n) const override;
    void vRec(const double* a, double* out, unsigned n) const override;
    void vsDiv(const float* a, float s, float* out, unsigned n) const override;
    void vsDiv(const double* a, double s, double* out, unsigned n) const override;
    void vSub(const float* a, const float* b, float* out, unsigned n) const override;
    void vSub(const double* a, const double* b, double* out, unsigned n) const override;
    void vsAdd(const float* a, float s, float* out, unsigned n) const override;
    void vsAdd(const double* a, double s, double* out, unsigned n) const override;
    void vsAdd(const int* a, int s, int* out, unsigned n) const override;
    void vsMul(const float* a, float s, float* out, unsigned n) const override;
    void vsMul(const double* a, double s, double* out, unsigned n) const override;
    void vsMul(const int* a, int s, int* out, unsigned n) const override;
    void vsMulAdd(const float* a, float s, const float* b, float* out, unsigned n) const override;
    void vsMulAdd(const double* a, double s, const double* b, double* out, unsigned n) const override;
    void vsMulsAdd(const float* a, float s1, float s2, float* out, unsigned n) const override;
    void vsMulsAdd(const double* a, double s1, double s2, double* out, unsigned n) const override;
    void vsMulsMulAdd(const float* a, float sa, const float* b, float sb, float* out, unsigned n) const override;
    void vsMulsMulAdd(const double* a, double sa, const double* b, double sb, double* out, unsigned n) const override;
    void vSubMul(const float* a, const float* b, const float* c, float* out, unsigned n) const override;
    void vSubMul(const double* a, const double* b, const double* c, double* out, unsigned n) const override;
    void vSubsMul(const float* a, const float* b, float s, float* out, unsigned n) const override;
    void vSubsMul(const double* a, const double* b, double s, double* out, unsigned n) const override;
    void vSq(float* a, unsigned n) const override;
    void vSq(double* a, unsigned n) const override;
    void vSq(const float* a, float* out, unsigned n) const override;
    void vSq(const double* a, double* out, unsigned n) const override;
    void vSwap(float* a, float* b, unsigned n) const override;
    void vSwap(double* a, double* b, unsigned n) const override;

    ~QVNSSE41() override;
};
