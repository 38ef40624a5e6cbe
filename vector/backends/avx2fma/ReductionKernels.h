#pragma once

// Reductions written once for both widths. The order of summation is the result: u
// accumulators each take the k-th vector of every pass and accumulate fused; they are
// combined ((P0 + P1) + P2) + P3, a 512-bit sum is folded to 256 bits (low half plus high
// half), the lanes are summed ((r0 + r1) + (r2 + r3)) + ((r4 + r5) + (r6 + r7)); the tail is
// a separate fused sum from +0 added last. Include after the lane headers of the widths used.

#include <algorithm>
#include <cstddef>
#include <utility>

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

// Windows summed together in the sliding dot products: with four accumulators each, as many
// as the registers hold beside the shared vectors (16 of them in the 256-bit class).
template <unsigned W>
constexpr unsigned kWindowGroup = W == 512 ? 4 : 2;

// Windows First .. First + Count - 1 of the sliding double dot product, each summed exactly as
// dotKernel<W, 4, 1> sums a + w: the same products into the same accumulators in the same
// order, the same combination and tail. Only the loads differ: each vector of a is loaded once
// for the group and every window's vector is cut from two neighbours in registers, where
// separate calls would load every window again, mostly across cache lines.
template <unsigned W, unsigned First, unsigned Count>
[[gnu::always_inline]] inline void windowGroup(const double* a, const double* b, double* out,
                                               std::ptrdiff_t blockEnd, std::ptrdiff_t count)
{
    using L = Lanes<W>;
    using V = decltype(L::broadcast(0.0));
    constexpr unsigned accumulators = 4;
    constexpr std::ptrdiff_t lanes = kLanes<W, double>;
    constexpr std::ptrdiff_t step = accumulators * lanes;
    // The last window of the group reaches this far into the vector after the blocks.
    constexpr unsigned reach = First + Count - 1;
    V acc[Count][accumulators];
#pragma GCC unroll 4
    for (unsigned g = 0; g < Count; ++g)
#pragma GCC unroll 4
        for (unsigned k = 0; k < accumulators; ++k)
            acc[g][k] = L::broadcast(0.0);
    // One pass of the blocks; in the last, the vector after them is read only as far as the
    // group reaches. The branch-free body keeps the accumulators in registers.
    V low = L::broadcast(0.0);
    auto pass = [&](std::ptrdiff_t i, auto lastPass) {
#pragma GCC unroll 4
        for (unsigned k = 0; k < accumulators; ++k)
        {
            V high = low;
            if (!lastPass || k + 1 < accumulators)
                high = L::load(Unaligned {}, a + i + (k + 1) * lanes);
            else if constexpr (reach > 0)
                high = L::loadFirst(a + i + (k + 1) * lanes, reach);
            V r = L::load(Unaligned {}, b + i + k * lanes);
            // In a register for every window, as in dotBlocks.
            asm(""
                : "+v"(r));
            [&]<std::size_t... g>(std::index_sequence<g...>)
            {
                ((acc[g][k] = fmadd(shiftedBy<First + g>(low, high), r, acc[g][k])), ...);
            }
            (std::make_index_sequence<Count> {});
            low = high;
        }
    };
    if (blockEnd > 0)
    {
        low = L::load(Unaligned {}, a);
        for (std::ptrdiff_t i = 0; i + step < blockEnd; i += step)
            pass(i, std::false_type {});
        pass(blockEnd - step, std::true_type {});
    }
#pragma GCC unroll 4
    for (unsigned g = 0; g < Count; ++g)
    {
        double tail = 0.0;
        for (std::ptrdiff_t t = blockEnd; t < count; ++t)
            tail = fused(a[First + g + t], b[t], tail);
        out[First + g] = add(tail, combineAndSum<W, accumulators, double>(acc[g]));
    }
}

// Windows First .. windows - 1 of one chunk of `lanes` windows: whole groups, then one
// group of what is left.
template <unsigned W, unsigned First, unsigned Count>
[[gnu::always_inline]] inline void windowsFrom(const double* a, const double* b, double* out, std::ptrdiff_t blockEnd,
                                               std::ptrdiff_t count, unsigned windows)
{
    constexpr unsigned lanes = kLanes<W, double>;
    constexpr unsigned nextFirst = First + Count;
    if (windows - First >= Count)
    {
        windowGroup<W, First, Count>(a, b, out, blockEnd, count);
        if constexpr (Count == kWindowGroup<W> && nextFirst < lanes)
            if (windows > nextFirst)
                windowsFrom<W, nextFirst, std::min(Count, lanes - nextFirst)>(a, b, out, blockEnd, count, windows);
    }
    else if constexpr (Count > 1)
        windowsFrom<W, First, Count - 1>(a, b, out, blockEnd, count, windows);
}

// A run of windows summed one accumulator at a time: accumulator k of every window of the run is
// a chain of fused steps over the passes, exactly as in dotKernel<W, 4, 1>, but only one
// accumulator per window is live, so a run holds enough windows that their chains cover the FMA
// latency and every vector of b serves all of them. Each set of as many windows as a vector has
// lanes cuts its vectors from neighbouring loads; the shifts marked in kShiftsLoaded are loaded
// directly instead, trading a shuffle for a load where the shuffles bound the loop.
template <unsigned W>
constexpr unsigned kRunSets = W == 512 ? 1 : 2;
template <unsigned W>
constexpr unsigned kShiftsLoaded = W == 512 ? 0b10100000 : 0b1000;
template <unsigned W>
constexpr unsigned kRunWindows = kRunSets<W> * kLanes<W, double>;

// The four lanes' ((r0 + r1) + (r2 + r3)) of four windows at once, as sumLanes takes them.
inline __m256d sumLanesOfFour(__m256d r0, __m256d r1, __m256d r2, __m256d r3)
{
    const __m256d x = _mm256_hadd_pd(r0, r1); // r0: 0+1, r1: 0+1, r0: 2+3, r1: 2+3
    const __m256d y = _mm256_hadd_pd(r2, r3);
    return add(_mm256_permute2f128_pd(x, y, 0x20), _mm256_permute2f128_pd(x, y, 0x31));
}

template <unsigned W>
[[gnu::always_inline]] inline void windowRun(const double* a, const double* b, double* out, std::ptrdiff_t blockEnd,
                                             std::ptrdiff_t count)
{
    using L = Lanes<W>;
    using V = decltype(L::broadcast(0.0));
    constexpr unsigned accumulators = 4;
    constexpr std::ptrdiff_t lanes = kLanes<W, double>;
    constexpr std::ptrdiff_t step = accumulators * lanes;
    constexpr unsigned sets = kRunSets<W>;
    constexpr unsigned run = kRunWindows<W>;
    V combined[run];
    auto chains = [&]<unsigned k>(std::integral_constant<unsigned, k>) {
        V acc[run];
#pragma GCC unroll 16
        for (unsigned g = 0; g < run; ++g)
            acc[g] = L::broadcast(0.0);
        // In the last pass of the last accumulator the vector after the run is read only as far
        // as its windows reach.
        auto pass = [&](std::ptrdiff_t i, auto lastPass) {
            V r = L::load(Unaligned {}, b + i);
            // In a register for every window, as in dotBlocks.
            asm(""
                : "+v"(r));
            V v[sets + 1];
#pragma GCC unroll 4
            for (unsigned t = 0; t <= sets; ++t)
                v[t] = lastPass && t == sets ? L::loadFirst(a + i + t * lanes, lanes - 1)
                                             : L::load(Unaligned {}, a + i + t * lanes);
            [&]<std::size_t... g>(std::index_sequence<g...>)
            {
                ((acc[g] = fmadd((kShiftsLoaded<W> >> (g % lanes)) & 1 ? L::load(Unaligned {}, a + i + g)
                                                                      : shiftedBy<g % lanes>(v[g / lanes], v[g / lanes + 1]),
                                 r, acc[g])),
                 ...);
            }
            (std::make_index_sequence<run> {});
        };
        std::ptrdiff_t i = k * lanes;
        for (; i + step < blockEnd; i += step)
            pass(i, std::false_type {});
        if (blockEnd > 0)
            pass(i, std::bool_constant<k + 1 == accumulators> {});
#pragma GCC unroll 16
        for (unsigned g = 0; g < run; ++g)
            combined[g] = k == 0 ? acc[g] : add(combined[g], acc[g]);
    };
    chains(std::integral_constant<unsigned, 0> {});
    chains(std::integral_constant<unsigned, 1> {});
    chains(std::integral_constant<unsigned, 2> {});
    chains(std::integral_constant<unsigned, 3> {});
    // Four windows per vector from here: their lane sums, then their tails, each a fused chain
    // from +0 in index order, added last.
    auto toHalf = [](V q) {
        if constexpr (W == 512)
            return foldHalves(q);
        else
            return q;
    };
#pragma GCC unroll 4
    for (unsigned g = 0; g < run; g += 4)
    {
        const __m256d total = sumLanesOfFour(toHalf(combined[g]), toHalf(combined[g + 1]), toHalf(combined[g + 2]),
                                             toHalf(combined[g + 3]));
        __m256d tail = _mm256_setzero_pd();
        for (std::ptrdiff_t t = blockEnd; t < count; ++t)
            tail = fmadd(_mm256_loadu_pd(a + g + t), _mm256_set1_pd(b[t]), tail);
        _mm256_storeu_pd(out + g, add(tail, total));
    }
}

// out[w] = the double dotKernel<W, 4, 1> of a + w and b, for w < windows: whole runs, then
// chunks of as many windows as a vector has lanes, each sharing its loads of a.
template <unsigned W>
void dotWindowsKernel(const double* a, const double* b, double* out, unsigned n, unsigned windows)
{
    constexpr unsigned lanes = kLanes<W, double>;
    const std::ptrdiff_t count = static_cast<int>(n);
    const std::ptrdiff_t blockEnd = count - count % std::ptrdiff_t(4 * lanes);
    unsigned c = 0;
    for (; c + kRunWindows<W> <= windows; c += kRunWindows<W>)
        windowRun<W>(a + c, b, out + c, blockEnd, count);
    for (; c < windows; c += lanes)
        windowsFrom<W, 0, kWindowGroup<W>>(a + c, b, out + c, blockEnd, count, std::min(windows - c, lanes));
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
