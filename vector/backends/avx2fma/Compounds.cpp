// Multiply-add compounds, the crossfade and mid/side. A sum or difference is rounded before
// a following product; where two products meet, the second is rounded and the first fused.
// QVNAVX512F widens only vAddMul and vMidSide; the rest run the 256-bit code.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"

// Maps each compound operation to one kernel call, so that its rounding order is set in a single
// place for float and double. The methods differ mainly in which operands are arrays and which are
// scalars, and in how many vectors a pass takes. Operand order matters beyond the mathematical
// result, since swapping two products changes which one is rounded on its own. Nothing is kept
// between calls.
void Backend::vAddMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    addMulKernel<kWideBits, kWideStep<8, 16>>(a, b, c, out, n);
}
void Backend::vAddMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    addMulKernel<kWideBits, kWideStep<4, 8>>(a, b, c, out, n);
}

// The fade is an array with its own value for each element, not one gain for the block. A pass
// covers two 256-bit vectors, 16 floats or 8 doubles.
void Backend::vCrossfade(const float* a, const float* b, const float* fade, float* out, unsigned n) const
{
    crossfadeKernel<256, 16>(a, b, fade, out, n);
}
void Backend::vCrossfade(const double* a, const double* b, const double* fade, double* out, unsigned n) const
{
    crossfadeKernel<256, 8>(a, b, fade, out, n);
}

void Backend::vMulAdd(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    mulAddKernel<256, 8>(a, b, c, out, n);
}
void Backend::vMulAdd(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    mulAddKernel<256, 4>(a, b, c, out, n);
}

// Three factors mean two roundings, so regrouping them can change the last bit. The step again
// covers two vectors.
void Backend::vMulMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    mulMulKernel<256, 16>(a, b, c, out, n);
}
void Backend::vMulMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    mulMulKernel<256, 8>(a, b, c, out, n);
}

// The product c · d is rounded first and a · b is fused onto it: for 2, 3, 4, 5 that is 20, then
// 2·3 + 20 = 26 with one final rounding. Exchanging the pairs keeps the sum but may alter its last
// bit.
void Backend::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out,
                         unsigned n) const
{
    mulMulAddKernel<256, 8>(a, b, c, d, out, n);
}
void Backend::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out,
                         unsigned n) const
{
    mulMulAddKernel<256, 4>(a, b, c, d, out, n);
}

// No width or step is given here; the kernel sets its own, so this method does not follow the
// class width.
void Backend::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out,
                         unsigned n) const
{
    mulMulSubKernel(a, b, c, d, out, n);
}
void Backend::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out,
                         unsigned n) const
{
    mulMulSubKernel(a, b, c, d, out, n);
}

void Backend::vMulSub(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    mulSubKernel(a, b, c, out, n);
}
void Backend::vMulSub(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    mulSubKernel(a, b, c, out, n);
}

// The float form takes two vectors per pass, the double form one, so the steps are 16 and 4 rather
// than 16 and 8.
void Backend::vsMulAdd(const float* a, float s, const float* b, float* out, unsigned n) const
{
    scalarMulAddKernel<256, 16>(a, s, b, out, n);
}
void Backend::vsMulAdd(const double* a, double s, const double* b, double* out, unsigned n) const
{
    scalarMulAddKernel<256, 4>(a, s, b, out, n);
}

void Backend::vsMulsAdd(const float* a, float s1, float s2, float* out, unsigned n) const
{
    scalarMulScalarAddKernel<256, 8>(a, s1, s2, out, n);
}
void Backend::vsMulsAdd(const double* a, double s1, double s2, double* out, unsigned n) const
{
    scalarMulScalarAddKernel<256, 4>(a, s1, s2, out, n);
}

// Each scalar weights the array before it. With a = 2, sa = 0.5, b = 4, sb = 0.25, b · sb = 1 is
// rounded first, then 2·0.5 + 1 = 2 is fused.
void Backend::vsMulsMulAdd(const float* a, float sa, const float* b, float sb, float* out, unsigned n) const
{
    weightedSumKernel<256, 8>(a, sa, b, sb, out, n);
}
void Backend::vsMulsMulAdd(const double* a, double sa, const double* b, double sb, double* out, unsigned n) const
{
    weightedSumKernel<256, 4>(a, sa, b, sb, out, n);
}

// The difference is rounded before c multiplies it. Distributing c over a and b would replace that
// rounding with others and change the bits.
void Backend::vSubMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    subMulKernel<256, 16>(a, b, c, out, n);
}
void Backend::vSubMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    subMulKernel<256, 8>(a, b, c, out, n);
}

// One scalar s multiplies every difference, where vSubMul reads a factor per element.
void Backend::vSubsMul(const float* a, const float* b, float s, float* out, unsigned n) const
{
    subScalarMulKernel<256, 8>(a, b, s, out, n);
}
void Backend::vSubsMul(const double* a, const double* b, double s, double* out, unsigned n) const
{
    subScalarMulKernel<256, 4>(a, b, s, out, n);
}

// Both outputs come from one kernel call, and half is a run-time argument, not a template choice.
// A pass is two vectors in either class: 16 or 32 floats, 8 or 16 doubles.
void Backend::vMidSide(const float* a, const float* b, float* out1, float* out2, unsigned n, bool half) const
{
    midSideKernel<kWideBits, kWideStep<16, 32>>(a, b, out1, out2, n, half);
}
void Backend::vMidSide(const double* a, const double* b, double* out1, double* out2, unsigned n, bool half) const
{
    midSideKernel<kWideBits, kWideStep<8, 16>>(a, b, out1, out2, n, half);
}
