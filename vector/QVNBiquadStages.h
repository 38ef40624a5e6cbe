#pragma once

// One sample through a cascade of biquad stages in transposed direct form II, shared by
// every backend and the biquad classes. Internal linkage: each unit, whatever its
// instruction-set flags, keeps its own copy.
//
// Coefficients per stage: b0, b1, b2, a0 (always 1, never read), a1, a2. State: z0, z1.
namespace
{
template <typename T>
T qvnRunBiquadStages(T u, const T* coefficients, T* state, unsigned stages)
{
    for (unsigned s = 0; s < stages; ++s)
    {
        const T* c = coefficients + 6 * s;
        T* z = state + 2 * s;
        const T y = c[0] * u + z[0];
        z[0] = (u * c[1] + z[1]) - c[4] * y;
        z[1] = c[2] * u - c[5] * y;
        u = y;
    }
    return u;
}
} // namespace
