// Cascaded biquads. The recursion is serial in samples and stages, so it runs in scalar
// code; QVNAVXFMA fuses its multiply-add pairs.
#include "vector/backends/avx/AVXBackend.h"

namespace
{
// Coefficients per stage: b0, b1, b2, a0 (never read), a1, a2; state per stage: s1, s2.
template <typename T>
void biquadProcess(T* x, unsigned n, const T* coefficients, T* state, unsigned stages)
{
    if (stages == 0)
        return;
    for (unsigned i = 0; i < n; ++i)
    {
        T u = x[i];
        for (unsigned s = 0; s < stages; ++s)
        {
            const T* c = coefficients + 6 * s;
            T* z = state + 2 * s;
            const T y = Products::mulAdd(u, c[0], z[0]);
            z[0] = Products::negMulAdd(y, c[4], Products::mulAdd(u, c[1], z[1]));
            z[1] = Products::mulSub(c[2], u, y * c[5]);
            u = y;
        }
        x[i] = u;
    }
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
