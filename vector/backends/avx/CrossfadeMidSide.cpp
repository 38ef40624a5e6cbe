// Crossfade and mid/side, two vectors per block. The crossfade b + f·(a − b) is grouped
// differently in the blocks and in the tail, so the last bit of an element can depend on
// whether it falls in a whole block.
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

namespace
{
// Sum and difference, halved for mid/side; both inputs of a block are read before either
// output is written, so the outputs may be the inputs in either pairing.
template <typename T>
void midSide(const T* a, const T* b, T* out1, T* out2, unsigned n, bool half)
{
    auto run = [&](auto vectorScale, auto scalarScale) {
        runBlocks<T, kTwo<T>>(
            n,
            [=](auto al, unsigned i) {
                const auto x = load(al, a + i), y = load(al, b + i);
                store(al, out1 + i, vectorScale(add(x, y)));
                store(al, out2 + i, vectorScale(sub(x, y)));
            },
            [=](unsigned i) {
                const T x = a[i], y = b[i];
                out1[i] = scalarScale(x + y);
                out2[i] = scalarScale(x - y);
            },
            a, b, out1, out2);
    };
    if (half)
    {
        const auto h = broadcast(T(0.5));
        run([=](auto v) { return mul(v, h); }, [](T v) { return v * T(0.5); });
    }
    else
        run([](auto v) { return v; }, [](T v) { return v; });
}
} // namespace

void Backend::vMidSide(const float* a, const float* b, float* out1, float* out2, unsigned n, bool half) const
{
    midSide(a, b, out1, out2, n, half);
}
void Backend::vMidSide(const double* a, const double* b, double* out1, double* out2, unsigned n, bool half) const
{
    midSide(a, b, out1, out2, n, half);
}
