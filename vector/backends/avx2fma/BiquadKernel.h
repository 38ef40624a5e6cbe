#pragma once

// A cascade of normalised biquads in transposed direct form II, filtered in place, sample
// by sample through every stage. The recursion is serial, so both backends run this same
// scalar sequence: four fused multiply-adds and one rounded product (a2·y) per stage and
// sample. Coefficients per stage: b0, b1, b2, a0 (never read), a1, a2; delays d0, d1.
// Include after the lane header of the backend.

namespace
{
template <typename T>
void biquadKernel(T* samples, unsigned count, const T* coefficients, T* delays, unsigned stageCount)
{
    for (unsigned i = 0; i < count; ++i)
    {
        T x = samples[i];
        for (unsigned s = 0; s < stageCount; ++s)
        {
            const T* c = coefficients + 6 * s;
            T* d = delays + 2 * s;
            const T y = fused(c[0], x, d[0]);
            const T t = fused(c[1], x, d[1]);
            d[0] = fused(-y, c[4], t);
            const T p = y * c[5];
            d[1] = fused(c[2], x, -p);
            x = y;
        }
        samples[i] = x;
    }
}
} // namespace
