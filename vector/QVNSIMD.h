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
    // Cascaded biquads in place, transposed direct form II; state carries between blocks.
    virtual void vBiquadProcess(double* x, unsigned n, const double* coefficients, double* state, unsigned stages) const = 0;
    virtual void vBiquadProcess(float* x, unsigned n, const float* coefficients, float* state, unsigned stages) const = 0;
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
    // Interleaved complex to split real and imaginary arrays.
    virtual void vComplexToReal(const float* z, float* re, float* im, unsigned n) const = 0;
    virtual void vComplexToReal(const double* z, double* re, double* im, unsigned n) const = 0;
    virtual void vComplexToReal(const QVNComplex<float>* z, float* re, float* im, unsigned n) const = 0;
    virtual void vComplexToReal(const QVNComplex<double>* z, double* re, double* im, unsigned n) const = 0;
    // out[i] = Σ a[i + p] · f[p · strideF] over p < taps; strideF −1 reads the filter backwards.
    virtual void vConv(const float* a, int strideA, const float* f, int strideF, float* out, int strideOut, unsigned n, unsigned taps) const = 0;
    virtual void vConv(const double* a, int strideA, const double* f, int strideF, double* out, int strideOut, unsigned n, unsigned taps) const = 0;
    // Magnitude bits of a, sign bit of b.
    virtual void vCopySign(const float* a, const float* b, float* out, unsigned n) const = 0;
    virtual void vCopySign(const double* a, const double* b, double* out, unsigned n) const = 0;
    virtual void vCrossfade(const float* a, const float* b, const float* fade, float* out, unsigned n) const = 0;
    virtual void vCrossfade(const double* a, const double* b, const double* fade, double* out, unsigned n) const = 0;
    virtual void vDiv(const float* a, const float* b, float* out, unsigned n) const = 0;
    virtual void vDiv(const double* a, const double* b, double* out, unsigned n) const = 0;
    // Dot products: a fixed summation order, like the reductions above.
    virtual void dotProduct(const float* a, const float* b, float* out, unsigned n) const = 0;
    virtual void dotProduct(const double* a, const double* b, double* out, unsigned n) const = 0;
    virtual void dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, unsigned n) const = 0;
    virtual void dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, unsigned n) const = 0;
    // out[w] = dotProduct(a + w, b, n) bit for bit for each w < windows: the window slides over
    // a, which holds n + windows − 1 elements. Each element of a is read once for many windows.
    virtual void dotProductWindows(const double* a, const double* b, double* out, unsigned n, unsigned windows) const = 0;
    // Control word (MXCSR) of the calling thread.
    virtual long getDAZFTZMask() const = 0;
    virtual long getCSR() const = 0;
    virtual void setCSR(long csr) const = 0;
    virtual void setDAZFTZ(bool on) const = 0;
    // Lower bound first, then the upper bound.
    virtual void vClip(const float* a, float lo, float hi, float* out, unsigned n) const = 0;
    virtual void vClip(const double* a, double lo, double hi, double* out, unsigned n) const = 0;
    // Element-wise arithmetic, continued.
    virtual void vClr(float* out, unsigned n) const = 0;
    virtual void vClr(double* out, unsigned n) const = 0;
    // out[i] = Σ a[i · factor + p] · f[p] over p < taps.
    virtual void vDownsample(const float* a, int factor, const float* f, unsigned taps, float* out, unsigned n) const = 0;
    virtual void vDownsample(const double* a, int factor, const double* f, unsigned taps, double* out, unsigned n) const = 0;
    virtual void vDownsample2(const float* a1, const float* a2, int factor, const float* f, unsigned taps, float* out1, float* out2, unsigned n) const = 0;
    virtual void vDownsample2(const double* a1, const double* a2, int factor, const double* f, unsigned taps, double* out1, double* out2, unsigned n) const = 0;
    virtual void vFill(float* out, float v, unsigned n) const = 0;
    virtual void vFill(double* out, double v, unsigned n) const = 0;
    virtual void vFloor(const float* a, float* out, unsigned n) const = 0;
    virtual void vFloor(const double* a, double* out, unsigned n) const = 0;
    // a − trunc(a)
    virtual void vFrac(const float* a, float* out, unsigned n) const = 0;
    virtual void vFrac(const double* a, double* out, unsigned n) const = 0;
    // Three-point quadratic interpolation at fractional positions (index 1 at the least).
    virtual void vInterpQuad(const float* table, const float* positions, float* out, unsigned n) const = 0;
    virtual void vInterpQuad(const double* table, const double* positions, double* out, unsigned n) const = 0;
    // a where a > b, else b (b on ties and NaNs).
    virtual void vMax(const float* a, const float* b, float* out, unsigned n) const = 0;
    virtual void vMax(const double* a, const double* b, double* out, unsigned n) const = 0;
    virtual void vMaxMag(const float* a, const float* b, float* out, unsigned n) const = 0;
    virtual void vMaxMag(const double* a, const double* b, double* out, unsigned n) const = 0;
    // half: mid and side from left and right; otherwise left and right from mid and side.
    virtual void vMidSide(const float* a, const float* b, float* out1, float* out2, unsigned n, bool half) const = 0;
    virtual void vMidSide(const double* a, const double* b, double* out1, double* out2, unsigned n, bool half) const = 0;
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
    // Polynomial with k coefficients, highest power first (1 ≤ k ≤ 64).
    virtual void vPoly(const float* a, const float* c, unsigned k, float* out, unsigned n) const = 0;
    virtual void vPoly(const double* a, const double* c, unsigned k, double* out, unsigned n) const = 0;
    virtual void vRec(const float* a, float* out, unsigned n) const = 0;
    virtual void vRec(const double* a, double* out, unsigned n) const = 0;
    virtual void vsDiv(const float* a, float s, float* out, unsigned n) const = 0;
    virtual void vsDiv(const double* a, double s, double* out, unsigned n) const = 0;
    // Non-negative part to positive, negative part (negated when magnitudes) to negative.
    virtual void vSignSplit(const float* a, float* positive, float* negative, unsigned n, bool magnitudes) const = 0;
    virtual void vSignSplit(const double* a, double* positive, double* negative, unsigned n, bool magnitudes) const = 0;
    // The permutation that sorts values, ascending or descending.
    virtual void vSortIndex(const float* values, int* indices, unsigned n, bool ascending) const = 0;
    virtual void vSortIndex(const double* values, int* indices, unsigned n, bool ascending) const = 0;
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

    // Table of m entries read at a · scale + offset, interpolated linearly: clamped to the
    // table, or extended along the edge slopes.
    virtual void vTabi(const float* a, float scale, float offset, const float* table, unsigned m, float* out, unsigned n) const = 0;
    virtual void vTabi(const double* a, double scale, double offset, const double* table, unsigned m, double* out, unsigned n) const = 0;
    virtual void vTabiExtrp(const float* a, float scale, float offset, const float* table, unsigned m, float* out, unsigned n) const = 0;
    virtual void vTabiExtrp(const double* a, double scale, double offset, const double* table, unsigned m, double* out, unsigned n) const = 0;
    // a where t ≤ a, else t.
    virtual void vThreshold(const float* a, float t, float* out, unsigned n) const = 0;
    virtual void vThreshold(const double* a, double t, double* out, unsigned n) const = 0;
    // +c where a ≥ t, else −c.
    virtual void vThreshSignedConst(const float* a, float t, float c, float* out, unsigned n) const = 0;
    virtual void vThreshSignedConst(const double* a, double t, double c, double* out, unsigned n) const = 0;
    // Magnitudes at most t become t, with the element's sign.
    virtual void vSignedThreshold(const float* a, float t, float* out, unsigned n) const = 0;
    virtual void vSignedThreshold(const double* a, double t, double* out, unsigned n) const = 0;
    // |round(a · b) − a · b| · 2·peak: a triangle wave of period 1/|b|.
    virtual void vTri(const float* a, float peak, float b, float* out, unsigned n) const = 0;
    virtual void vTri(const double* a, double peak, double b, double* out, unsigned n) const = 0;
    // Twice the distance to the nearest integer.
    virtual void vTriNorm(const float* a, float* out, unsigned n) const = 0;
    virtual void vTriNorm(const double* a, double* out, unsigned n) const = 0;
    // Complex vectors: plain products, never conjugated.
    virtual void zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe, float* outIm, unsigned n) const = 0;
    virtual void zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe, double* outIm, unsigned n) const = 0;
    virtual void zvMul(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out, unsigned n) const = 0;
    virtual void zvMul(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out, unsigned n) const = 0;
    virtual void zvMul(const QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, const QVNSplitComplex<float>* out, unsigned n) const = 0;
    virtual void zvMul(const QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b, const QVNSplitComplex<double>* out, unsigned n) const = 0;
    // a = a · b
    virtual void zvMul(QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, unsigned n) const = 0;
    virtual void zvMul(QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b, unsigned n) const = 0;
    // out += a · b
    virtual void zvMulAdd(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out, unsigned n) const = 0;
    virtual void zvMulAdd(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out, unsigned n) const = 0;
    virtual void zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe, float* outIm, unsigned n) const = 0;
    virtual void zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe, double* outIm, unsigned n) const = 0;
    // out1 += a · c, out2 += b · c
    virtual void zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* cRe, const float* cIm, float* out1Re, float* out1Im, float* out2Re, float* out2Im, unsigned n) const = 0;
    virtual void zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm, const double* cRe, const double* cIm, double* out1Re, double* out1Im, double* out2Re, double* out2Im, unsigned n) const = 0;

    virtual ~QVNSIMD() = default;
};
