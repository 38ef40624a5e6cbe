// Cascaded biquads of the SSE4.1 implementation: the recursion runs sample by sample, so
// the stages are plain scalar code.
#include "vector/backends/sse41/SSE41Backend.h"

#include "vector/QVNBiquadStages.h"

namespace
{
template <typename T>
void biquadProcess(T* x, unsigned n, const T* coefficients, T* state, unsigned stages)
{
    for (unsigned i = 0; i < n; ++i)
        x[i] = qvnRunBiquadStages(x[i], coefficients, state, stages);
}
} // namespace

void Backend::vBiquadProcess(double* x, unsigned n, const double* coefficients, double* state, unsigned stages) const
{
    biquadProcess(x, n, coefficients, state, stages);
}
void Backend::vBiquadProcess(float* x, unsigned n, const float* coefficients, float* state, unsigned stages) const
{
    biquadProcess(x, n, coefficients, state, stages);
}
