// Polynomial evaluation of the SSE4.1 implementation.
#include "vector/backends/sse41/SSE41Backend.h"

namespace
{
constexpr unsigned kMaxPolyCoefficients = 64;

template <typename T>
void poly(const T* a, const T* c, unsigned k, T* out, unsigned n)
{
    // The coefficient table has 64 slots: any other count is refused, nothing is written.
    if (k == 0 || k > kMaxPolyCoefficients)
        return;
    using Vec = decltype(broadcast(T(0)));
    Vec table[kMaxPolyCoefficients];
    for (unsigned j = 0; j < k; ++j)
        table[j] = broadcast(c[j]);
    if (k == 1)
    {
        fillOutput(out, c[0], n);
        return;
    }
    // From the constant term up, each power one multiplication from the last: not Horner.
    // Four registers run side by side so their chains overlap; each lane sums in the same order.
    constexpr unsigned lanes = kLanes<T>;
    constexpr unsigned side = 4;
    const unsigned main = n - n % lanes;
    auto vectorPart = [&](auto al) {
        unsigned i = 0;
        for (; i + side * lanes <= main; i += side * lanes)
        {
            Vec x[side], acc[side], p[side];
            for (unsigned r = 0; r < side; ++r)
            {
                x[r] = load(al, a + i + r * lanes);
                acc[r] = table[k - 1];
                p[r] = x[r];
            }
            for (unsigned j = k - 1; j-- > 0;)
                for (unsigned r = 0; r < side; ++r)
                {
                    acc[r] = add(acc[r], mul(p[r], table[j]));
                    p[r] = mul(p[r], x[r]);
                }
            for (unsigned r = 0; r < side; ++r)
                store(al, out + i + r * lanes, acc[r]);
        }
        for (; i < main; i += lanes)
        {
            const Vec x = load(al, a + i);
            Vec acc = table[k - 1], p = x;
            for (unsigned j = k - 1; j-- > 0;)
            {
                acc = add(acc, mul(p, table[j]));
                p = mul(p, x);
            }
            store(al, out + i, acc);
        }
    };
    if (allAligned16(a, out))
        vectorPart(Aligned {});
    else
        vectorPart(Unaligned {});
    for (unsigned i = main; i < n; ++i)
    {
        const T x = a[i];
        T acc = c[k - 1], p = x;
        for (unsigned j = k - 1; j-- > 0;)
        {
            acc = acc + p * c[j];
            p = p * x;
        }
        out[i] = acc;
    }
}
} // namespace

void Backend::vPoly(const float* a, const float* c, unsigned k, float* out, unsigned n) const
{
    poly(a, c, k, out, n);
}
void Backend::vPoly(const double* a, const double* c, unsigned k, double* out, unsigned n) const
{
    poly(a, c, k, out, n);
}
