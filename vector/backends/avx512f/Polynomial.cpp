// Polynomial evaluation, in 512-bit vectors, step 16 float or 8 double.
#include "vector/backends/avx512f/QVNAVX512F.h"
#include "vector/backends/avx512f/AVX512Lanes.h"
#include "vector/backends/avx2fma/PolynomialKernel.h"

// Both overloads forward to one kernel template, whose numbers give the vector width and the 16
// floats or 8 doubles that fill it.
void QVNAVX512F::vPoly(const float* a, const float* c, unsigned k, float* out, unsigned n) const
{
    polynomialKernel<512, 16>(a, c, k, out, n);
}
void QVNAVX512F::vPoly(const double* a, const double* c, unsigned k, double* out, unsigned n) const
{
    polynomialKernel<512, 8>(a, c, k, out, n);
}
