// Indexing, window sums, running sums, convolution, table reads and ramps of the exported API.
#include "vector/QVNVector.h"

#include "vector/platform/QVNPlatformVector.h"

#include <stdexcept>

namespace
{
// Offers array indexing, sums, convolution, table reads and ramps on top of the platform routines,
// without using gQVNSIMD. Most functions forward their arguments unchanged; interpolation first
// picks a routine by type, and the linear spacing first derives a step for the ramp. Lengths and
// positions are not checked here, so callers must supply arrays that fit the counts.
template <typename T>
void interp(const T* table, const T* positions, T* out, unsigned n, int type)
{
    // Type 0 interpolates linearly and type 1 quadratically. Other values throw before out is
    // touched, even when n is 0.
    if (type == 0)
        qvnplatform::vlint(table, positions, out, n);
    else if (type == 1)
        qvnplatform::vqint(table, positions, out, n);
    else
        throw std::runtime_error("vQVN_vInterp: Unsupported Type");
}

template <typename T>
void linSpace(T* out, QVNRange<T> range, unsigned n)
{
    // A single point is the start: the step (end − start) / 0 would make it a NaN.
    if (n == 1)
    {
        out[0] = range.start;
        return;
    }
    // n points span n − 1 steps: 0..1 with n = 5 gives 0.25. For n = 0 the unsigned subtraction
    // wraps to a large divisor, not zero, and the ramp receives a count of 0.
    const T step = (range.end - range.start) / static_cast<T>(n - 1);
    qvnplatform::vramp(range.start, step, out, n);
}
} // namespace

void vQVN_vIndex(const float* a, const float* positions, float* out, unsigned n)
{
    qvnplatform::vindex(a, positions, out, n);
}
void vQVN_vIndex(const double* a, const double* positions, double* out, unsigned n)
{
    qvnplatform::vindex(a, positions, out, n);
}

void vQVN_vReverse(float* a, unsigned n) { qvnplatform::vrvrs(a, n); }
void vQVN_vReverse(double* a, unsigned n) { qvnplatform::vrvrs(a, n); }

void vQVN_vSlideWinSum(const float* a, float* out, unsigned n, unsigned width) { qvnplatform::vswsum(a, out, n, width); }
void vQVN_vSlideWinSum(const double* a, double* out, unsigned n, unsigned width)
{
    qvnplatform::vswsum(a, out, n, width);
}

// Leaves a[0] out of the totals, so 1, 2, 3 with s = 1 gives 0, 2, 5; vQVN_vrsumMod gives the
// inclusive sum.
void vQVN_vRunningSum(const float* a, float s, float* out, unsigned n) { qvnplatform::vrsum(a, s, out, n); }
void vQVN_vRunningSum(const double* a, double s, double* out, unsigned n) { qvnplatform::vrsum(a, s, out, n); }

// The strides are signed and counted separately for input, filter and output.
void vQVN_vConv(const float* a, int strideA, const float* f, int strideF, float* out, int strideOut, unsigned n,
                unsigned length)
{
    qvnplatform::conv(a, strideA, f, strideF, out, strideOut, n, length);
}
void vQVN_vConv(const double* a, int strideA, const double* f, int strideF, double* out, int strideOut, unsigned n,
                unsigned length)
{
    qvnplatform::conv(a, strideA, f, strideF, out, strideOut, n, length);
}

// Takes the scale and offset ready-made, where the range overload derives them with TableMapping;
// a value v reads the table at v · scale + offset.
void vQVN_vTabi(const float* a, float scale, float offset, const float* table, unsigned m, float* out, unsigned n)
{
    qvnplatform::vtabi(a, scale, offset, table, m, out, n);
}

void vQVN_vInterp(const float* table, const float* positions, float* out, unsigned n, int type)
{
    interp(table, positions, out, n, type);
}
void vQVN_vInterp(const double* table, const double* positions, double* out, unsigned n, int type)
{
    interp(table, positions, out, n, type);
}

void vQVN_vRamp(float start, float step, float* out, unsigned n) { qvnplatform::vramp(start, step, out, n); }
void vQVN_vRamp(double start, double step, double* out, unsigned n) { qvnplatform::vramp(start, step, out, n); }

// Takes both end points and a count, whereas vQVN_vRamp takes the step itself.
void vQVN_vLinSpace(float* out, QVNRange<float> range, unsigned n) { linSpace(out, range, n); }
void vQVN_vLinSpace(double* out, QVNRange<double> range, unsigned n) { linSpace(out, range, n); }
