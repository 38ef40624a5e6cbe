// Multiply-add compounds, the crossfade and mid/side. A sum or difference is rounded before
// a following product; where two products meet, the second is rounded and the first fused.
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/AVX2Lanes.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"

void QVNAVX2FMA::vAddMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    addMulKernel<256, 8>(a, b, c, out, n);
}
void QVNAVX2FMA::vAddMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    addMulKernel<256, 4>(a, b, c, out, n);
}

void QVNAVX2FMA::vCrossfade(const float* a, const float* b, const float* fade, float* out, unsigned n) const
{
    crossfadeKernel<256, 16>(a, b, fade, out, n);
}
void QVNAVX2FMA::vCrossfade(const double* a, const double* b, const double* fade, double* out, unsigned n) const
{
    crossfadeKernel<256, 8>(a, b, fade, out, n);
}

void QVNAVX2FMA::vMulAdd(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    mulAddKernel<256, 8>(a, b, c, out, n);
}
void QVNAVX2FMA::vMulAdd(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    mulAddKernel<256, 4>(a, b, c, out, n);
}

void QVNAVX2FMA::vMulMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    mulMulKernel<256, 16>(a, b, c, out, n);
}
void QVNAVX2FMA::vMulMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    mulMulKernel<256, 8>(a, b, c, out, n);
}

void QVNAVX2FMA::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out,
                            unsigned n) const
{
    mulMulAddKernel<256, 8>(a, b, c, d, out, n);
}
void QVNAVX2FMA::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out,
                            unsigned n) const
{
    mulMulAddKernel<256, 4>(a, b, c, d, out, n);
}

void QVNAVX2FMA::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out,
                            unsigned n) const
{
    mulMulSubKernel(a, b, c, d, out, n);
}
void QVNAVX2FMA::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out,
                            unsigned n) const
{
    mulMulSubKernel(a, b, c, d, out, n);
}

void QVNAVX2FMA::vMulSub(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    mulSubKernel(a, b, c, out, n);
}
void QVNAVX2FMA::vMulSub(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    mulSubKernel(a, b, c, out, n);
}

void QVNAVX2FMA::vsMulAdd(const float* a, float s, const float* b, float* out, unsigned n) const
{
    scalarMulAddKernel<256, 16>(a, s, b, out, n);
}
void QVNAVX2FMA::vsMulAdd(const double* a, double s, const double* b, double* out, unsigned n) const
{
    scalarMulAddKernel<256, 4>(a, s, b, out, n);
}

void QVNAVX2FMA::vsMulsAdd(const float* a, float s1, float s2, float* out, unsigned n) const
{
    scalarMulScalarAddKernel<256, 8>(a, s1, s2, out, n);
}
void QVNAVX2FMA::vsMulsAdd(const double* a, double s1, double s2, double* out, unsigned n) const
{
    scalarMulScalarAddKernel<256, 4>(a, s1, s2, out, n);
}

void QVNAVX2FMA::vsMulsMulAdd(const float* a, float sa, const float* b, float sb, float* out, unsigned n) const
{
    weightedSumKernel<256, 8>(a, sa, b, sb, out, n);
}
void QVNAVX2FMA::vsMulsMulAdd(const double* a, double sa, const double* b, double sb, double* out, unsigned n) const
{
    weightedSumKernel<256, 4>(a, sa, b, sb, out, n);
}

void QVNAVX2FMA::vSubMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    subMulKernel<256, 16>(a, b, c, out, n);
}
void QVNAVX2FMA::vSubMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    subMulKernel<256, 8>(a, b, c, out, n);
}

void QVNAVX2FMA::vSubsMul(const float* a, const float* b, float s, float* out, unsigned n) const
{
    subScalarMulKernel<256, 8>(a, b, s, out, n);
}
void QVNAVX2FMA::vSubsMul(const double* a, const double* b, double s, double* out, unsigned n) const
{
    subScalarMulKernel<256, 4>(a, b, s, out, n);
}

void QVNAVX2FMA::vMidSide(const float* a, const float* b, float* out1, float* out2, unsigned n, bool half) const
{
    midSideKernel<256, 16>(a, b, out1, out2, n, half);
}
void QVNAVX2FMA::vMidSide(const double* a, const double* b, double* out1, double* out2, unsigned n, bool half) const
{
    midSideKernel<256, 8>(a, b, out1, out2, n, half);
}
