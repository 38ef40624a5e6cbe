#pragma once

// A polynomial at every element, for any register width. Coefficient c[0] belongs to the
// highest power, c[N−1] is the constant term. Not Horner's scheme: the terms enter in
// increasing powers, h = p·c[k] + h fused, each power one more rounded product p = x·p.
// Include after the lane headers of the widths used.

namespace
{
// The coefficients are broadcast once per call into a table of this many vectors.
constexpr unsigned kMaxCoefficients = 64;

template <unsigned W, unsigned Step, typename T>
void polynomialKernel(const T* x, const T* c, unsigned coefficientCount, T* out, unsigned n)
{
    using L = Lanes<W>;
    using V = decltype(L::broadcast(T(0)));
    // No constant term, or more terms than the table holds: refused, out stays as it is.
    if (coefficientCount == 0 || coefficientCount > kMaxCoefficients)
        return;
    const int last = int(coefficientCount) - 1;
    V coefficients[kMaxCoefficients];
    for (int k = 0; k <= last; ++k)
        coefficients[k] = L::broadcast(c[k]);
    runBlocks<W, T, Step>(
        n,
        [&](auto al, std::ptrdiff_t i) {
            const V xv = L::load(al, x + i);
            V h = coefficients[last], p = xv;
            for (int k = last - 1; k >= 0; --k)
            {
                h = fmadd(p, coefficients[k], h);
                p = mul(xv, p);
            }
            L::store(al, out + i, h);
        },
        [&](std::ptrdiff_t i) {
            const T xv = x[i];
            T h = c[last], p = xv;
            for (int k = last - 1; k >= 0; --k)
            {
                h = fused(p, c[k], h);
                p = xv * p;
            }
            out[i] = h;
        },
        x, out);
}
} // namespace
