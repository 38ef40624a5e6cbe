// Table look-up and interpolation. The linear look-ups step 32 elements in 512-bit vectors
// (float neighbours by gathers, double by scalar loads); the quadratic one runs the 256-bit
// steps of QVNAVX2FMA, the float form with gathers.
#include "vector/backends/avx512f/QVNAVX512F.h"
#include "vector/backends/avx512f/AVX512Lanes.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"
#include "vector/backends/avx2fma/TableKernels.h"

void QVNAVX512F::vInterpQuad(const float* table, const float* positions, float* out, unsigned n) const
{
    quadraticKernel<true, 32>(table, positions, out, n);
}
void QVNAVX512F::vInterpQuad(const double* table, const double* positions, double* out, unsigned n) const
{
    quadraticKernel<false, 16>(table, positions, out, n);
}

void QVNAVX512F::vTabi(const float* a, float scale, float offset, const float* table, unsigned m, float* out,
                       unsigned n) const
{
    tableKernel<512, 32>(a, scale, offset, table, m, out, n);
}
void QVNAVX512F::vTabi(const double* a, double scale, double offset, const double* table, unsigned m, double* out,
                       unsigned n) const
{
    tableKernel<512, 32>(a, scale, offset, table, m, out, n);
}
void QVNAVX512F::vTabiExtrp(const float* a, float scale, float offset, const float* table, unsigned m, float* out,
                            unsigned n) const
{
    extrapolatingTableKernel<512, 32>(a, scale, offset, table, m, out, n);
}
void QVNAVX512F::vTabiExtrp(const double* a, double scale, double offset, const double* table, unsigned m,
                            double* out, unsigned n) const
{
    extrapolatingTableKernel<512, 32>(a, scale, offset, table, m, out, n);
}
