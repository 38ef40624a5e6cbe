// Reductions of the SSE4.1 implementation. The order of summation is part of the result:
// the vector part runs in blocks with several accumulators, each taking the same lane-sized
// slice of every block; the accumulators are combined ((acc0 + acc1) + acc2) + acc3, the
// lanes as (l0 + l1) + (l2 + l3) (float) or l0 + l1 (double); the tail is scalar.
#include "vector/backends/sse41/SSE41Backend.h"

namespace
{
inline float sumLanes(__m128 v)
{
    const __m128 pairs = _mm_hadd_ps(v, v); // l0 + l1, l2 + l3, ...
    return _mm_cvtss_f32(_mm_hadd_ps(pairs, pairs));
}

inline double sumLanes(__m128d v) { return _mm_cvtsd_f64(_mm_hadd_pd(v, v)); }

template <typename T>
auto zeroVector()
{
    return broadcast(T(0));
}

// Sum of term(i) over the blocks, with Accumulators registers, reduced to one value.
// term(alignment, i) returns the register of elements i .. i + lanes − 1.
template <typename T, unsigned Accumulators, typename Term, typename... P>
T blockSum(unsigned blocks, Term term, const P*... operands)
{
    constexpr unsigned block = Accumulators * kLanes<T>;
    using V = decltype(zeroVector<T>());
    V acc[Accumulators];
    for (auto& a : acc)
        a = zeroVector<T>();
    auto run = [&](auto alignment) {
        for (unsigned b = 0; b < blocks; ++b)
            for (unsigned k = 0; k < Accumulators; ++k)
                acc[k] = add(acc[k], term(alignment, b * block + k * kLanes<T>));
    };
    if (allAligned16(operands...))
        run(Aligned {});
    else
        run(Unaligned {});
    V combined = acc[0];
    for (unsigned k = 1; k < Accumulators; ++k)
        combined = add(combined, acc[k]);
    return sumLanes(combined);
}

template <typename T>
void mean(const T* a, T* out, unsigned n)
{
    constexpr unsigned block = kLanes<T>;
    const unsigned blocks = n / block;
    T sum = blockSum<T, 1>(
        blocks, [=](auto al, unsigned i) { return load(al, a + i); }, a);
    for (unsigned i = blocks * block; i < n; ++i)
        sum += a[i];
    *out = sum / static_cast<T>(n);
}

template <typename T>
void sumSq(const T* a, T* out, unsigned n)
{
    constexpr unsigned accumulators = 4;
    constexpr unsigned block = accumulators * kLanes<T>;
    const unsigned blocks = n / block;
    T sum = blockSum<T, accumulators>(
        blocks,
        [=](auto al, unsigned i) {
            const auto v = load(al, a + i);
            return mul(v, v);
        },
        a);
    if (n % block != 0)
    {
        T tail = 0;
        for (unsigned i = blocks * block; i < n; ++i)
            tail += a[i] * a[i];
        sum += tail;
    }
    *out = sum;
}

// Blocks of 8 elements for both types: 2 float or 4 double accumulators.
template <typename T>
constexpr unsigned kDotAccumulators = 8 / kLanes<T>;

template <typename T>
void dotProduct(const T* a, const T* b, T* out, unsigned n)
{
    constexpr unsigned block = 8;
    const unsigned blocks = n / block;
    T sum = blockSum<T, kDotAccumulators<T>>(
        blocks, [=](auto al, unsigned i) { return mul(load(al, a + i), load(al, b + i)); }, a, b);
    if (n % block != 0)
    {
        T tail = 0;
        for (unsigned i = blocks * block; i < n; ++i)
            tail += a[i] * b[i];
        sum += tail;
    }
    *out = sum;
}

template <typename T>
void dotProduct2(const T* a, const T* b, const T* c, T* out1, T* out2, unsigned n)
{
    constexpr unsigned block = 8;
    constexpr unsigned accumulators = kDotAccumulators<T>;
    const unsigned blocks = n / block;
    using V = decltype(zeroVector<T>());
    V accA[accumulators], accB[accumulators];
    for (unsigned k = 0; k < accumulators; ++k)
        accA[k] = accB[k] = zeroVector<T>();
    auto run = [&](auto al) {
        for (unsigned blk = 0; blk < blocks; ++blk)
            for (unsigned k = 0; k < accumulators; ++k)
            {
                const unsigned i = blk * block + k * kLanes<T>;
                const auto vc = load(al, c + i); // loaded once for both sums
                accA[k] = add(accA[k], mul(load(al, a + i), vc));
                accB[k] = add(accB[k], mul(load(al, b + i), vc));
            }
    };
    if (allAligned16(a, b, c))
        run(Aligned {});
    else
        run(Unaligned {});
    V combinedA = accA[0], combinedB = accB[0];
    for (unsigned k = 1; k < accumulators; ++k)
    {
        combinedA = add(combinedA, accA[k]);
        combinedB = add(combinedB, accB[k]);
    }
    T sumA = sumLanes(combinedA), sumB = sumLanes(combinedB);
    if (n % block != 0)
    {
        T tailA = 0, tailB = 0;
        for (unsigned i = blocks * block; i < n; ++i)
        {
            tailA += a[i] * c[i];
            tailB += b[i] * c[i];
        }
        sumA += tailA;
        sumB += tailB;
    }
    *out1 = sumA;
    *out2 = sumB;
}
// Windows 0 .. Count - 1 of a sliding dot product, each summed exactly as dotProduct sums
// a + w. Each pair of a is loaded once; the second window's pair is cut from two neighbours.
template <unsigned Count>
void dotWindowPair(const double* a, const double* b, double* out, unsigned n)
{
    constexpr unsigned block = 8, accumulators = kDotAccumulators<double>;
    const unsigned blockEnd = n / block * block;
    __m128d acc[Count][accumulators];
    for (auto& window : acc)
        for (auto& sum : window)
            sum = zeroVector<double>();
    // In the last pass the second window reaches one element past the blocks, and no further.
    auto pass = [&](unsigned i, __m128d& low, bool last) {
        for (unsigned k = 0; k < accumulators; ++k)
        {
            const double* next = a + i + (k + 1) * kLanes<double>;
            const __m128d high = !(last && k + 1 == accumulators) ? load(Unaligned {}, next)
                                 : Count > 1                      ? _mm_load_sd(next)
                                                                  : low;
            const __m128d r = load(Unaligned {}, b + i + k * kLanes<double>);
            acc[0][k] = add(acc[0][k], mul(low, r));
            if constexpr (Count > 1)
                acc[1][k] = add(acc[1][k], mul(_mm_shuffle_pd(low, high, 1), r));
            low = high;
        }
    };
    if (blockEnd > 0)
    {
        __m128d low = load(Unaligned {}, a);
        for (unsigned i = 0; i + block < blockEnd; i += block)
            pass(i, low, false);
        pass(blockEnd - block, low, true);
    }
    for (unsigned w = 0; w < Count; ++w)
    {
        __m128d combined = acc[w][0];
        for (unsigned k = 1; k < accumulators; ++k)
            combined = add(combined, acc[w][k]);
        double sum = sumLanes(combined);
        if (n % block != 0)
        {
            double tail = 0;
            for (unsigned i = blockEnd; i < n; ++i)
                tail += a[w + i] * b[i];
            sum += tail;
        }
        out[w] = sum;
    }
}
} // namespace

void Backend::mean(const float* a, float* out, unsigned n) const { ::mean(a, out, n); }
void Backend::mean(const double* a, double* out, unsigned n) const { ::mean(a, out, n); }
void Backend::meanSq(const float* a, float* out, unsigned n) const
{
    sumSq(a, out, n);
    *out /= static_cast<float>(n);
}
void Backend::meanSq(const double* a, double* out, unsigned n) const
{
    sumSq(a, out, n);
    *out /= static_cast<double>(n);
}
void Backend::sumSq(const float* a, float* out, unsigned n) const { ::sumSq(a, out, n); }
void Backend::sumSq(const double* a, double* out, unsigned n) const { ::sumSq(a, out, n); }
void Backend::dotProduct(const float* a, const float* b, float* out, unsigned n) const { ::dotProduct(a, b, out, n); }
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

// Two windows at a time, sharing their loads.
void Backend::dotProductWindows(const double* a, const double* b, double* out, unsigned n, unsigned windows) const
{
    unsigned w = 0;
    for (; w + 2 <= windows; w += 2)
        dotWindowPair<2>(a + w, b, out + w, n);
    if (w < windows)
        dotWindowPair<1>(a + w, b, out + w, n);
}
