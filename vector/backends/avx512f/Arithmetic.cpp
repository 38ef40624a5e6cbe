// Element-wise arithmetic: one rounding per operation, true division. Sums, differences,
// products, squares, scalar gains and most quotients step 512 bits; the sign-bit operations,
// vDiv and the double svDiv, vRec and vsAdd keep the 256-bit code and steps of QVNAVX2FMA.
#include "vector/backends/avx512f/QVNAVX512F.h"
#include "vector/backends/avx512f/AVX512Lanes.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"

// The scalar is the numerator and each element a divisor: s = 1 over 4 gives 0.25. The second
// template argument is the number of elements per pass, here one full 512-bit vector of floats.
void QVNAVX512F::svDiv(float s, const float* a, float* out, unsigned n) const
{
    scalarOverKernel<512, 16>(s, a, out, n);
}
// The double form takes one 256-bit vector of four per pass. The double vRec calls the same kernel
// with the same width and step, so a change to one alone makes the two differ.
void QVNAVX512F::svDiv(double s, const double* a, double* out, unsigned n) const
{
    scalarOverKernel<256, 4>(s, a, out, n);
}

// Only the sign bit is touched, so nothing rounds: −0 becomes +0 and a NaN stays a NaN.
void QVNAVX512F::vAbs(const float* a, float* out, unsigned n) const { magnitudeKernel<256, 8>(a, out, n); }
void QVNAVX512F::vAbs(const double* a, double* out, unsigned n) const { magnitudeKernel<256, 4>(a, out, n); }

// In the three-argument forms b is both the second input and the output, so the sums replace b and
// a is left as it was. The kernel therefore has to accept an output that is exactly one of its
// inputs.
void QVNAVX512F::vAdd(const float* a, float* b, unsigned n) const { addKernel<512, 16>(a, b, b, n); }
void QVNAVX512F::vAdd(const double* a, double* b, unsigned n) const { addKernel<512, 8>(a, b, b, n); }
void QVNAVX512F::vAdd(const float* a, const float* b, float* out, unsigned n) const
{
    addKernel<512, 16>(a, b, out, n);
}
void QVNAVX512F::vAdd(const double* a, const double* b, double* out, unsigned n) const
{
    addKernel<512, 8>(a, b, out, n);
}

// A correctly rounded quotient does not depend on the register width, so the 256-bit steps here
// and the 512-bit steps of vsDiv follow the same rounding rule.
void QVNAVX512F::vDiv(const float* a, const float* b, float* out, unsigned n) const { divKernel<256, 8>(a, b, out, n); }
void QVNAVX512F::vDiv(const double* a, const double* b, double* out, unsigned n) const
{
    divKernel<256, 4>(a, b, out, n);
}

// As with the short vAdd forms, the products overwrite b.
void QVNAVX512F::vMul(const float* a, float* b, unsigned n) const { mulKernel<512, 16>(a, b, b, n); }
void QVNAVX512F::vMul(const double* a, double* b, unsigned n) const { mulKernel<512, 8>(a, b, b, n); }
void QVNAVX512F::vMul(const float* a, const float* b, float* out, unsigned n) const
{
    mulKernel<512, 16>(a, b, out, n);
}
void QVNAVX512F::vMul(const double* a, const double* b, double* out, unsigned n) const
{
    mulKernel<512, 8>(a, b, out, n);
}
// No width or step is chosen here; the kernel takes its floating type from b. The output is int,
// so each product is converted back to an integer and its fraction cannot survive.
void QVNAVX512F::vMul(const int* a, const float* b, int* out, unsigned n) const
{
    intTimesFloatingKernel(a, b, out, n);
}
void QVNAVX512F::vMul(const int* a, const double* b, int* out, unsigned n) const
{
    intTimesFloatingKernel(a, b, out, n);
}

void QVNAVX512F::vNeg(const float* a, float* out, unsigned n) const { negateKernel<256, 8>(a, out, n); }
void QVNAVX512F::vNeg(const double* a, double* out, unsigned n) const { negateKernel<256, 4>(a, out, n); }

// A reciprocal is a full division with numerator 1, not a hardware estimate, so it carries a
// single rounding. A zero element gives an infinity with the sign of that zero.
void QVNAVX512F::vRec(const float* a, float* out, unsigned n) const { scalarOverKernel<512, 16>(1.0f, a, out, n); }
void QVNAVX512F::vRec(const double* a, double* out, unsigned n) const { scalarOverKernel<256, 4>(1.0, a, out, n); }

// Here the scalar is the divisor, the reverse of svDiv. Multiplying by 1/s instead would round
// twice and could change the last bit: in double, 49 · (1/49) falls just below 1.
void QVNAVX512F::vsDiv(const float* a, float s, float* out, unsigned n) const
{
    overScalarKernel<512, 16>(a, s, out, n);
}
void QVNAVX512F::vsDiv(const double* a, double s, double* out, unsigned n) const
{
    overScalarKernel<512, 8>(a, s, out, n);
}

void QVNAVX512F::vSub(const float* a, const float* b, float* out, unsigned n) const
{
    subKernel<512, 16>(a, b, out, n);
}
void QVNAVX512F::vSub(const double* a, const double* b, double* out, unsigned n) const
{
    subKernel<512, 8>(a, b, out, n);
}

// Scalar gains and offsets run two or four independent vectors per pass.
void QVNAVX512F::vsAdd(const float* a, float s, float* out, unsigned n) const
{
    // 32 floats make two 512-bit vectors per pass.
    scalarPlusKernel<512, 32>(a, s, out, n);
}
void QVNAVX512F::vsAdd(const double* a, double s, double* out, unsigned n) const
{
    // 16 doubles make four 256-bit vectors per pass; the double vsMul also runs four vectors, but
    // 512-bit ones, hence its step of 32.
    scalarPlusKernel<256, 16>(a, s, out, n);
}
// The integer kernels take only a step, 32 elements per pass; their register width is not set at
// this call.
void QVNAVX512F::vsAdd(const int* a, int s, int* out, unsigned n) const { intPlusKernel<32>(a, s, out, n); }
void QVNAVX512F::vsMul(const float* a, float s, float* out, unsigned n) const
{
    scalarTimesKernel<512, 32>(a, s, out, n);
}
void QVNAVX512F::vsMul(const double* a, double s, double* out, unsigned n) const
{
    scalarTimesKernel<512, 32>(a, s, out, n);
}
void QVNAVX512F::vsMul(const int* a, int s, int* out, unsigned n) const { intTimesKernel<32>(a, s, out, n); }

// The two-argument forms square in place, passing a as input and output.
void QVNAVX512F::vSq(float* a, unsigned n) const { squareKernel<512, 16>(a, a, n); }
void QVNAVX512F::vSq(double* a, unsigned n) const { squareKernel<512, 8>(a, a, n); }
void QVNAVX512F::vSq(const float* a, float* out, unsigned n) const { squareKernel<512, 16>(a, out, n); }
void QVNAVX512F::vSq(const double* a, double* out, unsigned n) const { squareKernel<512, 8>(a, out, n); }

void QVNAVX512F::vCopySign(const float* a, const float* b, float* out, unsigned n) const
{
    copySignKernel<256, 8>(a, b, out, n);
}
void QVNAVX512F::vCopySign(const double* a, const double* b, double* out, unsigned n) const
{
    copySignKernel<256, 4>(a, b, out, n);
}

// Floor and fraction also stay at 256 bits, one vector per pass: 8 floats or 4 doubles.
void QVNAVX512F::vFloor(const float* a, float* out, unsigned n) const { floorKernel<256, 8>(a, out, n); }
void QVNAVX512F::vFloor(const double* a, double* out, unsigned n) const { floorKernel<256, 4>(a, out, n); }
void QVNAVX512F::vFrac(const float* a, float* out, unsigned n) const { fractionKernel<256, 8>(a, out, n); }
void QVNAVX512F::vFrac(const double* a, double* out, unsigned n) const { fractionKernel<256, 4>(a, out, n); }
