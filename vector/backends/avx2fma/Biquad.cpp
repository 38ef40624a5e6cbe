// Biquad cascade: the serial recursion every FMA backend shares.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/BiquadKernel.h"

// Sends float and double cascades to one templated recursion that overwrites x and updates two
// delays per stage in state, so successive blocks continue one signal.
void Backend::vBiquadProcess(double* x, unsigned n, const double* coefficients, double* state,
                             unsigned stages) const
{
    biquadKernel(x, n, coefficients, state, stages);
}
void Backend::vBiquadProcess(float* x, unsigned n, const float* coefficients, float* state, unsigned stages) const
{
    biquadKernel(x, n, coefficients, state, stages);
}
