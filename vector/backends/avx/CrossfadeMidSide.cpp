// Crossfade: b + f·(a − b), grouped differently in the blocks and in the tail, so the last
// bit of an element can depend on whether it falls in a whole block.
#include "vector/backends/avx/AVXBackend.h"

namespace
{
template <typename T>
constexpr unsigned kTwo = 2 * kLanes<T>;

template <typename T>
void crossfade(const T* a, const T* b, const T* f, T* out, unsigned n)
{
    ternary<T, kTwo<T>>(
        a, b, f, out, n,
        [](auto va, auto vb, auto vf) { return Products::negMulAdd(vb, vf, Products::mulAdd(va, vf, vb)); },
        [](T va, T vb, T vf) { return vb + Products::mulSub(vf, va, vf * vb); });
}
} // namespace

void Backend::vCrossfade(const float* a, const float* b, const float* fade, float* out, unsigned n) const
{
    crossfade(a, b, fade, out, n);
}
void Backend::vCrossfade(const double* a, const double* b, const double* fade, double* out, unsigned n) const
{
    crossfade(a, b, fade, out, n);
}
