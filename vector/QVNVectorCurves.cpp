// Composite functions of the exported API: levels, filter responses, windows, oscillator
// shapes and exponentials. Each step runs over the whole array before the next, through
// the current implementation or the platform layer, so the result is exactly that chain.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

#include "vector/platform/QVNPlatformMath.h"
#include "vector/platform/QVNPlatformVector.h"
#include "vector/platform/QVNPlatformWindow.h"

#include <cmath>
#include <cstring>

namespace
{
// The constants of each chain, stored per element type.
template <typename T>
struct Constants;
// The conversion factors come in inverse pairs: nepersPerDecibel is ln 10 / 20. Changing one of
// the two alone would break the round trip between decibels and amplitude.
template <>
struct Constants<float>
{
    static constexpr float decibelsPerNeper = 8.685889f; // 20 / ln 10
    static constexpr float nepersPerDecibel = 0.115129255f;
    static constexpr float twoPi = 6.2831855f;
    static constexpr float pi = 3.1415927f;
    static constexpr float ln2 = 0.6931472f;
    static constexpr float degreesPerRadian = 57.29578f;
};
template <>
struct Constants<double>
{
    static constexpr double decibelsPerNeper = 8.685889638065037;
    static constexpr double nepersPerDecibel = 0.11512925464970228;
    static constexpr double twoPi = 6.283185307179586;
    static constexpr double pi = 3.141592653589793;
    static constexpr double ln2 = 0.6931471805599453;
    static constexpr double degreesPerRadian = 57.29577951308232;
};

// 20·log10(a) computed as ln a times 20 / ln 10: for a = 10, 2.302585 · 8.685889 gives 20. Zero
// yields minus infinity and a negative amplitude yields NaN.
template <typename T>
void ampToDecibels(const T* a, T* out, unsigned n)
{
    qvnplatform::vvlog(a, out, n);
    gQVNSIMD->vsMul(out, Constants<T>::decibelsPerNeper, out, n);
}

// Inverse of ampToDecibels: 20 dB is scaled to 2.302585, whose exponential is 10.
template <typename T>
void decibelsToAmp(const T* a, T* out, unsigned n)
{
    gQVNSIMD->vsMul(a, Constants<T>::nepersPerDecibel, out, n);
    qvnplatform::vvexp(out, out, n);
}

// out = e^(x · ln out), element by element.
template <typename T>
void powerInPlace(T* out, T x, unsigned n)
{
    // The logarithm limits this to non-negative bases. Zero still works for a positive x, as it
    // passes through minus infinity back to 0.
    qvnplatform::vvlog(out, out, n);
    gQVNSIMD->vsMul(out, x, out, n);
    qvnplatform::vvexp(out, out, n);
}

template <typename T>
void butterworth(T fc, T order, bool highPass, const T* freq, T* out, unsigned n)
{
    // The ratio is inverted for a high pass, so the rest of the chain is shared: it is fc / freq
    // there and freq / fc for a low pass. fc must not be zero for the low pass, which multiplies
    // by its reciprocal.
    if (highPass)
        gQVNSIMD->svDiv(fc, freq, out, n);
    else
        gQVNSIMD->vsMul(freq, T(1) / fc, out, n);
    // The magnitude is 1 / sqrt(1 + ratio^(2·order)). With order 2 at twice the cutoff of a low
    // pass, p is 4, the power is 16 and the result 1 / sqrt(17), about 0.243.
    const T p = T(2) * order;
    // Exponent 0 is filled in directly, because 0 times an infinite logarithm would give NaN.
    // Exponent 1 leaves the ratio as it is and skips the logarithm and exponential.
    if (p == T(0))
        gQVNSIMD->vFill(out, T(1), n);
    else if (p != T(1))
        powerInPlace(out, p, n);
    gQVNSIMD->vsAdd(out, T(1), out, n);
    qvnplatform::vvrsqrt(out, out, n);
}

template <typename T>
void linkwitzRiley(T fc, T order, bool highPass, const T* freq, T* out, unsigned n)
{
    butterworth(fc, order * T(0.5), highPass, freq, out, n);
    gQVNSIMD->vSq(out, n);
}

template <typename T>
void hann(T* w, unsigned n, vQVN_vHann_Type type)
{
    qvnplatform::hann_window(w, n);
    // A Hann window averages about one half, so doubling it brings the mean to about one; its peak
    // then lies near 2.
    if (type == vQVN_vHann_UnitMean)
        gQVNSIMD->vsMul(w, T(2), w, n);
}

// Evaluates 0.5 - 0.5·cos(2πa), so one period spans a = 0 to 1 and the output stays between 0 and
// 1: a = 0 gives 0 and a = 0.5 gives 1.
template <typename T>
void sineNorm(const T* a, T* out, unsigned n)
{
    gQVNSIMD->vsMul(a, Constants<T>::twoPi, out, n);
    qvnplatform::vvcos(out, out, n);
    qvnplatform::vsmsa(out, T(-0.5), T(0.5), out, n);
}

template <typename T>
void squareNorm(const T* a, T* out, unsigned n)
{
    gQVNSIMD->vsAdd(a, T(0.25), out, n);
    qvnplatform::vfrac(out, out, n);
    qvnplatform::vvnint(out, out, n);
}

// The exponent, one per element, bends the triangle before rounding and so moves the switching
// point: a value of 0.7 rounds to 1 with exponent 1, but becomes 0.49 and rounds to 0 with
// exponent 2. exponent must not share memory with out, which is written before the exponents are
// read.
template <typename T>
void squareNormBiased(const T* a, T* out, const T* exponent, unsigned n)
{
    gQVNSIMD->vTriNorm(a, out, n);
    qvnplatform::vvpow(out, exponent, out, n);
    qvnplatform::vvnint(out, out, n);
}

// Computes sin(πx) / (πx) and destroys its input: x is left holding the scaled argument, or 1
// where it was zero. x and out must be separate arrays, because x is needed again after the sines
// have been written.
template <typename T>
void sincD(T* x, T* out, unsigned n)
{
    gQVNSIMD->vsMul(x, Constants<T>::pi, x, n);
    qvnplatform::vvsin(x, out, n);
    // At zero the quotient would be 0 / 0. Setting both operands to 1 makes the division yield the
    // limit value 1 without a second pass over the result.
    for (unsigned i = 0; i < n; ++i)
        if (x[i] == T(0))
        {
            out[i] = T(1);
            x[i] = T(1);
        }
    qvnplatform::vdiv(x, out, out, n);
}

// Uses 2^a = e^(a·ln 2): a = 3 gives 2.0794, whose exponential is 8 up to rounding.
template <typename T>
void exp2(const T* a, T* out, unsigned n)
{
    gQVNSIMD->vsMul(a, Constants<T>::ln2, out, n);
    qvnplatform::vvexp(out, out, n);
}

// ln(base) is taken once for the whole array, so base must be positive. Base 10 with a = 2 gives
// e^4.60517, about 100.
template <typename T>
void expConstBase(T base, const T* a, T* out, unsigned n)
{
    gQVNSIMD->vsMul(a, std::log(base), out, n);
    qvnplatform::vvexp(out, out, n);
}

template <typename T>
void constantPow(const T* a, T x, T* out, unsigned n)
{
    // Exponents 0 and 1 avoid the logarithm, so they also accept negative bases; exponent 0 yields
    // 1 whatever the base. Other exponents need non-negative elements, even when x is a whole
    // number.
    if (x == T(0))
        gQVNSIMD->vFill(out, T(1), n);
    else if (x == T(1))
    {
        // In-place calls have nothing to copy, and memmove keeps partly overlapping arrays
        // correct.
        if (a != out && n != 0)
            std::memmove(out, a, sizeof(T) * n);
    }
    else
    {
        qvnplatform::vvlog(a, out, n);
        gQVNSIMD->vsMul(out, x, out, n);
        qvnplatform::vvexp(out, out, n);
    }
}
} // namespace

void vQVN_vAmpToDecibels(const float* a, float* out, unsigned n) { ampToDecibels(a, out, n); }
void vQVN_vAmpToDecibels(const double* a, double* out, unsigned n) { ampToDecibels(a, out, n); }
void vQVN_vDecibelsToAmp(const float* a, float* out, unsigned n) { decibelsToAmp(a, out, n); }
void vQVN_vDecibelsToAmp(const double* a, double* out, unsigned n) { decibelsToAmp(a, out, n); }

void vQVN_vButterworthResp(float fc, float order, bool highPass, const float* freq, float* out, unsigned n)
{
    butterworth(fc, order, highPass, freq, out, n);
}
void vQVN_vButterworthResp(double fc, double order, bool highPass, const double* freq, double* out, unsigned n)
{
    butterworth(fc, order, highPass, freq, out, n);
}
void vQVN_vLinkwitzRileyResp(float fc, float order, bool highPass, const float* freq, float* out, unsigned n)
{
    linkwitzRiley(fc, order, highPass, freq, out, n);
}
void vQVN_vLinkwitzRileyResp(double fc, double order, bool highPass, const double* freq, double* out, unsigned n)
{
    linkwitzRiley(fc, order, highPass, freq, out, n);
}

void vQVN_vHann(float* w, unsigned n, vQVN_vHann_Type type) { hann(w, n, type); }
void vQVN_vHann(double* w, unsigned n, vQVN_vHann_Type type) { hann(w, n, type); }

void vQVN_vSineNorm(const float* a, float* out, unsigned n) { sineNorm(a, out, n); }
void vQVN_vSineNorm(const double* a, double* out, unsigned n) { sineNorm(a, out, n); }
// Both pointers are non-const in the signature, but a is only read, as squareNorm takes it as
// const.
void vQVN_vSquareNorm(float* a, float* out, unsigned n) { squareNorm(a, out, n); }
void vQVN_vSquareNorm(double* a, double* out, unsigned n) { squareNorm(a, out, n); }
void vQVN_vSquareNormBiased(float* a, float* out, float* exponent, unsigned n)
{
    squareNormBiased(a, out, exponent, n);
}
void vQVN_vSquareNormBiased(double* a, double* out, double* exponent, unsigned n)
{
    squareNormBiased(a, out, exponent, n);
}
// x is used as working storage and does not come back unchanged; see sincD.
void vQVN_vSincD(float* x, float* out, unsigned n) { sincD(x, out, n); }
void vQVN_vSincD(double* x, double* out, unsigned n) { sincD(x, out, n); }

void vQVN_vWaveshapeAtan(const double* a, double limit, double* out, unsigned n)
{
    // The output is c·atan(a / c). Its slope at zero is 1, and since atan stays below π/2, the
    // magnitude approaches limit. With limit 1, c is 0.6366, and an input of 0.6366 gives 0.6366 ·
    // π/4 = 0.5. limit must not be zero, as c is the divisor.
    const double c = limit * 0.6366197723675814; // 2/π
    qvnplatform::vsdiv(a, c, out, n);
    qvnplatform::vvatan(out, out, n);
    gQVNSIMD->vsMul(out, c, out, n);
}

void vQVN_vExp2(const float* a, float* out, unsigned n) { exp2(a, out, n); }
void vQVN_vExp2(const double* a, double* out, unsigned n) { exp2(a, out, n); }
void vQVN_vExpConstBase(float base, const float* a, float* out, unsigned n) { expConstBase(base, a, out, n); }
void vQVN_vExpConstBase(double base, const double* a, double* out, unsigned n) { expConstBase(base, a, out, n); }
void vQVN_vConstantPow(const float* a, float x, float* out, unsigned n) { constantPow(a, x, out, n); }
void vQVN_vConstantPow(const double* a, double x, double* out, unsigned n) { constantPow(a, x, out, n); }
void vQVN_vRad2Deg(const float* a, float* out, unsigned n)
{
    gQVNSIMD->vsMul(a, Constants<float>::degreesPerRadian, out, n);
}
void vQVN_vRad2Deg(const double* a, double* out, unsigned n)
{
    gQVNSIMD->vsMul(a, Constants<double>::degreesPerRadian, out, n);
}
