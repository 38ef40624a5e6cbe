// Polynomial evaluation, term by term from the constant up (not Horner's rule): each power
// is one multiplication by x from the last, each term added to the sum (fused in QVNAVXFMA).
// The tail uses the same order of terms and roundings as the vectors.
#include "vector/backends/avx/AVXBackend.h"

namespace
{
constexpr unsigned kMaxCoefficients = 64;

template <typename T>
void poly(const T* a, const T* c, unsigned k, T* out, unsigned n)
{
    // The broadcast table has 64 slots: any other count is refused and nothing is written,
    // as on every backend.
    if (k == 0 || k > kMaxCoefficients)
        return;
    if (k == 1)
    {
        for (unsigned i = 0; i < n; ++i)
            out[i] = c[0];
        return;
    }
    alignas(32) Vec<T> table[kMaxCoefficients];
    for (unsigned j = 0; j < k; ++j)
        table[j] = broadcast(c[j]);
    mapBlocks<T, kLanes<T>>(
        n, out,
        [&](auto al, unsigned i) {
            const auto x = load(al, a + i);
            auto acc = table[k - 1];
            auto power = x;
            for (unsigned j = k - 1; j-- > 0;)
            {
                acc = Products::mulAdd(power, table[j], acc);
                power = mul(x, power);
            }
            return acc;
        },
        [&](unsigned i) {
            const T x = a[i];
            T acc = c[k - 1];
            T power = x;
            for (unsigned j = k - 1; j-- > 0;)
            {
                acc = Products::mulAdd(power, c[j], acc);
                power = x * power;
            }
            out[i] = acc;
        },
        a);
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
