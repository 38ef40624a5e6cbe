// Element-wise arithmetic: one rounding per operation, true division. Steps (elements per
// pass of the block loop) are 8 float or 4 double unless noted.
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/AVX2Lanes.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"

void QVNAVX2FMA::svDiv(float s, const float* a, float* out, unsigned n) const
{
    scalarOverKernel<256, 8>(s, a, out, n);
}
void QVNAVX2FMA::svDiv(double s, const double* a, double* out, unsigned n) const
{
    scalarOverKernel<256, 4>(s, a, out, n);
}

void QVNAVX2FMA::vAbs(const float* a, float* out, unsigned n) const { magnitudeKernel<256, 8>(a, out, n); }
void QVNAVX2FMA::vAbs(const double* a, double* out, unsigned n) const { magnitudeKernel<256, 4>(a, out, n); }

void QVNAVX2FMA::vAdd(const float* a, float* b, unsigned n) const { addKernel<256, 8>(a, b, b, n); }
void QVNAVX2FMA::vAdd(const double* a, double* b, unsigned n) const { addKernel<256, 4>(a, b, b, n); }
void QVNAVX2FMA::vAdd(const float* a, const float* b, float* out, unsigned n) const { addKernel<256, 8>(a, b, out, n); }
void QVNAVX2FMA::vAdd(const double* a, const double* b, double* out, unsigned n) const
{
    addKernel<256, 4>(a, b, out, n);
}

void QVNAVX2FMA::vDiv(const float* a, const float* b, float* out, unsigned n) const { divKernel<256, 8>(a, b, out, n); }
void QVNAVX2FMA::vDiv(const double* a, const double* b, double* out, unsigned n) const
{
    divKernel<256, 4>(a, b, out, n);
}

void QVNAVX2FMA::vMul(const float* a, float* b, unsigned n) const { mulKernel<256, 8>(a, b, b, n); }
void QVNAVX2FMA::vMul(const double* a, double* b, unsigned n) const { mulKernel<256, 4>(a, b, b, n); }
void QVNAVX2FMA::vMul(const float* a, const float* b, float* out, unsigned n) const { mulKernel<256, 8>(a, b, out, n); }
void QVNAVX2FMA::vMul(const double* a, const double* b, double* out, unsigned n) const
{
    mulKernel<256, 4>(a, b, out, n);
}
void QVNAVX2FMA::vMul(const int* a, const float* b, int* out, unsigned n) const
{
    intTimesFloatingKernel(a, b, out, n);
}
void QVNAVX2FMA::vMul(const int* a, const double* b, int* out, unsigned n) const
{
    intTimesFloatingKernel(a, b, out, n);
}

void QVNAVX2FMA::vNeg(const float* a, float* out, unsigned n) const { negateKernel<256, 8>(a, out, n); }
void QVNAVX2FMA::vNeg(const double* a, double* out, unsigned n) const { negateKernel<256, 4>(a, out, n); }

void QVNAVX2FMA::vRec(const float* a, float* out, unsigned n) const { scalarOverKernel<256, 8>(1.0f, a, out, n); }
void QVNAVX2FMA::vRec(const double* a, double* out, unsigned n) const { scalarOverKernel<256, 4>(1.0, a, out, n); }

void QVNAVX2FMA::vsDiv(const float* a, float s, float* out, unsigned n) const
{
    overScalarKernel<256, 8>(a, s, out, n);
}
void QVNAVX2FMA::vsDiv(const double* a, double s, double* out, unsigned n) const
{
    overScalarKernel<256, 4>(a, s, out, n);
}

void QVNAVX2FMA::vSub(const float* a, const float* b, float* out, unsigned n) const { subKernel<256, 8>(a, b, out, n); }
void QVNAVX2FMA::vSub(const double* a, const double* b, double* out, unsigned n) const
{
    subKernel<256, 4>(a, b, out, n);
}

// Scalar gains and offsets run two or four independent vectors per pass.
void QVNAVX2FMA::vsAdd(const float* a, float s, float* out, unsigned n) const
{
    scalarPlusKernel<256, 16>(a, s, out, n);
}
void QVNAVX2FMA::vsAdd(const double* a, double s, double* out, unsigned n) const
{
    scalarPlusKernel<256, 16>(a, s, out, n);
}
void QVNAVX2FMA::vsAdd(const int* a, int s, int* out, unsigned n) const { intPlusKernel<32>(a, s, out, n); }
void QVNAVX2FMA::vsMul(const float* a, float s, float* out, unsigned n) const
{
    scalarTimesKernel<256, 32>(a, s, out, n);
}
void QVNAVX2FMA::vsMul(const double* a, double s, double* out, unsigned n) const
{
    scalarTimesKernel<256, 16>(a, s, out, n);
}
void QVNAVX2FMA::vsMul(const int* a, int s, int* out, unsigned n) const { intTimesKernel<32>(a, s, out, n); }

void QVNAVX2FMA::vSq(float* a, unsigned n) const { squareKernel<256, 8>(a, a, n); }
void QVNAVX2FMA::vSq(double* a, unsigned n) const { squareKernel<256, 4>(a, a, n); }
void QVNAVX2FMA::vSq(const float* a, float* out, unsigned n) const { squareKernel<256, 8>(a, out, n); }
void QVNAVX2FMA::vSq(const double* a, double* out, unsigned n) const { squareKernel<256, 4>(a, out, n); }

void QVNAVX2FMA::vCopySign(const float* a, const float* b, float* out, unsigned n) const
{
    copySignKernel<256, 8>(a, b, out, n);
}
void QVNAVX2FMA::vCopySign(const double* a, const double* b, double* out, unsigned n) const
{
    copySignKernel<256, 4>(a, b, out, n);
}

void QVNAVX2FMA::vFloor(const float* a, float* out, unsigned n) const { floorKernel<256, 8>(a, out, n); }
void QVNAVX2FMA::vFloor(const double* a, double* out, unsigned n) const { floorKernel<256, 4>(a, out, n); }
void QVNAVX2FMA::vFrac(const float* a, float* out, unsigned n) const { fractionKernel<256, 8>(a, out, n); }
void QVNAVX2FMA::vFrac(const double* a, double* out, unsigned n) const { fractionKernel<256, 4>(a, out, n); }
