// Copies, conversions, clears and fills of the exported API.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

#include "vector/platform/QVNPlatformConvert.h"
#include "vector/platform/QVNPlatformVector.h"

#include <cstring>

namespace
{
// Source and destination must not overlap, as memcpy requires; vQVN_vMove is the variant for
// overlapping ranges. The zero test keeps memcpy from being called with pointers that may be
// invalid when there is nothing to copy.
template <typename X>
void copyBlock(const X* src, X* dst, unsigned n)
{
    if (n != 0)
        std::memcpy(dst, src, sizeof(X) * n);
}

// Zero bytes mean 0 for the integer types and +0.0 for IEEE floating point, so one byte fill
// serves all the element types used here.
template <typename X>
void clearBlock(X* a, unsigned n)
{
    if (n != 0)
        std::memset(a, 0, sizeof(X) * n);
}

template <typename T>
void toInt(const T* src, int* dst, unsigned n, vQVN_RoundingMode mode)
{
    if (mode == vQVN_Truncate)
        qvnplatform::vfix32(src, 1, dst, 1, n);
    else
        qvnplatform::vfixr32(src, dst, n);
}

// Makes the same choice as toInt, with 16-bit results, so the caller has to keep the values within
// the range of short.
template <typename T>
void toShort(const T* src, short* dst, unsigned n, vQVN_RoundingMode mode)
{
    if (mode == vQVN_Truncate)
        qvnplatform::vfix16(src, dst, n);
    else
        qvnplatform::vfixr16(src, dst, n);
}

// The conversion is exact, since a 16-bit integer fits into the significand of a float as well as
// a double.
template <typename T>
void fromShort(const short* src, T* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = static_cast<T>(src[i]);
}

// Stores whole elements because memset could only repeat one byte: a short filled with byte 1
// would hold 257, not 1.
template <typename X>
void fillLoop(X* a, X value, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        a[i] = value;
}
} // namespace

void vQVN_vCopy(const float* src, float* dst, unsigned n) { copyBlock(src, dst, n); }
void vQVN_vCopy(const double* src, double* dst, unsigned n) { copyBlock(src, dst, n); }
void vQVN_vCopy(const int* src, int* dst, unsigned n) { copyBlock(src, dst, n); }
void vQVN_vCopy(const unsigned* src, unsigned* dst, unsigned n) { copyBlock(src, dst, n); }
void vQVN_vCopy(const unsigned long* src, unsigned long* dst, unsigned n) { copyBlock(src, dst, n); }
void vQVN_vCopy(const short* src, short* dst, unsigned n) { copyBlock(src, dst, n); }
void vQVN_vCopy(const char* src, char* dst, unsigned n) { copyBlock(src, dst, n); }
void vQVN_vCopy(const bool* src, bool* dst, unsigned n) { copyBlock(src, dst, n); }

// memmove allows the ranges to overlap, for example when data shifts by one element inside its own
// buffer.
void vQVN_vMove(const float* src, float* dst, unsigned n)
{
    if (n != 0)
        std::memmove(dst, src, sizeof(float) * n);
}
void vQVN_vMove(const double* src, double* dst, unsigned n)
{
    if (n != 0)
        std::memmove(dst, src, sizeof(double) * n);
}

// Strides count elements, and n counts the elements copied, not the span. With srcStride 2,
// dstStride 1 and n = 3, src[0], src[2] and src[4] go to dst[0], dst[1] and dst[2].
void vQVN_vCopy(const float* src, unsigned srcStride, float* dst, unsigned dstStride, unsigned n)
{
    qvnplatform::copy(n, src, srcStride, dst, dstStride);
}
void vQVN_vCopy(const double* src, unsigned srcStride, double* dst, unsigned dstStride, unsigned n)
{
    qvnplatform::copy(n, src, srcStride, dst, dstStride);
}

// A float holds integers exactly only up to 2^24 in magnitude, so 16777217 cannot survive this
// conversion; the double overload represents every 32-bit int.
void vQVN_vCopy(const int* src, float* dst, unsigned n) { qvnplatform::vflt32(src, 1, dst, 1, n); }
void vQVN_vCopy(const int* src, double* dst, unsigned n) { qvnplatform::vflt32(src, 1, dst, 1, n); }
void vQVN_vCopy(const int* src, int srcStride, float* dst, int dstStride, unsigned n)
{
    qvnplatform::vflt32(src, srcStride, dst, dstStride, n);
}
void vQVN_vCopy(const int* src, int srcStride, double* dst, int dstStride, unsigned n)
{
    qvnplatform::vflt32(src, srcStride, dst, dstStride, n);
}

void vQVN_vCopy(const float* src, int* dst, unsigned n, vQVN_RoundingMode mode) { toInt(src, dst, n, mode); }
void vQVN_vCopy(const double* src, int* dst, unsigned n, vQVN_RoundingMode mode) { toInt(src, dst, n, mode); }
void vQVN_vCopy(const float* src, short* dst, unsigned n, vQVN_RoundingMode mode) { toShort(src, dst, n, mode); }
void vQVN_vCopy(const double* src, short* dst, unsigned n, vQVN_RoundingMode mode) { toShort(src, dst, n, mode); }

// The strided forms take no rounding mode and use the routine that toInt picks for truncation, so
// they truncate.
void vQVN_vCopy(const float* src, int srcStride, int* dst, int dstStride, unsigned n)
{
    qvnplatform::vfix32(src, srcStride, dst, dstStride, n);
}
void vQVN_vCopy(const double* src, int srcStride, int* dst, int dstStride, unsigned n)
{
    qvnplatform::vfix32(src, srcStride, dst, dstStride, n);
}

// Narrowing to float can lose precision and range, whereas the widening overload below is exact.
void vQVN_vCopy(const double* src, float* dst, unsigned n) { qvnplatform::vdpsp(src, dst, n); }
void vQVN_vCopy(const float* src, double* dst, unsigned n) { qvnplatform::vspdp(src, dst, n); }
void vQVN_vCopy(const short* src, float* dst, unsigned n) { fromShort(src, dst, n); }
void vQVN_vCopy(const short* src, double* dst, unsigned n) { fromShort(src, dst, n); }

void vQVN_vClr(float* a, unsigned n) { clearBlock(a, n); }
void vQVN_vClr(double* a, unsigned n) { clearBlock(a, n); }
void vQVN_vClr(int* a, unsigned n) { clearBlock(a, n); }
void vQVN_vClr(unsigned* a, unsigned n) { clearBlock(a, n); }
void vQVN_vClr(short* a, unsigned n) { clearBlock(a, n); }
void vQVN_vClr(char* a, unsigned n) { clearBlock(a, n); }
// Only the n elements spaced by stride are cleared; those in between keep their values.
void vQVN_vClr(float* a, int stride, unsigned n) { qvnplatform::vclr(a, stride, n); }
void vQVN_vClr(double* a, int stride, unsigned n) { qvnplatform::vclr(a, stride, n); }

void vQVN_vFill(float* a, float value, unsigned n) { gQVNSIMD->vFill(a, value, n); }
void vQVN_vFill(double* a, double value, unsigned n) { gQVNSIMD->vFill(a, value, n); }
// The value comes first in the platform call, and the 1 is the stride.
void vQVN_vFill(int* a, int value, unsigned n) { qvnplatform::vfilli(value, a, 1, n); }
void vQVN_vFill(unsigned* a, unsigned value, unsigned n) { fillLoop(a, value, n); }
void vQVN_vFill(short* a, short value, unsigned n) { fillLoop(a, value, n); }
void vQVN_vFill(char* a, char value, unsigned n)
{
    // One char is one byte, so n is also the byte count. The cast preserves the bit pattern: -1 is
    // passed as 255 and stored as 0xFF.
    if (n != 0)
        std::memset(a, static_cast<unsigned char>(value), n);
}
