// Element-wise arithmetic: one rounding per operation, true division. QVNAVX512F widens the
// sums, differences, products, squares, scalar gains and most quotients; the sign-bit
// operations, vDiv and the double svDiv, vRec and vsAdd run the 256-bit code in both classes.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"

// Binds the float, double and int overloads to shared kernel templates; the methods keep no state
// between calls. The first template argument is the register width in bits and the second is how
// many elements one pass takes. kWideStep<8, 16> selects 8 floats for QVNAVX2FMA and 16 for
// QVNAVX512F, one full vector in either class. Forms without an out argument pass one array as
// both input and output. Width and step have to change together, because a pass covers whole
// vectors.
void Backend::svDiv(float s, const float* a, float* out, unsigned n) const
{
    scalarOverKernel<kWideBits, kWideStep<8, 16>>(s, a, out, n);
}
// Four doubles fill one 256-bit register, so the literals 256 and 4 belong together; kWideBits
// with this step would ask for half a vector in QVNAVX512F.
void Backend::svDiv(double s, const double* a, double* out, unsigned n) const
{
    scalarOverKernel<256, 4>(s, a, out, n);
}

void Backend::vAbs(const float* a, float* out, unsigned n) const { magnitudeKernel<256, 8>(a, out, n); }
void Backend::vAbs(const double* a, double* out, unsigned n) const { magnitudeKernel<256, 4>(a, out, n); }

// The sum replaces b, which is passed as second input and as output, so the old b is lost. With a
// = 2 and b = 3, b becomes 5.
void Backend::vAdd(const float* a, float* b, unsigned n) const { addKernel<kWideBits, kWideStep<8, 16>>(a, b, b, n); }
void Backend::vAdd(const double* a, double* b, unsigned n) const { addKernel<kWideBits, kWideStep<4, 8>>(a, b, b, n); }
void Backend::vAdd(const float* a, const float* b, float* out, unsigned n) const
{
    addKernel<kWideBits, kWideStep<8, 16>>(a, b, out, n);
}
void Backend::vAdd(const double* a, const double* b, double* out, unsigned n) const
{
    addKernel<kWideBits, kWideStep<4, 8>>(a, b, out, n);
}

// Unlike vsDiv, which follows the class width, division by an array stays at one 256-bit vector
// per pass: 8 floats or 4 doubles.
void Backend::vDiv(const float* a, const float* b, float* out, unsigned n) const { divKernel<256, 8>(a, b, out, n); }
void Backend::vDiv(const double* a, const double* b, double* out, unsigned n) const
{
    divKernel<256, 4>(a, b, out, n);
}

// As in the two-operand vAdd, b is overwritten and a is only read.
void Backend::vMul(const float* a, float* b, unsigned n) const { mulKernel<kWideBits, kWideStep<8, 16>>(a, b, b, n); }
void Backend::vMul(const double* a, double* b, unsigned n) const { mulKernel<kWideBits, kWideStep<4, 8>>(a, b, b, n); }
void Backend::vMul(const float* a, const float* b, float* out, unsigned n) const
{
    mulKernel<kWideBits, kWideStep<8, 16>>(a, b, out, n);
}
void Backend::vMul(const double* a, const double* b, double* out, unsigned n) const
{
    mulKernel<kWideBits, kWideStep<4, 8>>(a, b, out, n);
}
// The factor is floating point but the result is stored as int. Both overloads share mulIntegers,
// which takes no width or step from here.
void Backend::vMul(const int* a, const float* b, int* out, unsigned n) const
{
    mulIntegers(a, b, out, n);
}
void Backend::vMul(const int* a, const double* b, int* out, unsigned n) const
{
    mulIntegers(a, b, out, n);
}

void Backend::vNeg(const float* a, float* out, unsigned n) const { negateKernel<256, 8>(a, out, n); }
void Backend::vNeg(const double* a, double* out, unsigned n) const { negateKernel<256, 4>(a, out, n); }

// A reciprocal is svDiv with s = 1, through the same kernel instantiation, so both give the same
// bits; 4 becomes 0.25.
void Backend::vRec(const float* a, float* out, unsigned n) const
{
    scalarOverKernel<kWideBits, kWideStep<8, 16>>(1.0f, a, out, n);
}
void Backend::vRec(const double* a, double* out, unsigned n) const { scalarOverKernel<256, 4>(1.0, a, out, n); }

void Backend::vsDiv(const float* a, float s, float* out, unsigned n) const
{
    overScalarKernel<kWideBits, kWideStep<8, 16>>(a, s, out, n);
}
// Multiplying by a precomputed 1/s would be faster but rounds twice: in double, 49 · (1/49) falls
// just below 1, while 49 / 49 is exactly 1.
void Backend::vsDiv(const double* a, double s, double* out, unsigned n) const
{
    overScalarKernel<kWideBits, kWideStep<4, 8>>(a, s, out, n);
}

void Backend::vSub(const float* a, const float* b, float* out, unsigned n) const
{
    subKernel<kWideBits, kWideStep<8, 16>>(a, b, out, n);
}
void Backend::vSub(const double* a, const double* b, double* out, unsigned n) const
{
    subKernel<kWideBits, kWideStep<4, 8>>(a, b, out, n);
}

// Scalar gains and offsets run two or four independent vectors per pass.
void Backend::vsAdd(const float* a, float s, float* out, unsigned n) const
{
    scalarPlusKernel<kWideBits, kWideStep<16, 32>>(a, s, out, n);
}
// Sixteen doubles are four 256-bit vectors per pass; the float form takes two vectors in either
// class.
void Backend::vsAdd(const double* a, double s, double* out, unsigned n) const
{
    scalarPlusKernel<256, 16>(a, s, out, n);
}
void Backend::vsAdd(const int* a, int s, int* out, unsigned n) const { intPlusKernel<32>(a, s, out, n); }
// The step is 32 in both classes, so a pass is four 256-bit vectors or two 512-bit ones. The
// double form scales its step instead and keeps four vectors in each.
void Backend::vsMul(const float* a, float s, float* out, unsigned n) const
{
    scalarTimesKernel<kWideBits, 32>(a, s, out, n);
}
void Backend::vsMul(const double* a, double s, double* out, unsigned n) const
{
    scalarTimesKernel<kWideBits, kWideStep<16, 32>>(a, s, out, n);
}
void Backend::vsMul(const int* a, int s, int* out, unsigned n) const { intTimesKernel<32>(a, s, out, n); }

// The array is both input and output, so each element is replaced by its square: 3 becomes 9.
void Backend::vSq(float* a, unsigned n) const { squareKernel<kWideBits, kWideStep<8, 16>>(a, a, n); }
void Backend::vSq(double* a, unsigned n) const { squareKernel<kWideBits, kWideStep<4, 8>>(a, a, n); }
void Backend::vSq(const float* a, float* out, unsigned n) const
{
    squareKernel<kWideBits, kWideStep<8, 16>>(a, out, n);
}
void Backend::vSq(const double* a, double* out, unsigned n) const
{
    squareKernel<kWideBits, kWideStep<4, 8>>(a, out, n);
}

void Backend::vCopySign(const float* a, const float* b, float* out, unsigned n) const
{
    copySignKernel<256, 8>(a, b, out, n);
}
void Backend::vCopySign(const double* a, const double* b, double* out, unsigned n) const
{
    copySignKernel<256, 4>(a, b, out, n);
}

// Floor and fraction keep one 256-bit vector per pass in both classes, 8 floats or 4 doubles.
void Backend::vFloor(const float* a, float* out, unsigned n) const { floorKernel<256, 8>(a, out, n); }
void Backend::vFloor(const double* a, double* out, unsigned n) const { floorKernel<256, 4>(a, out, n); }
void Backend::vFrac(const float* a, float* out, unsigned n) const { fractionKernel<256, 8>(a, out, n); }
void Backend::vFrac(const double* a, double* out, unsigned n) const { fractionKernel<256, 4>(a, out, n); }
