// Biquad cascade: the serial recursion every FMA backend shares.
#include "vector/backends/avx512f/QVNAVX512F.h"
#include "vector/backends/avx512f/AVX512Lanes.h"
#include "vector/backends/avx2fma/BiquadKernel.h"

// The samples in x are overwritten by the output. Coefficients are only read, but state is
// writable.
void QVNAVX512F::vBiquadProcess(double* x, unsigned n, const double* coefficients, double* state,
                                unsigned stages) const
{
    biquadKernel(x, n, coefficients, state, stages);
}
// State and coefficients are float here, so their arrays cannot be shared with the double form.
void QVNAVX512F::vBiquadProcess(float* x, unsigned n, const float* coefficients, float* state, unsigned stages) const
{
    biquadKernel(x, n, coefficients, state, stages);
}
