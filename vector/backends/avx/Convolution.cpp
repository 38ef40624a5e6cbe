// Convolution and down-sampling. An output in a whole block of outputs (one vector's worth)
// sums its taps lane by lane over whole tap blocks, then horizontally, then adds the taps
// left over one by one; any other output sums all its taps one by one from +0. So the low
// bits of an output depend on whether it falls in a whole block. Product terms go through
// Products (fused in QVNAVXFMA). Every load is unaligned: there is no alignment test.
#include "vector/backends/avx/AVXBackend.h"

#include <cstddef>

namespace
{
inline __m256 reversed(__m256 v) { return _mm256_permute_ps(_mm256_permute2f128_ps(v, v, 1), 0x1B); }

inline __m256d reversed(__m256d v) { return _mm256_permute_pd(_mm256_permute2f128_pd(v, v, 1), 0x5); }

// Taps p·step for p = first … first + lanes − 1 as one vector; step is 1 or −1.
template <typename T>
Vec<T> tapBlock(const T* f, std::ptrdiff_t step, unsigned first)
{
    if (step > 0)
        return load(Unaligned {}, f + first);
    return reversed(load(Unaligned {}, f - std::ptrdiff_t(first + kLanes<T> - 1)));
}

// Outputs of one or two signals under one filter: output j of signal s reads taps from
// signals[s] + j·spacing. The filter vector of each tap block is shared by every output of
// the block and by both signals.
template <typename T, unsigned Signals>
void filter(const T* const (&signals)[Signals], std::ptrdiff_t spacing, const T* f, std::ptrdiff_t step,
            unsigned taps, T* const (&outs)[Signals], unsigned n)
{
    constexpr unsigned lanes = kLanes<T>;
    const unsigned mainOutputs = wholeBlocks(n, lanes);
    const unsigned wholeTaps = taps - taps % lanes;
    for (unsigned i = 0; i < mainOutputs; i += lanes)
    {
        Vec<T> acc[Signals][lanes];
        for (auto& perSignal : acc)
            for (auto& a : perSignal)
                a = zeros<T>();
        for (unsigned p = 0; p < wholeTaps; p += lanes)
        {
            const auto taps = tapBlock(f, step, p);
            for (unsigned s = 0; s < Signals; ++s)
                for (unsigned k = 0; k < lanes; ++k)
                    acc[s][k] = Products::mulAdd(
                        load(Unaligned {}, signals[s] + std::ptrdiff_t(i + k) * spacing + p), taps, acc[s][k]);
        }
        for (unsigned s = 0; s < Signals; ++s)
            for (unsigned k = 0; k < lanes; ++k)
            {
                const T* x = signals[s] + std::ptrdiff_t(i + k) * spacing;
                T sum = sumLanes(acc[s][k]);
                for (unsigned p = wholeTaps; p < taps; ++p)
                    sum = Products::mulAdd(x[p], f[std::ptrdiff_t(p) * step], sum);
                outs[s][i + k] = sum;
            }
    }
    for (unsigned j = mainOutputs; j < n; ++j)
        for (unsigned s = 0; s < Signals; ++s)
        {
            const T* x = signals[s] + std::ptrdiff_t(j) * spacing;
            T sum = 0;
            for (unsigned p = 0; p < taps; ++p)
                sum = Products::mulAdd(x[p], f[std::ptrdiff_t(p) * step], sum);
            outs[s][j] = sum;
        }
}

template <typename T>
void conv(const T* a, const T* f, int strideF, T* out, unsigned n, unsigned taps)
{
    // Only the direction of the filter stride counts, as on every backend: any other step
    // would walk past a filter of `taps` values.
    const T* const signals[1] = { a };
    T* const outs[1] = { out };
    filter<T, 1>(signals, 1, f, strideF < 0 ? -1 : 1, taps, outs, n);
}

template <typename T>
void downsample(const T* a, int factor, const T* f, unsigned taps, T* out, unsigned n)
{
    // A negative factor would read before the start of the signal, as every backend refuses.
    if (factor < 0)
    {
        fillWith(out, n, T(0));
        return;
    }
    const T* const signals[1] = { a };
    T* const outs[1] = { out };
    filter<T, 1>(signals, factor, f, 1, taps, outs, n);
}

template <typename T>
void downsample2(const T* a1, const T* a2, int factor, const T* f, unsigned taps, T* out1, T* out2, unsigned n)
{
    if (factor < 0)
    {
        fillWith(out1, n, T(0));
        fillWith(out2, n, T(0));
        return;
    }
    const T* const signals[2] = { a1, a2 };
    T* const outs[2] = { out1, out2 };
    filter<T, 2>(signals, factor, f, 1, taps, outs, n);
}
} // namespace

void Backend::vConv(const float* a, int, const float* f, int strideF, float* out, int, unsigned n,
                    unsigned taps) const
{
    conv(a, f, strideF, out, n, taps);
}
void Backend::vConv(const double* a, int, const double* f, int strideF, double* out, int, unsigned n,
                    unsigned taps) const
{
    conv(a, f, strideF, out, n, taps);
}
void Backend::vDownsample(const float* a, int factor, const float* f, unsigned taps, float* out, unsigned n) const
{
    downsample(a, factor, f, taps, out, n);
}
void Backend::vDownsample(const double* a, int factor, const double* f, unsigned taps, double* out,
                          unsigned n) const
{
    downsample(a, factor, f, taps, out, n);
}
void Backend::vDownsample2(const float* a1, const float* a2, int factor, const float* f, unsigned taps,
                           float* out1, float* out2, unsigned n) const
{
    downsample2(a1, a2, factor, f, taps, out1, out2, n);
}
void Backend::vDownsample2(const double* a1, const double* a2, int factor, const double* f, unsigned taps,
                           double* out1, double* out2, unsigned n) const
{
    downsample2(a1, a2, factor, f, taps, out1, out2, n);
}
