// Reductions: mean (one accumulator, step 8 or 4) and sum of squares (four accumulators) run
// the 256-bit code in both classes; the dot products (two float or four double accumulators)
// step the wide vectors, 16 elements per pass in QVNAVX2FMA and 32 in QVNAVX512F, which folds
// each partial sum to 256 bits before the lanes are summed. The order of every addition is
// fixed in ReductionKernels.h.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/ReductionKernels.h"

void Backend::mean(const float* a, float* out, unsigned n) const
{
    *out = sumKernel<256>(a, n) / static_cast<float>(n);
}
void Backend::mean(const double* a, double* out, unsigned n) const
{
    *out = sumKernel<256>(a, n) / static_cast<double>(n);
}

// Through the table of operations, then divided: one more rounding than sumSq.
void Backend::meanSq(const float* a, float* out, unsigned n) const
{
    sumSq(a, out, n);
    *out = *out / static_cast<float>(n);
}
void Backend::meanSq(const double* a, double* out, unsigned n) const
{
    sumSq(a, out, n);
    *out = *out / static_cast<double>(n);
}

void Backend::sumSq(const float* a, float* out, unsigned n) const
{
    dotKernel<256, 4, 1, float>({ a }, a, { out }, n);
}
void Backend::sumSq(const double* a, double* out, unsigned n) const
{
    dotKernel<256, 4, 1, double>({ a }, a, { out }, n);
}

void Backend::dotProduct(const float* a, const float* b, float* out, unsigned n) const
{
    dotKernel<kWideBits, 2, 1, float>({ a }, b, { out }, n);
}
void Backend::dotProduct(const double* a, const double* b, double* out, unsigned n) const
{
    dotKernel<kWideBits, 4, 1, double>({ a }, b, { out }, n);
}

void Backend::dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2,
                          unsigned n) const
{
    dotKernel<kWideBits, 2, 2, float>({ a, b }, c, { out1, out2 }, n);
}
void Backend::dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2,
                          unsigned n) const
{
    dotKernel<kWideBits, 4, 2, double>({ a, b }, c, { out1, out2 }, n);
}

void Backend::dotProductWindows(const double* a, const double* b, double* out, unsigned n, unsigned windows) const
{
    dotWindowsKernel<kWideBits>(a, b, out, n, windows);
}
