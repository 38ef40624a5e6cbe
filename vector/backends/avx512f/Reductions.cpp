// Reductions: mean and sum of squares run the 256-bit code of QVNAVX2FMA; the dot products
// step 512 bits (two float or four double accumulators, step 32) and fold each partial sum
// to 256 bits before the lanes are summed. The order is fixed in ReductionKernels.h.
#include "vector/backends/avx512f/QVNAVX512F.h"
#include "vector/backends/avx512f/AVX512Lanes.h"
#include "vector/backends/avx2fma/ReductionKernels.h"

void QVNAVX512F::mean(const float* a, float* out, unsigned n) const
{
    *out = sumKernel<256>(a, n) / static_cast<float>(n);
}
void QVNAVX512F::mean(const double* a, double* out, unsigned n) const
{
    *out = sumKernel<256>(a, n) / static_cast<double>(n);
}

// Through the table of operations, then divided: one more rounding than sumSq.
void QVNAVX512F::meanSq(const float* a, float* out, unsigned n) const
{
    sumSq(a, out, n);
    *out = *out / static_cast<float>(n);
}
void QVNAVX512F::meanSq(const double* a, double* out, unsigned n) const
{
    sumSq(a, out, n);
    *out = *out / static_cast<double>(n);
}

void QVNAVX512F::sumSq(const float* a, float* out, unsigned n) const
{
    dotKernel<256, 4, 1, float>({ a }, a, { out }, n);
}
void QVNAVX512F::sumSq(const double* a, double* out, unsigned n) const
{
    dotKernel<256, 4, 1, double>({ a }, a, { out }, n);
}

void QVNAVX512F::dotProduct(const float* a, const float* b, float* out, unsigned n) const
{
    dotKernel<512, 2, 1, float>({ a }, b, { out }, n);
}
void QVNAVX512F::dotProduct(const double* a, const double* b, double* out, unsigned n) const
{
    dotKernel<512, 4, 1, double>({ a }, b, { out }, n);
}

void QVNAVX512F::dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2,
                             unsigned n) const
{
    dotKernel<512, 2, 2, float>({ a, b }, c, { out1, out2 }, n);
}
void QVNAVX512F::dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2,
                             unsigned n) const
{
    dotKernel<512, 4, 2, double>({ a, b }, c, { out1, out2 }, n);
}
