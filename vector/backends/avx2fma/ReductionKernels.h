#pragma once

// Reductions written once for both widths. The order of summation is the result: u
// accumulators each take the k-th vector of every pass and accumulate fused; they are
// combined ((P0 + P1) + P2) + P3, a 512-bit sum is folded to 256 bits (low half plus high
// half), the lanes are summed ((r0 + r1) + (r2 + r3)) + ((r4 + r5) + (r6 + r7)); the tail is
// a separate fused sum from +0 added last. Include after the lane headers of the widths used.

#include <array>
#include <cmath>

namespace
{
inline __m256 foldToHalf(__m256 q) { return q; }
inline __m256d foldToHalf(__m256d q) { return q; }

template <unsigned W, unsigned Accumulators, typename T, typename V>
T combineAndSum(const V* acc)
{
    V q = acc[0];
    for (unsigned k = 1; k < Accumulators; ++k)
        q = add(q, acc[k]);
    if constexpr (W == 512)
        return sumLanes(foldHalves(q));
    else
        return sumLanes(foldToHalf(q));
}

// Dot products of `Sums` left arrays with one shared right array, in one pass: outs[s] =
// Σ left[s][i]·right[i].
template <unsigned W, unsigned Accumulators, unsigned Sums, typename T>
void dotKernel(const std::array<const T*, Sums>& left, const T* right, const std::array<T*, Sums>& outs, unsigned n)
{
    using L = Lanes<W>;
    using V = decltype(L::broadcast(T(0)));
    constexpr unsigned lanes = kLanes<W, T>;
    constexpr unsigned step = Accumulators * lanes;
    const int count = static_cast<int>(n);
    const int blockEnd = count - count % int(step);

    V acc[Sums][Accumulators];
    for (auto& perSum : acc)
        for (auto& a : perSum)
            a = L::broadcast(T(0));
    auto blockPart = [&](auto al) {
        for (int i = 0; i < blockEnd; i += step)
            for (unsigned k = 0; k < Accumulators; ++k)
            {
                const V r = L::load(al, right + i + k * lanes); // loaded once for every sum
                for (unsigned s = 0; s < Sums; ++s)
                    acc[s][k] = fmadd(L::load(al, left[s] + i + k * lanes), r, acc[s][k]);
            }
    };
    bool aligned = allAligned<W>(right);
    for (const T* p : left)
        aligned = aligned && allAligned<W>(p);
    if (aligned)
        blockPart(Aligned {});
    else
        blockPart(Unaligned {});

    for (unsigned s = 0; s < Sums; ++s)
    {
        const T blockSum = combineAndSum<W, Accumulators, T>(acc[s]);
        T tail = T(0);
        for (int i = blockEnd; i < count; ++i)
            tail = std::fma(left[s][i], right[i], tail);
        *outs[s] = tail + blockSum;
    }
}

// Plain additions; the tail joins the block sum one element at a time.
template <unsigned W, typename T>
T sumKernel(const T* x, unsigned n)
{
    using L = Lanes<W>;
    constexpr unsigned lanes = kLanes<W, T>;
    const int count = static_cast<int>(n);
    const int blockEnd = count - count % int(lanes);
    auto acc = L::broadcast(T(0));
    auto blockPart = [&](auto al) {
        for (int i = 0; i < blockEnd; i += lanes)
            acc = add(acc, L::load(al, x + i));
    };
    if (allAligned<W>(x))
        blockPart(Aligned {});
    else
        blockPart(Unaligned {});
    T s = sumLanes(acc);
    for (int i = blockEnd; i < count; ++i)
        s = s + x[i];
    return s;
}
} // namespace
