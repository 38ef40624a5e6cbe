// Reductions. The order of summation is part of the result: blocks of several vectors,
// accumulator k taking the k-th vector of every block; the accumulators combined
// ((acc0 + acc1) + acc2) + acc3, then the lanes summed pairwise within each 128-bit half
// and the halves added; the tail summed on its own from +0 in index order and added last.
// Product terms go through Products, so QVNAVXFMA fuses them in the blocks and the tail.
#include "vector/backends/avx/AVXBackend.h"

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
// chain of additions is independent of the blocks, so each block step also takes the next
// tail term: the chain then runs alongside the block loop instead of after it.
template <typename T, typename Term>
struct SerialTail
{
    unsigned next, end;
    Term term;
    T sum = 0;

    void step()
    {
        if (next < end)
            sum = term(sum, next++);
    }
    T finish()
    {
        while (next < end)
            sum = term(sum, next++);
        return sum;
    }
};

template <typename T, typename Term>
SerialTail<T, Term> serialTail(unsigned start, unsigned end, Term term)
{
    return { start, end, term };
}

// Four accumulators: blocks of 32 floats or 16 doubles.
template <typename T>
void sumSq(const T* a, T* out, unsigned n)
{
    constexpr unsigned accumulators = 4, block = accumulators * kLanes<T>;
    const unsigned main = wholeBlocks(n, block);
    auto tail = serialTail<T>(main, n, [=](T sum, unsigned i) { return Products::mulAdd(a[i], a[i], sum); });
    Sums<T, accumulators> sums;
    auto run = [&](auto al) {
        for (unsigned i = 0; i < main; i += block)
        {
            for (unsigned k = 0; k < accumulators; ++k)
            {
                const auto v = load(al, a + i + k * kLanes<T>);
                sums.acc[k] = Products::mulAdd(v, v, sums.acc[k]);
            }
            tail.step();
        }
    };
    if (allAligned32(a))
        run(Aligned {});
    else
        run(Unaligned {});
    const T tailSum = tail.finish();
    const T total = sums.total();
    *out = main == n ? total : tailSum + total;
}

// Blocks of 16 elements for both types: 2 float or 4 double accumulators per result.
template <typename T>
constexpr unsigned kDotAccumulators = 16 / kLanes<T>;

template <typename T>
void dotProduct(const T* a, const T* b, T* out, unsigned n)
{
    constexpr unsigned accumulators = kDotAccumulators<T>, block = 16;
    const unsigned main = wholeBlocks(n, block);
    auto tail = serialTail<T>(main, n, [=](T sum, unsigned i) { return Products::mulAdd(a[i], b[i], sum); });
    Sums<T, accumulators> sums;
    auto run = [&](auto al) {
        for (unsigned i = 0; i < main; i += block)
        {
            for (unsigned k = 0; k < accumulators; ++k)
            {
                const unsigned j = i + k * kLanes<T>;
                sums.acc[k] = Products::mulAdd(load(al, a + j), load(al, b + j), sums.acc[k]);
            }
            tail.step();
        }
    };
    if (allAligned32(a, b))
        run(Aligned {});
    else
        run(Unaligned {});
    const T tailSum = tail.finish();
    const T total = sums.total();
    *out = main == n ? total : tailSum + total;
}

// Two dot products against the shared c, which is loaded once per vector for both.
template <typename T>
void dotProduct2(const T* a, const T* b, const T* c, T* out1, T* out2, unsigned n)
{
    constexpr unsigned accumulators = kDotAccumulators<T>, block = 16;
    const unsigned main = wholeBlocks(n, block);
    auto tailA = serialTail<T>(main, n, [=](T sum, unsigned i) { return Products::mulAdd(c[i], a[i], sum); });
    auto tailB = serialTail<T>(main, n, [=](T sum, unsigned i) { return Products::mulAdd(c[i], b[i], sum); });
    Sums<T, accumulators> sumsA, sumsB;
    auto run = [&](auto al) {
        for (unsigned i = 0; i < main; i += block)
        {
            for (unsigned k = 0; k < accumulators; ++k)
            {
                const unsigned j = i + k * kLanes<T>;
                const auto vc = load(al, c + j);
                sumsA.acc[k] = Products::mulAdd(vc, load(al, a + j), sumsA.acc[k]);
                sumsB.acc[k] = Products::mulAdd(vc, load(al, b + j), sumsB.acc[k]);
            }
            tailA.step();
            tailB.step();
        }
    };
    if (allAligned32(a, b, c))
        run(Aligned {});
    else
        run(Unaligned {});
    const T tailSumA = tailA.finish(), tailSumB = tailB.finish();
    const T totalA = sumsA.total(), totalB = sumsB.total();
    *out1 = main == n ? totalA : tailSumA + totalA;
    *out2 = main == n ? totalB : tailSumB + totalB;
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
