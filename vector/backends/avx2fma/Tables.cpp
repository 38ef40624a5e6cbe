// Table look-up and interpolation: four vectors per pass, neighbours by scalar loads.
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/AVX2Lanes.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"
#include "vector/backends/avx2fma/TableKernels.h"

void QVNAVX2FMA::vInterpQuad(const float* table, const float* positions, float* out, unsigned n) const
{
    quadraticKernel<false, 32>(table, positions, out, n);
}
void QVNAVX2FMA::vInterpQuad(const double* table, const double* positions, double* out, unsigned n) const
{
    quadraticKernel<false, 16>(table, positions, out, n);
}

void QVNAVX2FMA::vTabi(const float* a, float scale, float offset, const float* table, unsigned m, float* out,
                       unsigned n) const
{
    tableKernel<256, 32>(a, scale, offset, table, m, out, n);
}
void QVNAVX2FMA::vTabi(const double* a, double scale, double offset, const double* table, unsigned m, double* out,
                       unsigned n) const
{
    tableKernel<256, 16>(a, scale, offset, table, m, out, n);
}
void QVNAVX2FMA::vTabiExtrp(const float* a, float scale, float offset, const float* table, unsigned m, float* out,
                            unsigned n) const
{
    extrapolatingTableKernel<256, 32>(a, scale, offset, table, m, out, n);
}
void QVNAVX2FMA::vTabiExtrp(const double* a, double scale, double offset, const double* table, unsigned m,
                            double* out, unsigned n) const
{
    extrapolatingTableKernel<256, 16>(a, scale, offset, table, m, out, n);
}
