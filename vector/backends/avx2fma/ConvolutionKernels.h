#pragma once

// Sliding dot products: correlation/convolution (vConv) and filtered decimation of one or
// two inputs (vDownsample, vDownsample2), for any register width. Outputs are computed L at
// a time (L = lanes): one accumulator of L lanes per output, each tap vector fetched once
// per block; lane l of an accumulator sums the taps q ≡ l (mod L) below the last multiple of
// L, fused. Each accumulator is reduced by the width's tree, the remaining taps are added in
// order, fused; outputs after the last whole block are plain sequential fused sums. Every
// vector load is unaligned. Include after the lane headers of the widths used.

#include <cstdint>

namespace
{
template <typename V>
auto reduceAccumulator(V acc)
{
    if constexpr (sizeof(V) == 64)
        return sumLanes(foldHalves(acc));
    else
        return sumLanes(acc);
}

// Outputs k of a block are dot products of `taps` with the input starting at
// input + (first + k)·stride; Inputs inputs share the same taps (vDownsample2).
// tapVector(j) returns taps j .. j + L − 1, tap(q) one tap.
template <unsigned W, unsigned Inputs, typename T, typename TapVector, typename Tap>
void slidingDotKernel(const T* const (&inputs)[Inputs], std::int64_t stride, T* const (&outputs)[Inputs],
                      unsigned outputCount, unsigned filterLength, TapVector tapVector, Tap tap)
{
    using L = Lanes<W>;
    using V = decltype(L::broadcast(T(0)));
    constexpr unsigned lanes = kLanes<W, T>;
    const std::int64_t count = outputCount, taps = filterLength;
    const std::int64_t blockEnd = count - count % lanes;
    const std::int64_t tapBlockEnd = taps - taps % lanes;

    for (std::int64_t first = 0; first < blockEnd; first += lanes)
    {
        V acc[Inputs][lanes];
        for (auto& perInput : acc)
            for (auto& a : perInput)
                a = L::broadcast(T(0));
        for (std::int64_t j = 0; j < tapBlockEnd; j += lanes)
        {
            const V t = tapVector(j);
            for (unsigned s = 0; s < Inputs; ++s)
                for (unsigned k = 0; k < lanes; ++k)
                    acc[s][k] = fmadd(L::load(Unaligned {}, inputs[s] + (first + k) * stride + j), t, acc[s][k]);
        }
        for (unsigned s = 0; s < Inputs; ++s)
            for (unsigned k = 0; k < lanes; ++k)
            {
                const T* x = inputs[s] + (first + k) * stride;
                T sum = reduceAccumulator(acc[s][k]);
                for (std::int64_t q = tapBlockEnd; q < taps; ++q)
                    sum = fused(x[q], tap(q), sum);
                outputs[s][first + k] = sum;
            }
    }
    for (std::int64_t o = blockEnd; o < count; ++o)
        for (unsigned s = 0; s < Inputs; ++s)
        {
            const T* x = inputs[s] + o * stride;
            T sum = T(0);
            for (std::int64_t q = 0; q < taps; ++q)
                sum = fused(x[q], tap(q), sum);
            outputs[s][o] = sum;
        }
}

inline __m256 reversed(__m256 v) { return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0)); }
inline __m256d reversed(__m256d v) { return _mm256_permute4x64_pd(v, 0x1B); }

// input[i + q]·filter[q·filterStride]; 256-bit in both backends. Strides of input and
// output are ignored: both are always contiguous.
template <typename T>
void convolutionKernel(const T* input, const T* filter, std::int64_t filterStride, T* output, unsigned outputCount,
                       unsigned filterLength)
{
    using L = Lanes<256>;
    using V = decltype(L::broadcast(T(0)));
    constexpr unsigned lanes = kLanes<256, T>;
    const T* const inputs[1] = { input };
    T* const outputs[1] = { output };
    auto tap = [=](std::int64_t q) { return filter[q * filterStride]; };
    if (filterStride == 1)
        slidingDotKernel<256, 1, T>(
            inputs, 1, outputs, outputCount, filterLength,
            [=](std::int64_t j) { return L::load(Unaligned {}, filter + j); }, tap);
    else if (filterStride == -1)
        slidingDotKernel<256, 1, T>(
            inputs, 1, outputs, outputCount, filterLength,
            [=](std::int64_t j) { return reversed(L::load(Unaligned {}, filter - j - (lanes - 1))); }, tap);
    else
        slidingDotKernel<256, 1, T>(
            inputs, 1, outputs, outputCount, filterLength,
            [=](std::int64_t j) {
                alignas(32) T t[lanes];
                for (unsigned l = 0; l < lanes; ++l)
                    t[l] = tap(j + l);
                return V(L::load(Aligned {}, t));
            },
            tap);
}

// output[k] = Σ input[k·factor + q]·filter[q] for each of Inputs inputs.
template <unsigned W, unsigned Inputs, typename T>
void decimationKernel(const T* const (&inputs)[Inputs], std::int64_t factor, const T* filter, unsigned filterLength,
                      T* const (&outputs)[Inputs], unsigned outputCount)
{
    if (factor < 0)
    {
        // A negative factor would walk backwards out of the input: it filters nothing.
        for (unsigned s = 0; s < Inputs; ++s)
            for (unsigned o = 0; o < outputCount; ++o)
                outputs[s][o] = T(0);
        return;
    }
    slidingDotKernel<W, Inputs, T>(
        inputs, factor, outputs, outputCount, filterLength,
        [=](std::int64_t j) { return Lanes<W>::load(Unaligned {}, filter + j); },
        [=](std::int64_t q) { return filter[q]; });
}
} // namespace
