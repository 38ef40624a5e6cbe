#pragma once

// Operations written once over the block loop, for the backend folders whose lane headers
// give runBlocks<T, Block>, load, store, broadcast and the lane arithmetic (sse41/, avx/);
// each unit compiles them with its own instruction-set flags. Included at the end of those
// lane headers.

namespace
{
// Sum and difference, halved for mid/side, two registers per block; both inputs of a block
// are read before either output is written, so the outputs may be the inputs in either
// pairing.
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
