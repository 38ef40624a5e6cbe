// Polynomial evaluation in the wide vectors, one vector per pass.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/PolynomialKernel.h"

void Backend::vPoly(const float* a, const float* c, unsigned k, float* out, unsigned n) const
{
    polynomialKernel<kWideBits, kWideStep<8, 16>>(a, c, k, out, n);
}
void Backend::vPoly(const double* a, const double* c, unsigned k, double* out, unsigned n) const
{
    polynomialKernel<kWideBits, kWideStep<4, 8>>(a, c, k, out, n);
}
