// Biquad cascade: the serial recursion every FMA backend shares.
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/AVX2Lanes.h"
#include "vector/backends/avx2fma/BiquadKernel.h"

void QVNAVX2FMA::vBiquadProcess(double* x, unsigned n, const double* coefficients, double* state,
                                unsigned stages) const
{
    biquadKernel(x, n, coefficients, state, stages);
}
void QVNAVX2FMA::vBiquadProcess(float* x, unsigned n, const float* coefficients, float* state, unsigned stages) const
{
    biquadKernel(x, n, coefficients, state, stages);
}
