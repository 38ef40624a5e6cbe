// Cascaded biquads and index sorting. The biquad recursion is serial in samples and stages,
// so it runs in scalar code; QVNAVXFMA fuses its multiply-add pairs.
#include "vector/backends/avx/AVXBackend.h"

#include <algorithm>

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

// Equal values keep their index order and NaNs go last in either direction, so the order
// is strict and weak and the sort never walks outside the index array; every backend
// gives the same permutation. The comparator's type is local to this unit, and with it
// every instantiation of the sort.
template <typename T>
void sortIndex(const T* values, int* indices, unsigned n, bool ascending)
{
    for (unsigned i = 0; i < n; ++i)
        indices[i] = int(i);
    std::sort(indices, indices + n, [values, ascending](int x, int y) {
        const T a = values[x], b = values[y];
        const bool aNaN = isNaN(a), bNaN = isNaN(b);
        if (aNaN || bNaN)
            return aNaN == bNaN ? x < y : bNaN;
        if (a != b)
            return ascending ? a < b : a > b;
        return x < y;
    });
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

void Backend::vSortIndex(const float* values, int* indices, unsigned n, bool ascending) const
{
    sortIndex(values, indices, n, ascending);
}
void Backend::vSortIndex(const double* values, int* indices, unsigned n, bool ascending) const
{
    sortIndex(values, indices, n, ascending);
}
