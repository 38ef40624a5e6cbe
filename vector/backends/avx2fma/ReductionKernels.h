#pragma once

// Reductions written once for both widths. The order of summation is the result: u
// accumulators each take the k-th vector of every pass and accumulate fused; they are
// combined ((P0 + P1) + P2) + P3, a 512-bit sum is folded to 256 bits (low half plus high
// half), the lanes are summed ((r0 + r1) + (r2 + r3)) + ((r4 + r5) + (r6 + r7)); the tail is
// a separate fused sum from +0 added last. Include after the lane headers of the widths used.

namespace
{
inline __m256 foldToHalf(__m256 q) { return q; }
inline __m256d foldToHalf(__m256d q) { return q; }

template <unsigned W, unsigned Accumulators, typename T, typename V>
[[gnu::always_inline]] inline T combineAndSum(const V (&acc)[Accumulators])
{
    V q = acc[0];
    for (unsigned k = 1; k < Accumulators; ++k)
        q = add(q, acc[k]);
    if constexpr (W == 512)
        return sumLanes(foldHalves(q));
    else
        return sumLanes(foldToHalf(q));
}

// The block passes of dotKernel on one path, with one step of the tail per pass: the tail's
// chain of dependent fused steps is the longest part of a short dot product and needs
// nothing from the block loop, so interleaved the two run side by side. Every loop here has
// a constant trip count or is unrolled, so accumulators and tail sums stay in registers.
template <unsigned W, unsigned Accumulators, unsigned Sums, typename T, typename V, typename Alignment>
[[gnu::always_inline]] inline void dotBlocks(Alignment al, const T* const (&left)[Sums], const T* right,
                                             std::ptrdiff_t blockEnd, std::ptrdiff_t count,
                                             V (&acc)[Sums][Accumulators], T (&tail)[Sums],
                                             std::ptrdiff_t& tailIndex)
{
    using L = Lanes<W>;
    constexpr unsigned lanes = kLanes<W, T>;
    constexpr std::ptrdiff_t step = Accumulators * lanes;
    for (std::ptrdiff_t i = 0; i < blockEnd; i += step)
    {
#pragma GCC unroll 4
        for (unsigned k = 0; k < Accumulators; ++k)
        {
            V r = L::load(al, right + i + k * lanes);
            // Held in a register for every sum: folded into each FMA as a memory operand it
            // would be loaded once per sum, and the loads bound the loop.
            if constexpr (Sums > 1)
                asm(""
                    : "+v"(r));
#pragma GCC unroll 2
            for (unsigned s = 0; s < Sums; ++s)
                acc[s][k] = fmadd(L::load(al, left[s] + i + k * lanes), r, acc[s][k]);
        }
        if (tailIndex < count)
        {
#pragma GCC unroll 2
            for (unsigned s = 0; s < Sums; ++s)
                tail[s] = fused(left[s][tailIndex], right[tailIndex], tail[s]);
            ++tailIndex;
        }
    }
}

// Dot products of `Sums` left arrays with one shared right array, in one pass: outs[s] =
// Σ left[s][i]·right[i].
template <unsigned W, unsigned Accumulators, unsigned Sums, typename T>
[[gnu::always_inline]] inline void dotKernel(const T* const (&left)[Sums], const T* right, T* const (&outs)[Sums],
                                             unsigned n)
{
    using L = Lanes<W>;
    using V = decltype(L::broadcast(T(0)));
    constexpr unsigned step = Accumulators * kLanes<W, T>;
    const std::ptrdiff_t count = static_cast<int>(n);
    const std::ptrdiff_t blockEnd = count - count % std::ptrdiff_t(step);

    T tail[Sums];
    V acc[Sums][Accumulators];
#pragma GCC unroll 2
    for (unsigned s = 0; s < Sums; ++s)
    {
        tail[s] = T(0);
#pragma GCC unroll 4
        for (unsigned k = 0; k < Accumulators; ++k)
            acc[s][k] = L::broadcast(T(0));
    }
    std::ptrdiff_t tailIndex = blockEnd;
    bool aligned = allAligned<W>(right);
    for (const T* p : left)
        aligned = aligned && allAligned<W>(p);
    if (aligned)
        dotBlocks<W>(Aligned {}, left, right, blockEnd, count, acc, tail, tailIndex);
    else
        dotBlocks<W>(Unaligned {}, left, right, blockEnd, count, acc, tail, tailIndex);
    for (; tailIndex < count; ++tailIndex)
    {
#pragma GCC unroll 2
        for (unsigned s = 0; s < Sums; ++s)
            tail[s] = fused(left[s][tailIndex], right[tailIndex], tail[s]);
    }
#pragma GCC unroll 2
    for (unsigned s = 0; s < Sums; ++s)
        *outs[s] = add(tail[s], combineAndSum<W, Accumulators, T>(acc[s]));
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
        s = add(s, x[i]);
    return s;
}
} // namespace
