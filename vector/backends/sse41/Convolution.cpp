// Convolution and down-sampling of the SSE4.1 implementation.
#include "vector/backends/sse41/SSE41Backend.h"

#include <cstddef>

namespace
{
// Four float or two double outputs per pass, one per lane: each lane sums its taps in order
// from 0, so the outputs one at a time after them come out the same as in the lanes.
template <typename T>
void conv(const T* a, const T* f, int strideF, T* out, unsigned n, unsigned taps)
{
    // Only the direction of the filter stride counts: any other step would walk past a
    // filter of `taps` values.
    const std::ptrdiff_t step = strideF < 0 ? -1 : 1;
    constexpr unsigned lanes = kLanes<T>;
    const unsigned main = n - n % lanes;
    for (unsigned i = 0; i < main; i += lanes)
    {
        auto acc = broadcast(T(0));
        for (unsigned p = 0; p < taps; ++p)
            acc = add(acc, mul(load(Unaligned {}, a + i + p), broadcast(f[std::ptrdiff_t(p) * step])));
        store(Unaligned {}, out + i, acc);
    }
    for (unsigned i = main; i < n; ++i)
    {
        T sum = 0;
        for (unsigned p = 0; p < taps; ++p)
            sum = sum + a[i + p] * f[std::ptrdiff_t(p) * step];
        out[i] = sum;
    }
}

inline float horizontalSum(__m128 v)
{
    const __m128 pairs = _mm_add_ps(v, _mm_movehl_ps(v, v));
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, 1)));
}

inline double horizontalSum(__m128d v) { return _mm_cvtsd_f64(_mm_add_sd(v, _mm_unpackhi_pd(v, v))); }

// One output of the filter: vector partial sums over groups of taps, then the taps left over.
template <typename T>
T filterAt(const T* a, const T* f, unsigned taps)
{
    constexpr unsigned lanes = kLanes<T>;
    const unsigned grouped = taps - taps % lanes;
    auto acc = broadcast(T(0));
    for (unsigned p = 0; p < grouped; p += lanes)
        acc = add(acc, mul(load(Unaligned {}, a + p), load(Unaligned {}, f + p)));
    T sum = horizontalSum(acc);
    for (unsigned p = grouped; p < taps; ++p)
        sum = sum + a[p] * f[p];
    return sum;
}

template <typename T>
void downsample(const T* a, int factor, const T* f, unsigned taps, T* out, unsigned n)
{
    // A negative factor would read before the start of the signal: nothing to filter.
    if (factor < 0)
    {
        fillOutput(out, T(0), n);
        return;
    }
    for (unsigned i = 0; i < n; ++i)
        out[i] = filterAt(a + std::size_t(i) * unsigned(factor), f, taps);
}

template <typename T>
void downsample2(const T* a1, const T* a2, int factor, const T* f, unsigned taps, T* out1, T* out2, unsigned n)
{
    downsample(a1, factor, f, taps, out1, n);
    downsample(a2, factor, f, taps, out2, n);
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
