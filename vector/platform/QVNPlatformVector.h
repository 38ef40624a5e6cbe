#pragma once

// Our own stand-ins for the platform vector routines the library was designed around, with
// the results those routines document. Strides count elements; a negative stride walks
// backwards from the given pointer. Extremes report the first index found in scan order,
// as the index `i · stride` of the element in that walk. Plain loops: any routine with the
// same results may take their place.

#include <cmath>
#include <limits>

namespace qvnplatform
{
// Reductions.

template <typename T>
T sve(const T* a, unsigned n)
{
    T sum = 0;
    for (unsigned i = 0; i < n; ++i)
        sum += a[i];
    return sum;
}

// An empty vector has no mean: 0/0.
template <typename T>
T meanv(const T* a, unsigned n)
{
    return sve(a, n) / static_cast<T>(n);
}

template <typename T>
T rmsqv(const T* a, unsigned n)
{
    T sum = 0;
    for (unsigned i = 0; i < n; ++i)
        sum += a[i] * a[i];
    return std::sqrt(sum / static_cast<T>(n));
}

// Extremes: an empty vector gives −∞ (maximum), +∞ (minimum), 0 (magnitude) at index 0.
// A NaN never wins a comparison.
template <typename T, typename Key, typename Better>
void extremeWithIndex(const T* a, long stride, T start, Key key, Better better, T* out, long* index, unsigned n)
{
    T best = start;
    long at = 0;
    for (unsigned i = 0; i < n; ++i)
    {
        const T v = key(a[long(i) * stride]);
        if (better(v, best))
        {
            best = v;
            at = long(i) * stride;
        }
    }
    *out = best;
    *index = at;
}

template <typename T>
void maxvi(const T* a, long stride, T* out, long* index, unsigned n)
{
    extremeWithIndex(
        a, stride, -std::numeric_limits<T>::infinity(), [](T v) { return v; },
        [](T v, T best) { return v > best; }, out, index, n);
}

template <typename T>
void minvi(const T* a, long stride, T* out, long* index, unsigned n)
{
    extremeWithIndex(
        a, stride, std::numeric_limits<T>::infinity(), [](T v) { return v; },
        [](T v, T best) { return v < best; }, out, index, n);
}

template <typename T>
void maxmgvi(const T* a, long stride, T* out, long* index, unsigned n)
{
    extremeWithIndex(
        a, stride, T(0), [](T v) { return std::fabs(v); }, [](T v, T best) { return v > best; }, out,
        index, n);
}

template <typename T>
T maxv(const T* a, unsigned n)
{
    T out;
    long index;
    maxvi(a, 1, &out, &index, n);
    return out;
}

template <typename T>
T minv(const T* a, unsigned n)
{
    T out;
    long index;
    minvi(a, 1, &out, &index, n);
    return out;
}

template <typename T>
T maxmgv(const T* a, unsigned n)
{
    T out;
    long index;
    maxmgvi(a, 1, &out, &index, n);
    return out;
}

// Element-wise.

template <typename T, typename F>
void map(const T* a, T* out, unsigned n, F f)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = f(a[i]);
}

template <typename T>
void vabs(const T* a, T* out, unsigned n)
{
    map(a, out, n, [](T v) { return std::fabs(v); });
}

template <typename T>
void vneg(const T* a, T* out, unsigned n)
{
    map(a, out, n, [](T v) { return -v; });
}

// out = a / divisor; the divisor comes first, as in the routine it stands for.
template <typename T>
void vdiv(const T* divisor, const T* a, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] / divisor[i];
}

template <typename T>
void vsdiv(const T* a, T s, T* out, unsigned n)
{
    map(a, out, n, [=](T v) { return v / s; });
}

template <typename T>
void vadd(const T* a, long strideA, const T* b, long strideB, T* out, long strideOut, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[long(i) * strideOut] = a[long(i) * strideA] + b[long(i) * strideB];
}

// Integer sum, wrapping modulo 2^32.
inline void vaddi(const int* a, const int* b, int* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = static_cast<int>(static_cast<unsigned>(a[i]) + static_cast<unsigned>(b[i]));
}

// out = (a + b) · s
template <typename T>
void vasm(const T* a, const T* b, T s, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = (a[i] + b[i]) * s;
}

// out = a · s1 + s2
template <typename T>
void vsmsa(const T* a, T s1, T s2, T* out, unsigned n)
{
    map(a, out, n, [=](T v) { return v * s1 + s2; });
}

// out = a · b − c
template <typename T>
void vmsb(const T* a, const T* b, const T* c, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] * b[i] - c[i];
}

// out = first + s · (second − first)
template <typename T>
void vintb(const T* first, const T* second, T s, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = first[i] + s * (second[i] - first[i]);
}

template <typename T>
void vmax(const T* a, const T* b, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] >= b[i] ? a[i] : b[i];
}

template <typename T>
void vmin(const T* a, const T* b, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] <= b[i] ? a[i] : b[i];
}

// The larger magnitude, as a magnitude.
template <typename T>
void vmaxmg(const T* a, const T* b, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        const T ma = std::fabs(a[i]), mb = std::fabs(b[i]);
        out[i] = ma >= mb ? ma : mb;
    }
}

// out = a where a ≥ t, else t.
template <typename T>
void vthr(const T* a, T t, T* out, unsigned n)
{
    map(a, out, n, [=](T v) { return v >= t ? v : t; });
}

// out = a where a ≥ t, else 0.
template <typename T>
void vthres(const T* a, T t, T* out, unsigned n)
{
    map(a, out, n, [=](T v) { return v >= t ? v : T(0); });
}

// out = +c where a ≥ t, else −c.
template <typename T>
void vthrsc(const T* a, T t, T c, T* out, unsigned n)
{
    map(a, out, n, [=](T v) { return v >= t ? c : -c; });
}

template <typename T>
void vclip(const T* a, T lo, T hi, T* out, unsigned n)
{
    map(a, out, n, [=](T v) { return v < lo ? lo : (v > hi ? hi : v); });
}

// out = a − trunc(a), with the sign of a.
template <typename T>
void vfrac(const T* a, T* out, unsigned n)
{
    map(a, out, n, [](T v) { return v - std::trunc(v); });
}

// out = √(a² + b²)
template <typename T>
void vdist(const T* a, const T* b, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = std::sqrt(a[i] * a[i] + b[i] * b[i]);
}

// out = a[trunc(position)]
template <typename T>
void vindex(const T* a, const T* positions, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[static_cast<long>(positions[i])];
}

template <typename T>
void vrvrs(T* a, unsigned n)
{
    for (unsigned i = 0, j = n; i + 1 < j; ++i, --j)
    {
        const T t = a[i];
        a[i] = a[j - 1];
        a[j - 1] = t;
    }
}

// out[i] = a[i] + … + a[i + width − 1], for n outputs.
template <typename T>
void vswsum(const T* a, T* out, unsigned n, unsigned width)
{
    for (unsigned i = 0; i < n; ++i)
    {
        T sum = 0;
        for (unsigned k = 0; k < width; ++k)
            sum += a[i + k];
        out[i] = sum;
    }
}

// out[0] = 0, out[i] = s · (a[1] + … + a[i]): the first input element is not used.
template <typename T>
void vrsum(const T* a, T s, T* out, unsigned n)
{
    T sum = 0;
    for (unsigned i = 0; i < n; ++i)
    {
        if (i > 0)
            sum += a[i];
        out[i] = s * sum;
    }
}

// out[i] = Σ over k < length of a[(i + k) · strideA] · f[k · strideF]: correlation, or
// convolution when f points at the filter's last element with a negative stride.
template <typename T>
void conv(const T* a, long strideA, const T* f, long strideF, T* out, long strideOut, unsigned n, unsigned length)
{
    for (unsigned i = 0; i < n; ++i)
    {
        T sum = 0;
        for (unsigned k = 0; k < length; ++k)
            sum += a[long(i + k) * strideA] * f[long(k) * strideF];
        out[long(i) * strideOut] = sum;
    }
}

// The table of m entries read at scale · a + offset, clamped to 0 … m − 1, with linear
// interpolation between neighbouring entries.
template <typename T>
void vtabi(const T* a, T scale, T offset, const T* table, unsigned m, T* out, unsigned n)
{
    if (m == 0) // nothing to read: zeros, like the range form
    {
        for (unsigned i = 0; i < n; ++i)
            out[i] = T(0);
        return;
    }
    const T last = static_cast<T>(m - 1);
    for (unsigned i = 0; i < n; ++i)
    {
        T p = a[i] * scale + offset;
        p = !(p > 0) ? T(0) : (p > last ? last : p); // a NaN position reads entry 0
        const unsigned q = static_cast<unsigned>(p);
        if (q + 1 >= m)
        {
            out[i] = table[m - 1];
            continue;
        }
        const T r = p - static_cast<T>(q);
        out[i] = table[q] + r * (table[q + 1] - table[q]);
    }
}

// Linear interpolation of a table at fractional positions; no bound is applied.
template <typename T>
void vlint(const T* table, const T* positions, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        const long q = static_cast<long>(positions[i]);
        const T r = positions[i] - static_cast<T>(q);
        out[i] = table[q] + r * (table[q + 1] - table[q]);
    }
}

// Quadratic interpolation through the entries before, at and after each position (the
// entry at index 1 at the least); no upper bound is applied.
template <typename T>
void vqint(const T* table, const T* positions, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        long q = static_cast<long>(positions[i]);
        if (q < 1)
            q = 1;
        const T r = positions[i] - static_cast<T>(q);
        const T r2 = r * r;
        out[i] = T(0.5) * ((r2 - r) * table[q - 1] + T(2) * (T(1) - r2) * table[q] + (r2 + r) * table[q + 1]);
    }
}

// out[i] = start + i · step
template <typename T>
void vramp(T start, T step, T* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = start + static_cast<T>(i) * step;
}

// Split {re, im} to interleaved pairs.
template <typename T>
void ztoc(const T* re, const T* im, T* interleaved, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        interleaved[2 * i] = re[i];
        interleaved[2 * i + 1] = im[i];
    }
}

// The plain complex product of split vectors; reads a pair before writing it.
template <typename T>
void zvmul(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* outRe, T* outIm, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        const T ar = aRe[i], ai = aIm[i], br = bRe[i], bi = bIm[i];
        outRe[i] = ar * br - ai * bi;
        outIm[i] = ar * bi + ai * br;
    }
}

template <typename T>
void zvabs(const T* re, const T* im, T* out, unsigned n)
{
    vdist(re, im, out, n);
}

template <typename T>
void vclr(T* a, long stride, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        a[long(i) * stride] = T(0);
}

template <typename T>
void vfilli(T value, T* out, long stride, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[long(i) * stride] = value;
}
} // namespace qvnplatform
