#pragma once

// The exported vector API. Arrays are plain pointers and the element count is the last
// argument unless a form says otherwise; nothing is validated or allocated, and nothing
// keeps state. In the element-wise functions an output may be the same array as an input;
// partly overlapping arrays are outside the contract. Functions named like an operation of
// QVNSIMD hand the work to the implementation in gQVNSIMD; the others compute in plain
// loops or through the platform layer (vector/platform).

#include "vector/QVNValueTypes.h"

// Which position the extreme-value functions report among equal extremes; any nonzero
// value acts as vQVN_Index_Last.
enum vQVN_Index_Location
{
    vQVN_Index_First = 0,
    vQVN_Index_Last = 1
};

// Conversion to integers: toward zero, or to the nearest integer (any nonzero value).
enum vQVN_RoundingMode
{
    vQVN_Truncate = 0,
    vQVN_RoundNearest = 1
};

// ---- Alignment, lanes and control word -------------------------------------------------

unsigned vQVN_alignment();
bool vQVN_isAligned(const void* p);
// Never less than 16 (float) or 8 (double), so padded lengths are the same on every processor.
unsigned vQVN_getNumParallel(const float* p);
unsigned vQVN_getNumParallel(const double* p);
void vQVN_setDAZFTZ(bool on);
// One spin-wait hint.
void vQVN_pause();

// ---- Reductions and tests ---------------------------------------------------------------

void vQVN_sum(const float* a, float* out, unsigned n);
void vQVN_sum(const double* a, double* out, unsigned n);
void vQVN_mean(const float* a, float* out, unsigned n);
void vQVN_mean(const double* a, double* out, unsigned n);
void vQVN_rms(const float* a, float* out, unsigned n);
void vQVN_rms(const double* a, double* out, unsigned n);
void vQVN_meanSq(const float* a, float* out, unsigned n);
void vQVN_meanSq(const double* a, double* out, unsigned n);
void vQVN_sumSq(const float* a, float* out, unsigned n);
void vQVN_sumSq(const double* a, double* out, unsigned n);
void vQVN_dotProduct(const float* a, const float* b, float* out, unsigned n);
void vQVN_dotProduct(const double* a, const double* b, double* out, unsigned n);
// out1 = a·c, out2 = b·c
void vQVN_dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, unsigned n);
void vQVN_dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, unsigned n);
void vQVN_max(const float* a, float* out, unsigned n);
void vQVN_max(const double* a, double* out, unsigned n);
void vQVN_min(const float* a, float* out, unsigned n);
void vQVN_min(const double* a, double* out, unsigned n);
void vQVN_maxMag(const float* a, float* out, unsigned n);
void vQVN_maxMag(const double* a, double* out, unsigned n);
void vQVN_maxIndex(const float* a, float* out, int* index, vQVN_Index_Location where, unsigned n);
void vQVN_maxIndex(const double* a, double* out, int* index, vQVN_Index_Location where, unsigned n);
void vQVN_maxMagIndex(const float* a, float* out, int* index, vQVN_Index_Location where, unsigned n);
void vQVN_maxMagIndex(const double* a, double* out, int* index, vQVN_Index_Location where, unsigned n);
// The first position of the minimum.
void vQVN_minIndex(const float* a, float* out, int* index, unsigned n);
void vQVN_minIndex(const double* a, double* out, int* index, unsigned n);
// +0 and −0 are zero, a NaN is not; an empty vector is zero.
bool vQVN_isZero(const float* a, unsigned n);
bool vQVN_isZero(const double* a, unsigned n);
// Compared with ==: +0 equals −0, a NaN equals nothing.
bool vQVN_equals(const float* a, const float* b, unsigned n);
bool vQVN_equals(const double* a, const double* b, unsigned n);
bool vQVN_containsNaN(const float* a, unsigned n);
bool vQVN_containsNaN(const double* a, unsigned n);

// ---- Element-wise arithmetic --------------------------------------------------------------

// out = s / a
void vQVN_svDiv(float s, const float* a, float* out, unsigned n);
void vQVN_svDiv(double s, const double* a, double* out, unsigned n);
void vQVN_vAbs(const float* a, float* out, unsigned n);
void vQVN_vAbs(const double* a, double* out, unsigned n);
// b = a + b
void vQVN_vAdd(const float* a, float* b, unsigned n);
void vQVN_vAdd(const double* a, double* b, unsigned n);
void vQVN_vAdd(const float* a, const float* b, float* out, unsigned n);
void vQVN_vAdd(const double* a, const double* b, double* out, unsigned n);
void vQVN_vAdd(const float* a, int strideA, const float* b, int strideB, float* out, int strideOut, unsigned n);
void vQVN_vAdd(const double* a, int strideA, const double* b, int strideB, double* out, int strideOut, unsigned n);
// Wraps modulo 2^32.
void vQVN_vAdd(const int* a, const int* b, int* out, unsigned n);
// out = (a + b) · c
void vQVN_vAddMul(const float* a, const float* b, const float* c, float* out, unsigned n);
void vQVN_vAddMul(const double* a, const double* b, const double* c, double* out, unsigned n);
// out = (a + b) · s
void vQVN_vAddsMul(const float* a, const float* b, float s, float* out, unsigned n);
void vQVN_vAddsMul(const double* a, const double* b, double s, double* out, unsigned n);
// out = b + fade · (a − b), per element
void vQVN_vCrossfade(const float* a, const float* b, const float* fade, float* out, unsigned n);
void vQVN_vCrossfade(const double* a, const double* b, const double* fade, double* out, unsigned n);
// out = b + f · (a − b)
void vQVN_vsCrossfade(const float* a, const float* b, float f, float* out, unsigned n);
void vQVN_vsCrossfade(const double* a, const double* b, double f, double* out, unsigned n);
// out = a / b
void vQVN_vDiv(const float* a, const float* b, float* out, unsigned n);
void vQVN_vDiv(const double* a, const double* b, double* out, unsigned n);
// b = a · b
void vQVN_vMul(const float* a, float* b, unsigned n);
void vQVN_vMul(const double* a, double* b, unsigned n);
void vQVN_vMul(const float* a, const float* b, float* out, unsigned n);
void vQVN_vMul(const double* a, const double* b, double* out, unsigned n);
// out = a · b truncated toward zero
void vQVN_vMul(const int* a, const float* b, int* out, unsigned n);
void vQVN_vMul(const int* a, const double* b, int* out, unsigned n);
// out = a · b + c
void vQVN_vMulAdd(const float* a, const float* b, const float* c, float* out, unsigned n);
void vQVN_vMulAdd(const double* a, const double* b, const double* c, double* out, unsigned n);
// out = (a · b) · c
void vQVN_vMulMul(const float* a, const float* b, const float* c, float* out, unsigned n);
void vQVN_vMulMul(const double* a, const double* b, const double* c, double* out, unsigned n);
// out = a · b + c · d
void vQVN_vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, unsigned n);
void vQVN_vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, unsigned n);
// out = a · b − c · d
void vQVN_vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, unsigned n);
void vQVN_vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, unsigned n);
// out = a · b − c
void vQVN_vMulSub(const float* a, const float* b, const float* c, float* out, unsigned n);
void vQVN_vMulSub(const double* a, const double* b, const double* c, double* out, unsigned n);
// out = a − a · b
void vQVN_vMulOneMinus(const float* a, const float* b, float* out, unsigned n);
void vQVN_vMulOneMinus(const double* a, const double* b, double* out, unsigned n);
void vQVN_vNeg(const float* a, float* out, unsigned n);
void vQVN_vNeg(const double* a, double* out, unsigned n);
// out = 1 − a
void vQVN_vOneMinus(const float* a, float* out, unsigned n);
void vQVN_vOneMinus(const double* a, double* out, unsigned n);
// out = 1 / a
void vQVN_vRec(const float* a, float* out, unsigned n);
void vQVN_vRec(const double* a, double* out, unsigned n);
// out = a / s
void vQVN_vsDiv(const float* a, float s, float* out, unsigned n);
void vQVN_vsDiv(const double* a, double s, double* out, unsigned n);
// out = a − b
void vQVN_vSub(const float* a, const float* b, float* out, unsigned n);
void vQVN_vSub(const double* a, const double* b, double* out, unsigned n);
// out = a + s (the int form wraps)
void vQVN_vsAdd(const float* a, float s, float* out, unsigned n);
void vQVN_vsAdd(const double* a, double s, double* out, unsigned n);
void vQVN_vsAdd(const int* a, int s, int* out, unsigned n);
// out = a · s (the int form keeps the low 32 bits)
void vQVN_vsMul(const float* a, float s, float* out, unsigned n);
void vQVN_vsMul(const double* a, double s, double* out, unsigned n);
void vQVN_vsMul(const int* a, int s, int* out, unsigned n);
// out = a · s + b
void vQVN_vsMulAdd(const float* a, float s, const float* b, float* out, unsigned n);
void vQVN_vsMulAdd(const double* a, double s, const double* b, double* out, unsigned n);
// out = a · s1 + s2
void vQVN_vsMulsAdd(const float* a, float s1, float s2, float* out, unsigned n);
void vQVN_vsMulsAdd(const double* a, double s1, double s2, double* out, unsigned n);
// out = a · sa + b · sb
void vQVN_vsMulsMulAdd(const float* a, float sa, const float* b, float sb, float* out, unsigned n);
void vQVN_vsMulsMulAdd(const double* a, double sa, const double* b, double sb, double* out, unsigned n);
// Tells callers that the two-scalar form above exists: always true.
template <typename T>
bool vQVN_vsMulsMulAdd();
// out = (a − b) · c
void vQVN_vSubMul(const float* a, const float* b, const float* c, float* out, unsigned n);
void vQVN_vSubMul(const double* a, const double* b, const double* c, double* out, unsigned n);
// out = (a − b) · s
void vQVN_vSubsMul(const float* a, const float* b, float s, float* out, unsigned n);
void vQVN_vSubsMul(const double* a, const double* b, double s, double* out, unsigned n);
void vQVN_vSq(float* a, unsigned n);
void vQVN_vSq(double* a, unsigned n);
void vQVN_vSq(const float* a, float* out, unsigned n);
void vQVN_vSq(const double* a, double* out, unsigned n);
void vQVN_vSwap(float* a, float* b, unsigned n);
void vQVN_vSwap(double* a, double* b, unsigned n);

// ---- Extremes, thresholds and clipping (platform layer) ------------------------------------

void vQVN_vMax(const float* a, const float* b, float* out, unsigned n);
void vQVN_vMax(const double* a, const double* b, double* out, unsigned n);
void vQVN_vMin(const float* a, const float* b, float* out, unsigned n);
void vQVN_vMin(const double* a, const double* b, double* out, unsigned n);
// The larger of |a| and |b|.
void vQVN_vMaxMag(const float* a, const float* b, float* out, unsigned n);
void vQVN_vMaxMag(const double* a, const double* b, double* out, unsigned n);
// out = a where a ≥ s, else s
void vQVN_vsMax(const float* a, float s, float* out, unsigned n);
void vQVN_vsMax(const double* a, double s, double* out, unsigned n);
// out = a where a ≥ t, else 0 (toZero) or t
void vQVN_vThreshold(const float* a, float t, float* out, unsigned n, bool toZero);
void vQVN_vThreshold(const double* a, double t, double* out, unsigned n, bool toZero);
// out = +c where a ≥ t, else −c
void vQVN_vThreshSignedConst(const float* a, float t, float c, float* out, unsigned n);
void vQVN_vClip(const float* a, float lo, float hi, float* out, unsigned n);
void vQVN_vClip(const double* a, double lo, double hi, double* out, unsigned n);
// Clamped to [−1, 1].
void vQVN_vClip(const float* a, float* out, unsigned n);
void vQVN_vClip(const double* a, double* out, unsigned n);
// out = a − trunc(a)
void vQVN_vFrac(const float* a, float* out, unsigned n);
void vQVN_vFrac(const double* a, double* out, unsigned n);
void vQVN_vClipWrapI(const float* a, float* out, unsigned n);
void vQVN_vClipWrapI(const double* a, double* out, unsigned n);
// out = √(a² + b²)
void vQVN_vDist(const float* a, const float* b, float* out, unsigned n);
void vQVN_vDist(const double* a, const double* b, double* out, unsigned n);

// ---- Indexing, sums over windows, ramps and tables (platform layer) -------------------------

// out = a[trunc(positions)]
void vQVN_vIndex(const float* a, const float* positions, float* out, unsigned n);
void vQVN_vIndex(const double* a, const double* positions, double* out, unsigned n);
void vQVN_vReverse(float* a, unsigned n);
void vQVN_vReverse(double* a, unsigned n);
// out[i] = a[i] + … + a[i + width − 1]; a holds n + width − 1 elements.
void vQVN_vSlideWinSum(const float* a, float* out, unsigned n, unsigned width);
void vQVN_vSlideWinSum(const double* a, double* out, unsigned n, unsigned width);
// out[0] = 0, out[i] = s · (a[1] + … + a[i]): the first input element is not used.
void vQVN_vRunningSum(const float* a, float s, float* out, unsigned n);
void vQVN_vRunningSum(const double* a, double s, double* out, unsigned n);
// out[i] = Σ over k < length of a[i + k] · f[k · strideF] (strides in elements): a correlation,
// or a convolution when f points at the filter's last element with a negative stride.
void vQVN_vConv(const float* a, int strideA, const float* f, int strideF, float* out, int strideOut, unsigned n,
                unsigned length);
void vQVN_vConv(const double* a, int strideA, const double* f, int strideF, double* out, int strideOut, unsigned n,
                unsigned length);
// The table of m entries read at scale · a + offset, clamped to 0 … m − 1, interpolated linearly.
void vQVN_vTabi(const float* a, float scale, float offset, const float* table, unsigned m, float* out, unsigned n);
// The table at fractional positions: type 0 linear, 1 quadratic; any other type throws
// std::runtime_error "vQVN_vInterp: Unsupported Type" before writing anything.
void vQVN_vInterp(const float* table, const float* positions, float* out, unsigned n, int type);
void vQVN_vInterp(const double* table, const double* positions, double* out, unsigned n, int type);
// out[i] = start + i · step
void vQVN_vRamp(float start, float step, float* out, unsigned n);
void vQVN_vRamp(double start, double step, double* out, unsigned n);
// n evenly spaced values from range.start to range.end.
void vQVN_vLinSpace(float* out, QVNRange<float> range, unsigned n);
void vQVN_vLinSpace(double* out, QVNRange<double> range, unsigned n);

// ---- Complex (platform layer) ---------------------------------------------------------------

void vQVN_vRealToComplex(const float* re, const float* im, QVNComplex<float>* out, unsigned n);
void vQVN_vRealToComplex(const double* re, const double* im, QVNComplex<double>* out, unsigned n);
// out = a · b, the plain complex product.
void vQVN_zvMul(const QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, const QVNSplitComplex<float>* out,
                unsigned n);
void vQVN_zvMul(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe, float* outIm,
                unsigned n);
// out = √(re² + im²)
void vQVN_zvAbs(const float* re, const float* im, float* out, unsigned n);
void vQVN_zvAbs(const double* re, const double* im, double* out, unsigned n);

// ---- Element-wise math (platform layer) ------------------------------------------------------

void vQVN_vSqrt(const float* a, float* out, unsigned n);
void vQVN_vSqrt(const double* a, double* out, unsigned n);
void vQVN_vInvSqrt(const float* a, float* out, unsigned n);
void vQVN_vInvSqrt(const double* a, double* out, unsigned n);
void vQVN_vExp(const float* a, float* out, unsigned n);
void vQVN_vExp(const double* a, double* out, unsigned n);
void vQVN_vLog(const float* a, float* out, unsigned n);
void vQVN_vLog(const double* a, double* out, unsigned n);
// out = ln a / ln 2
void vQVN_vLog2(const float* a, float* out, unsigned n);
void vQVN_vLog2(const double* a, double* out, unsigned n);
void vQVN_vSin(const float* a, float* out, unsigned n);
void vQVN_vSin(const double* a, double* out, unsigned n);
void vQVN_vCos(const float* a, float* out, unsigned n);
void vQVN_vCos(const double* a, double* out, unsigned n);
void vQVN_vSinCos(const float* a, float* outSin, float* outCos, unsigned n);
void vQVN_vSinCos(const double* a, double* outSin, double* outCos, unsigned n);
void vQVN_vAtan(const float* a, float* out, unsigned n);
void vQVN_vAtan(const double* a, double* out, unsigned n);
// out = atan2(a, b): a is y, b is x.
void vQVN_vAtan2(const float* a, const float* b, float* out, unsigned n);
void vQVN_vAtan2(const double* a, const double* b, double* out, unsigned n);
void vQVN_vFloor(const float* a, float* out, unsigned n);
void vQVN_vFloor(const double* a, double* out, unsigned n);
// Nearest integer, ties to even.
void vQVN_vRound(const float* a, float* out, unsigned n);
void vQVN_vRound(const double* a, double* out, unsigned n);
// out = a^b
void vQVN_vPow(const float* a, const float* b, float* out, unsigned n);
void vQVN_vPow(const double* a, const double* b, double* out, unsigned n);
// out = |a| with the sign of b
void vQVN_vCopySign(const float* a, const float* b, float* out, unsigned n);
void vQVN_vCopySign(const double* a, const double* b, double* out, unsigned n);

// ---- Copies and conversions ----------------------------------------------------------------

// One memory block; the arrays must not overlap.
void vQVN_vCopy(const float* src, float* dst, unsigned n);
void vQVN_vCopy(const double* src, double* dst, unsigned n);
void vQVN_vCopy(const int* src, int* dst, unsigned n);
void vQVN_vCopy(const unsigned* src, unsigned* dst, unsigned n);
void vQVN_vCopy(const unsigned long* src, unsigned long* dst, unsigned n);
void vQVN_vCopy(const short* src, short* dst, unsigned n);
void vQVN_vCopy(const char* src, char* dst, unsigned n);
void vQVN_vCopy(const bool* src, bool* dst, unsigned n);
// The arrays may overlap.
void vQVN_vMove(const float* src, float* dst, unsigned n);
void vQVN_vMove(const double* src, double* dst, unsigned n);
void vQVN_vCopy(const float* src, unsigned srcStride, float* dst, unsigned dstStride, unsigned n);
void vQVN_vCopy(const double* src, unsigned srcStride, double* dst, unsigned dstStride, unsigned n);
void vQVN_vCopy(const int* src, float* dst, unsigned n);
void vQVN_vCopy(const int* src, double* dst, unsigned n);
void vQVN_vCopy(const int* src, int srcStride, float* dst, int dstStride, unsigned n);
void vQVN_vCopy(const int* src, int srcStride, double* dst, int dstStride, unsigned n);
void vQVN_vCopy(const float* src, int* dst, unsigned n, vQVN_RoundingMode mode);
void vQVN_vCopy(const double* src, int* dst, unsigned n, vQVN_RoundingMode mode);
// Out-of-range values saturate to −32768 … 32767.
void vQVN_vCopy(const float* src, short* dst, unsigned n, vQVN_RoundingMode mode);
void vQVN_vCopy(const double* src, short* dst, unsigned n, vQVN_RoundingMode mode);
// Always toward zero.
void vQVN_vCopy(const float* src, int srcStride, int* dst, int dstStride, unsigned n);
void vQVN_vCopy(const double* src, int srcStride, int* dst, int dstStride, unsigned n);
void vQVN_vCopy(const double* src, float* dst, unsigned n);
void vQVN_vCopy(const float* src, double* dst, unsigned n);
// Exact, no scaling.
void vQVN_vCopy(const short* src, float* dst, unsigned n);
void vQVN_vCopy(const short* src, double* dst, unsigned n);

// ---- Clears and fills --------------------------------------------------------------------

void vQVN_vClr(float* a, unsigned n);
void vQVN_vClr(double* a, unsigned n);
void vQVN_vClr(int* a, unsigned n);
void vQVN_vClr(unsigned* a, unsigned n);
void vQVN_vClr(short* a, unsigned n);
void vQVN_vClr(char* a, unsigned n);
void vQVN_vClr(float* a, int stride, unsigned n);
void vQVN_vClr(double* a, int stride, unsigned n);
void vQVN_vFill(float* a, float value, unsigned n);
void vQVN_vFill(double* a, double value, unsigned n);
void vQVN_vFill(int* a, int value, unsigned n);
void vQVN_vFill(unsigned* a, unsigned value, unsigned n);
void vQVN_vFill(short* a, short value, unsigned n);
void vQVN_vFill(char* a, char value, unsigned n);

// ---- Running extremes and other loops ------------------------------------------------------

// out[i] = the largest of a[0 … i] (backward: of a[i … n − 1]); a NaN loses every comparison.
void vQVN_vRunningMax(const float* a, float* out, unsigned n, bool backward);
void vQVN_vRunningMax(const double* a, double* out, unsigned n, bool backward);
void vQVN_vRunningMaxMag(const float* a, float* out, unsigned n, bool backward);
void vQVN_vRunningMaxMag(const double* a, double* out, unsigned n, bool backward);
// Subnormals and −0 become +0; everything else passes unchanged.
void vQVN_vUndenormalize(const float* a, float* out, unsigned n);
void vQVN_vUndenormalize(const double* a, double* out, unsigned n);
// out = a where a < s, else s (a NaN gives s)
void vQVN_vsMin(const float* a, float s, float* out, unsigned n);
void vQVN_vsMin(const double* a, double s, double* out, unsigned n);
// Rotates right by shift into a separate array; writes nothing when shift ≥ length.
// Throws std::runtime_error "Overlapping arrays in vQVN_vCircShift" when dst is src.
template <typename T>
void vQVN_vCircShift(const T* src, unsigned shift, T* dst, unsigned length);

// ---- Clipping, shaping and sign operations of the implementation ------------------------------

// vQVN_vMidSide_LRToMS gives mid and side (halved sum and difference) from left and right;
// every other value gives left and right from mid and side.
enum vQVN_vMidSide_Mode
{
    vQVN_vMidSide_LRToMS = 0,
    vQVN_vMidSide_MSToLR = 1
};

void vQVN_vMidSide(const float* a, const float* b, float* out1, float* out2, unsigned n, vQVN_vMidSide_Mode mode);
void vQVN_vMidSide(const double* a, const double* b, double* out1, double* out2, unsigned n, vQVN_vMidSide_Mode mode);
// k coefficients, highest power first; a count of 0 or above 64 is refused and writes nothing.
void vQVN_vPoly(const float* a, const float* c, unsigned k, float* out, unsigned n);
void vQVN_vPoly(const double* a, const double* c, unsigned k, double* out, unsigned n);
// Triangle wave of period 1/|b| and peak height `peak`.
void vQVN_vTri(const float* a, float peak, float b, float* out, unsigned n);
void vQVN_vTri(const double* a, double peak, double b, double* out, unsigned n);
// Twice the distance to the nearest integer.
void vQVN_vTriNorm(const float* a, float* out, unsigned n);
void vQVN_vTriNorm(const double* a, double* out, unsigned n);
// Non-negative part to positive, negative part (as magnitudes when asked) to negative.
void vQVN_vSignSplit(const float* a, float* positive, float* negative, unsigned n, bool magnitudes);
void vQVN_vSignSplit(const double* a, double* positive, double* negative, unsigned n, bool magnitudes);
// Magnitudes at most t become t with the element's sign.
void vQVN_vSignedThreshold(const float* a, float t, float* out, unsigned n);
void vQVN_vSignedThreshold(const double* a, double t, double* out, unsigned n);
void vQVN_vThreshSignedConst(const double* a, double t, double c, double* out, unsigned n);

// ---- Tables, down-sampling, sorting and biquads of the implementation --------------------------

// Clamped linear table read at scale · a + offset (the float form is above).
void vQVN_vTabi(const double* a, double scale, double offset, const double* table, unsigned m, double* out,
                unsigned n);
// out[i] = Σ a[i · factor + p] · f[p] over p < taps.
void vQVN_vDownsample(const float* a, int factor, const float* f, unsigned taps, float* out, unsigned n);
void vQVN_vDownsample(const double* a, int factor, const double* f, unsigned taps, double* out, unsigned n);
void vQVN_vDownsample2(const float* a1, const float* a2, int factor, const float* f, unsigned taps, float* out1,
                       float* out2, unsigned n);
void vQVN_vDownsample2(const double* a1, const double* a2, int factor, const double* f, unsigned taps, double* out1,
                       double* out2, unsigned n);

// Ascending for vQVN_vSortIndex_Ascending, descending for every other value.
enum vQVN_vSortIndex_Type
{
    vQVN_vSortIndex_Ascending = 0,
    vQVN_vSortIndex_Descending = 1
};
// The permutation that orders a; equal values keep their index order, NaNs go last.
void vQVN_vSortIndex(const float* a, int* index, unsigned n, vQVN_vSortIndex_Type type);
void vQVN_vSortIndex(const double* a, int* index, unsigned n, vQVN_vSortIndex_Type type);

// Runs data in place through `stages` biquads (6 coefficients and 2 state values per stage);
// no stages leaves it alone.
void vQVN_vBiquadProcess(float* data, unsigned n, const float* coefficients, float* state, unsigned stages);
void vQVN_vBiquadProcess(double* data, unsigned n, const double* coefficients, double* state, unsigned stages);

// ---- Complex vectors of the implementation --------------------------------------------------

void vQVN_vComplexToReal(const float* z, float* re, float* im, unsigned n);
void vQVN_vComplexToReal(const double* z, double* re, double* im, unsigned n);
void vQVN_vComplexToReal(const QVNComplex<float>* z, float* re, float* im, unsigned n);
void vQVN_vComplexToReal(const QVNComplex<double>* z, double* re, double* im, unsigned n);
void vQVN_vComplexToReal(const QVNComplex<float>* z, QVNSplitComplex<float>* out, unsigned n);
void vQVN_vComplexToReal(const QVNComplex<double>* z, QVNSplitComplex<double>* out, unsigned n);
void vQVN_zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe, float* outIm,
                unsigned n);
void vQVN_zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                double* outIm, unsigned n);
void vQVN_zvMul(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out, unsigned n);
void vQVN_zvMul(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out, unsigned n);
void vQVN_zvMul(const QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b,
                const QVNSplitComplex<double>* out, unsigned n);
void vQVN_zvMul(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                double* outIm, unsigned n);
// a = a · b
void vQVN_zvMul(QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, unsigned n);
void vQVN_zvMul(QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b, unsigned n);
// out += a · b
void vQVN_zvMulAdd(const QVNComplex<float>* a, const QVNComplex<float>* b, QVNComplex<float>* out, unsigned n);
void vQVN_zvMulAdd(const QVNComplex<double>* a, const QVNComplex<double>* b, QVNComplex<double>* out, unsigned n);
// out += a · b; packed: element 0 holds two real values (zero and highest frequency), each
// multiplied and accumulated on its own.
void vQVN_zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                   float* outIm, unsigned n, bool packed);
void vQVN_zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                   double* outIm, unsigned n, bool packed);
void vQVN_zvMulAdd(const QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, QVNSplitComplex<float>* out,
                   unsigned n, bool packed);
void vQVN_zvMulAdd(const QVNSplitComplex<double>* a, const QVNSplitComplex<double>* b, QVNSplitComplex<double>* out,
                   unsigned n, bool packed);
// out1 += a · c, out2 += b · c, with element 0 packed as above when asked.
void vQVN_zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* cRe,
                    const float* cIm, float* out1Re, float* out1Im, float* out2Re, float* out2Im, unsigned n,
                    bool packed);
void vQVN_zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm, const double* cRe,
                    const double* cIm, double* out1Re, double* out1Im, double* out2Re, double* out2Im, unsigned n,
                    bool packed);

// ---- Composite functions: chains of whole-array steps ------------------------------------------

// 20 · log10(a)
void vQVN_vAmpToDecibels(const float* a, float* out, unsigned n);
void vQVN_vAmpToDecibels(const double* a, double* out, unsigned n);
void vQVN_vDecibelsToAmp(const float* a, float* out, unsigned n);
void vQVN_vDecibelsToAmp(const double* a, double* out, unsigned n);
// Magnitude response 1/√(1 + r^(2·order)), r = f/fc (fc/f for a high-pass).
void vQVN_vButterworthResp(float fc, float order, bool highPass, const float* freq, float* out, unsigned n);
void vQVN_vButterworthResp(double fc, double order, bool highPass, const double* freq, double* out, unsigned n);
// 1/(1 + r^order)
void vQVN_vLinkwitzRileyResp(float fc, float order, bool highPass, const float* freq, float* out, unsigned n);
void vQVN_vLinkwitzRileyResp(double fc, double order, bool highPass, const double* freq, double* out, unsigned n);

// Unit mean: 1 − cos(2πi/n); unit peak (any nonzero value): half of it.
enum vQVN_vHann_Type
{
    vQVN_vHann_UnitMean = 0,
    vQVN_vHann_UnitPeak = 1
};
void vQVN_vHann(float* w, unsigned n, vQVN_vHann_Type type);
void vQVN_vHann(double* w, unsigned n, vQVN_vHann_Type type);
// Raised cosine, one period per unit of a, starting at 0.
void vQVN_vSineNorm(const float* a, float* out, unsigned n);
void vQVN_vSineNorm(const double* a, double* out, unsigned n);
// 1 on the middle half of each unit period (a ≥ 0), else 0.
void vQVN_vSquareNorm(float* a, float* out, unsigned n);
void vQVN_vSquareNorm(double* a, double* out, unsigned n);
// Pulse whose edges move with the exponent array.
void vQVN_vSquareNormBiased(float* a, float* out, float* exponent, unsigned n);
void vQVN_vSquareNormBiased(double* a, double* out, double* exponent, unsigned n);
// sin(πx)/(πx), 1 at 0; x is left holding πx (1 where it was 0).
void vQVN_vSincD(float* x, float* out, unsigned n);
void vQVN_vSincD(double* x, double* out, unsigned n);
// c · atan(a/c) with c = limit · 2/π: slope 1 at 0, approaching ±limit.
void vQVN_vWaveshapeAtan(const double* a, double limit, double* out, unsigned n);

// Remainder with the sign of a, strictly inside (−period, period).
void vQVN_vPhaseWrap(const float* a, float period, float* out, unsigned n);
void vQVN_vPhaseWrap(const double* a, double period, double* out, unsigned n);
void vQVN_vConstantMod(const float* a, float m, float* out, unsigned n);
void vQVN_vConstantMod(const double* a, double m, double* out, unsigned n);
// a − 2 · nint(a/2)
void vQVN_vClipWrapII(const float* a, float* out, unsigned n);
void vQVN_vClipWrapII(const double* a, double* out, unsigned n);
// Values beyond ±1 reflected back into [−1, 1].
void vQVN_vClipMirror(const float* a, float* out, unsigned n);
void vQVN_vClipMirror(const double* a, double* out, unsigned n);
// Seven whole-array steps on a and work around max(a, *threshold); *offset is negated in place.
void vQVN_vWrapGreaterThan(float* a, float* threshold, float* offset, float* work, unsigned n);
void vQVN_vWrapGreaterThan(double* a, double* threshold, double* offset, double* work, unsigned n);

// 2^a
void vQVN_vExp2(const float* a, float* out, unsigned n);
void vQVN_vExp2(const double* a, double* out, unsigned n);
// base^a
void vQVN_vExpConstBase(float base, const float* a, float* out, unsigned n);
void vQVN_vExpConstBase(double base, const double* a, double* out, unsigned n);
// a^x; x = 0 gives 1 everywhere, x = 1 copies.
void vQVN_vConstantPow(const float* a, float x, float* out, unsigned n);
void vQVN_vConstantPow(const double* a, double x, double* out, unsigned n);
void vQVN_vRad2Deg(const float* a, float* out, unsigned n);
void vQVN_vRad2Deg(const double* a, double* out, unsigned n);

void vQVN_vPolarToCart(const float* mag, const float* phase, float* re, float* im, unsigned n);
void vQVN_vPolarToCart(const double* mag, const double* phase, double* re, double* im, unsigned n);
void vQVN_vRect(const float* mag, const float* phase, float* re, float* im, unsigned n);
void vQVN_vRect(const double* mag, const double* phase, double* re, double* im, unsigned n);
void vQVN_vRectFast(const float* mag, const float* phase, float* re, float* im, unsigned n);
// e^(re + i·im); expRe keeps e^re.
void vQVN_vExpComplex(const float* re, const float* im, float* expRe, float* outRe, float* outIm, unsigned n);
void vQVN_vExpComplex(const double* re, const double* im, double* expRe, double* outRe, double* outIm, unsigned n);
// mag may be the same array as re or im.
void vQVN_vCartToPolar(const float* re, const float* im, float* mag, float* phase, unsigned n);
void vQVN_vCartToPolar(const double* re, const double* im, double* mag, double* phase, unsigned n);
void vQVN_vCartToPolarFast(const float* re, const float* im, float* mag, float* phase, unsigned n);

// Maps `from` linearly onto `to`.
void vQVN_vScale(const float* a, QVNRange<float> from, float* out, QVNRange<float> to, unsigned n);
void vQVN_vScale(const double* a, QVNRange<double> from, double* out, QVNRange<double> to, unsigned n);
// Table reads with `from` mapped onto the table positions `to`: clamped, or extended.
void vQVN_vTabi(const float* a, QVNRange<float> from, QVNRange<float> to, const float* table, unsigned m, float* out,
                unsigned n);
void vQVN_vTabi(const double* a, QVNRange<double> from, QVNRange<double> to, const double* table, unsigned m,
                double* out, unsigned n);
void vQVN_vTabiExtrp(const float* a, QVNRange<float> from, QVNRange<float> to, const float* table, unsigned m,
                     float* out, unsigned n);
void vQVN_vTabiExtrp(const double* a, QVNRange<double> from, QVNRange<double> to, const double* table, unsigned m,
                     double* out, unsigned n);
// Inclusive running sum in place.
void vQVN_vrsumMod(float* a, unsigned n);
void vQVN_vrsumMod(double* a, unsigned n);
