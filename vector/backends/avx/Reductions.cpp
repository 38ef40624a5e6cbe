// Reductions. The order of summation is part of the result: blocks of several vectors,
// accumulator k taking the k-th vector of every block; the accumulators combined
// ((acc0 + acc1) + acc2) + acc3, then the lanes summed pairwise within each 128-bit half
// and the halves added; the tail summed on its own from +0 in index order and added last.
// Product terms go through Products, so QVNAVXFMA fuses them in the blocks and the tail.
#include "vector/backends/avx/AVXBackend.h"

#include <cstddef>
#include <utility>

namespace
{
template <typename T, unsigned Accumulators>
struct Sums
{
    Vec<T> acc[Accumulators];

    Sums()
    {
        for (auto& a : acc)
            a = zeros<T>();
    }

    T total() const
    {
        Vec<T> combined = acc[0];
        for (unsigned k = 1; k < Accumulators; ++k)
            combined = add(combined, acc[k]);
        return sumLanes(combined);
    }
};

template <typename T>
void mean(const T* a, T* out, unsigned n)
{
    const unsigned main = wholeBlocks(n, kLanes<T>);
    Sums<T, 1> sums;
    auto run = [&](auto al) {
        for (unsigned i = 0; i < main; i += kLanes<T>)
            sums.acc[0] = add(sums.acc[0], load(al, a + i));
    };
    if (allAligned32(a))
        run(Aligned {});
    else
        run(Unaligned {});
    T sum = sums.total();
    for (unsigned i = main; i < n; ++i)
        sum = sum + a[i];
    *out = sum / static_cast<T>(n);
}

// The tail (fewer than one block) is summed on its own, in index order, from +0. Its serial
// chain of additions does not depend on the blocks, so the first blocks each take one tail
// element as well: the chain then runs alongside the block loop instead of after it.
template <typename BlockStep, typename TailStep>
void blocksAlongsideTail(unsigned main, unsigned block, unsigned n, BlockStep blockStep, TailStep tailStep)
{
    unsigned i = 0, t = main;
    for (; i < main && t < n; i += block, ++t)
    {
        blockStep(i);
        tailStep(t);
    }
    for (; i < main; i += block)
        blockStep(i);
    for (; t < n; ++t)
        tailStep(t);
}

// Four accumulators: blocks of 32 floats or 16 doubles.
template <typename T>
void sumSq(const T* a, T* out, unsigned n)
{
    constexpr unsigned accumulators = 4, block = accumulators * kLanes<T>;
    const unsigned main = wholeBlocks(n, block);
    Sums<T, accumulators> sums;
    T tail = 0;
    auto run = [&](auto al) {
        blocksAlongsideTail(
            main, block, n,
            [&](unsigned i) {
                for (unsigned k = 0; k < accumulators; ++k)
                {
                    const auto v = load(al, a + i + k * kLanes<T>);
                    sums.acc[k] = Products::mulAdd(v, v, sums.acc[k]);
                }
            },
            [&](unsigned t) { tail = Products::mulAdd(a[t], a[t], tail); });
    };
    if (allAligned32(a))
        run(Aligned {});
    else
        run(Unaligned {});
    const T total = sums.total();
    *out = main == n ? total : tail + total;
}

// Blocks of 16 elements for both types: 2 float or 4 double accumulators per result.
template <typename T>
constexpr unsigned kDotAccumulators = 16 / kLanes<T>;

template <typename T>
void dotProduct(const T* a, const T* b, T* out, unsigned n)
{
    constexpr unsigned accumulators = kDotAccumulators<T>, block = 16;
    const unsigned main = wholeBlocks(n, block);
    Sums<T, accumulators> sums;
    T tail = 0;
    auto run = [&](auto al) {
        blocksAlongsideTail(
            main, block, n,
            [&](unsigned i) {
                for (unsigned k = 0; k < accumulators; ++k)
                {
                    const unsigned j = i + k * kLanes<T>;
                    sums.acc[k] = Products::mulAdd(load(al, a + j), load(al, b + j), sums.acc[k]);
                }
            },
            [&](unsigned t) { tail = Products::mulAdd(a[t], b[t], tail); });
    };
    if (allAligned32(a, b))
        run(Aligned {});
    else
        run(Unaligned {});
    const T total = sums.total();
    *out = main == n ? total : tail + total;
}

// Two dot products against the shared c, which is loaded once per vector for both.
template <typename T>
void dotProduct2(const T* a, const T* b, const T* c, T* out1, T* out2, unsigned n)
{
    constexpr unsigned accumulators = kDotAccumulators<T>, block = 16;
    const unsigned main = wholeBlocks(n, block);
    Sums<T, accumulators> sumsA, sumsB;
    T tailA = 0, tailB = 0;
    auto run = [&](auto al) {
        blocksAlongsideTail(
            main, block, n,
            [&](unsigned i) {
                for (unsigned k = 0; k < accumulators; ++k)
                {
                    const unsigned j = i + k * kLanes<T>;
                    const auto vc = load(al, c + j);
                    sumsA.acc[k] = Products::mulAdd(vc, load(al, a + j), sumsA.acc[k]);
                    sumsB.acc[k] = Products::mulAdd(vc, load(al, b + j), sumsB.acc[k]);
                }
            },
            [&](unsigned t) {
                const T ct = c[t];
                tailA = Products::mulAdd(ct, a[t], tailA);
                tailB = Products::mulAdd(ct, b[t], tailB);
            });
    };
    if (allAligned32(a, b, c))
        run(Aligned {});
    else
        run(Unaligned {});
    const T totalA = sumsA.total(), totalB = sumsB.total();
    *out1 = main == n ? totalA : tailA + totalA;
    *out2 = main == n ? totalB : tailB + totalB;
}
// Elements S .. S + 3 of the eight in (low, high): what an unaligned load S elements on would give.
template <unsigned S>
__m256d shiftedBy(__m256d low, __m256d high)
{
    static_assert(S < 4);
    if constexpr (S == 0)
        return low;
    const __m256d middle = _mm256_permute2f128_pd(low, high, 0x21); // low2 low3 high0 high1
    if constexpr (S == 1)
        return _mm256_shuffle_pd(low, middle, 0b0101);
    else if constexpr (S == 2)
        return middle;
    else
        return _mm256_shuffle_pd(middle, high, 0b0101);
}

// The first `count` elements at p, zeros after them; nothing past them is read.
inline __m256d loadFirst(const double* p, unsigned count)
{
    const long long on = -1;
    return _mm256_maskload_pd(p, _mm256_set_epi64x(count > 3 ? on : 0, count > 2 ? on : 0, count > 1 ? on : 0,
                                                   count > 0 ? on : 0));
}

// Windows First .. First + Count - 1 of a sliding dot product, each summed exactly as
// dotProduct sums a + w, tail included. Each vector of a is loaded once for the group; the
// windows' vectors are cut from two neighbours in registers.
template <unsigned First, unsigned Count>
void dotWindowGroup(const double* a, const double* b, double* out, unsigned n)
{
    constexpr unsigned accumulators = kDotAccumulators<double>, block = 16, lanes = kLanes<double>;
    constexpr unsigned reach = First + Count - 1; // into the vector after the blocks
    const unsigned main = wholeBlocks(n, block);
    Sums<double, accumulators> sums[Count];
    __m256d low = zeros<double>();
    auto pass = [&](unsigned i, auto last) {
        for (unsigned k = 0; k < accumulators; ++k)
        {
            const double* next = a + i + (k + 1) * lanes;
            __m256d high = low;
            if (!last || k + 1 < accumulators)
                high = load(Unaligned {}, next);
            else if constexpr (reach > 0)
                high = loadFirst(next, reach);
            const __m256d r = load(Unaligned {}, b + i + k * lanes);
            [&]<std::size_t... g>(std::index_sequence<g...>)
            {
                ((sums[g].acc[k] = Products::mulAdd(shiftedBy<First + g>(low, high), r, sums[g].acc[k])), ...);
            }
            (std::make_index_sequence<Count> {});
            low = high;
        }
    };
    if (main > 0)
    {
        low = load(Unaligned {}, a);
        for (unsigned i = 0; i + block < main; i += block)
            pass(i, std::false_type {});
        pass(main - block, std::true_type {});
    }
    for (unsigned g = 0; g < Count; ++g)
    {
        const double* window = a + First + g;
        double tail = 0;
        for (unsigned t = main; t < n; ++t)
            tail = Products::mulAdd(window[t], b[t], tail);
        const double total = sums[g].total();
        out[First + g] = main == n ? total : tail + total;
    }
}
} // namespace

void Backend::mean(const float* a, float* out, unsigned n) const { ::mean(a, out, n); }
void Backend::mean(const double* a, double* out, unsigned n) const { ::mean(a, out, n); }
void Backend::meanSq(const float* a, float* out, unsigned n) const
{
    sumSq(a, out, n);
    *out = *out / static_cast<float>(n);
}
void Backend::meanSq(const double* a, double* out, unsigned n) const
{
    sumSq(a, out, n);
    *out = *out / static_cast<double>(n);
}
void Backend::sumSq(const float* a, float* out, unsigned n) const { ::sumSq(a, out, n); }
void Backend::sumSq(const double* a, double* out, unsigned n) const { ::sumSq(a, out, n); }
void Backend::dotProduct(const float* a, const float* b, float* out, unsigned n) const
{
    ::dotProduct(a, b, out, n);
}
void Backend::dotProduct(const double* a, const double* b, double* out, unsigned n) const
{
    ::dotProduct(a, b, out, n);
}
void Backend::dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, unsigned n) const
{
    ::dotProduct2(a, b, c, out1, out2, n);
}
void Backend::dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2,
                          unsigned n) const
{
    ::dotProduct2(a, b, c, out1, out2, n);
}

// Chunks of four windows, in groups of two sharing their loads.
void Backend::dotProductWindows(const double* a, const double* b, double* out, unsigned n, unsigned windows) const
{
    for (unsigned c = 0; c < windows; c += 4)
    {
        const unsigned left = windows - c;
        if (left >= 2)
            dotWindowGroup<0, 2>(a + c, b, out + c, n);
        else
            dotWindowGroup<0, 1>(a + c, b, out + c, n);
        if (left >= 4)
            dotWindowGroup<2, 2>(a + c, b, out + c, n);
        else if (left == 3)
            dotWindowGroup<2, 1>(a + c, b, out + c, n);
    }
}
