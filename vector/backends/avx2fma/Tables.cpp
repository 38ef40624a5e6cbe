// Table look-up and interpolation, four vectors per pass. The linear look-ups step the wide
// vectors (QVNAVX512F's float neighbours by gathers, the rest by scalar loads); the quadratic
// one runs the 256-bit steps in both classes, QVNAVX512F's float form with gathers.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"
#include "vector/backends/avx2fma/TableKernels.h"

void Backend::vInterpQuad(const float* table, const float* positions, float* out, unsigned n) const
{
    quadraticKernel<kAVX512, 32>(table, positions, out, n);
}
void Backend::vInterpQuad(const double* table, const double* positions, double* out, unsigned n) const
{
    quadraticKernel<false, 16>(table, positions, out, n);
}

void Backend::vTabi(const float* a, float scale, float offset, const float* table, unsigned m, float* out,
                    unsigned n) const
{
    tableKernel<kWideBits, 32>(a, scale, offset, table, m, out, n);
}
void Backend::vTabi(const double* a, double scale, double offset, const double* table, unsigned m, double* out,
                    unsigned n) const
{
    tableKernel<kWideBits, kWideStep<16, 32>>(a, scale, offset, table, m, out, n);
}
void Backend::vTabiExtrp(const float* a, float scale, float offset, const float* table, unsigned m, float* out,
                         unsigned n) const
{
    extrapolatingTableKernel<kWideBits, 32>(a, scale, offset, table, m, out, n);
}
void Backend::vTabiExtrp(const double* a, double scale, double offset, const double* table, unsigned m,
                         double* out, unsigned n) const
{
    extrapolatingTableKernel<kWideBits, kWideStep<16, 32>>(a, scale, offset, table, m, out, n);
}
