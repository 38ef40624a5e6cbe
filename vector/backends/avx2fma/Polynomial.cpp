// Polynomial evaluation, step 8 float or 4 double.
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/AVX2Lanes.h"
#include "vector/backends/avx2fma/PolynomialKernel.h"

void QVNAVX2FMA::vPoly(const float* a, const float* c, unsigned k, float* out, unsigned n) const
{
    polynomialKernel<256, 8>(a, c, k, out, n);
}
void QVNAVX2FMA::vPoly(const double* a, const double* c, unsigned k, double* out, unsigned n) const
{
    polynomialKernel<256, 4>(a, c, k, out, n);
}
