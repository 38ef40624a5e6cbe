// Reductions: mean (one accumulator, step 8 or 4), sum of squares (four accumulators), dot
// products (two float or four double accumulators, step 16). The order of every addition is
// fixed in ReductionKernels.h.
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/AVX2Lanes.h"
#include "vector/backends/avx2fma/ReductionKernels.h"

void QVNAVX2FMA::mean(const float* a, float* out, unsigned n) const
{
    *out = sumKernel<256>(a, n) / static_cast<float>(n);
}
void QVNAVX2FMA::mean(const double* a, double* out, unsigned n) const
{
    *out = sumKernel<256>(a, n) / static_cast<double>(n);
}

// Through the table of operations, then divided: one more rounding than sumSq.
void QVNAVX2FMA::meanSq(const float* a, float* out, unsigned n) const
{
    sumSq(a, out, n);
    *out = *out / static_cast<float>(n);
}
void QVNAVX2FMA::meanSq(const double* a, double* out, unsigned n) const
{
    sumSq(a, out, n);
    *out = *out / static_cast<double>(n);
}

void QVNAVX2FMA::sumSq(const float* a, float* out, unsigned n) const
{
    dotKernel<256, 4, 1, float>({ a }, a, { out }, n);
}
void QVNAVX2FMA::sumSq(const double* a, double* out, unsigned n) const
{
    dotKernel<256, 4, 1, double>({ a }, a, { out }, n);
}

void QVNAVX2FMA::dotProduct(const float* a, const float* b, float* out, unsigned n) const
{
    dotKernel<256, 2, 1, float>({ a }, b, { out }, n);
}
void QVNAVX2FMA::dotProduct(const double* a, const double* b, double* out, unsigned n) const
{
    dotKernel<256, 4, 1, double>({ a }, b, { out }, n);
}

void QVNAVX2FMA::dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2,
                             unsigned n) const
{
    dotKernel<256, 2, 2, float>({ a, b }, c, { out1, out2 }, n);
}
void QVNAVX2FMA::dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2,
                             unsigned n) const
{
    dotKernel<256, 4, 2, double>({ a, b }, c, { out1, out2 }, n);
}
