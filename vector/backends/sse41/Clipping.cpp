// Clipping, thresholds and maxima of the SSE4.1 implementation. Comparisons are ordered
// (false for NaNs); magnitudes are bit operations.
#include "vector/backends/sse41/SSE41Backend.h"

namespace
{
// Limits array elements against constants or against another array, with a vector form for full
// blocks and a scalar form for the tail. The public methods only pass their arguments to the
// helper templates here, which broadcast any limits once and hand both forms to runBlocks. The
// order of operands in a comparison matters, since it decides which value survives a tie or a NaN,
// and the two forms have to agree on it.
template <typename T>
void clip(const T* a, T lo, T hi, T* out, unsigned n)
{
    const auto vlo = broadcast(lo), vhi = broadcast(hi);
    runBlocks<T, kFour<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, min(max(load(al, a + i), vlo), vhi)); },
        [=](unsigned i) {
            // A NaN fails the test and becomes lo. The lower limit is applied first, so if lo is
            // above hi the result is hi.
            const T m = a[i] > lo ? a[i] : lo;
            out[i] = m < hi ? m : hi;
        },
        a, out);
}

// Raises elements below t to t. A NaN also comes out as t, because the comparison with it is
// false.
template <typename T>
void threshold(const T* a, T t, T* out, unsigned n)
{
    const auto vt = broadcast(t);
    runBlocks<T, kOne<T>>(
        n,
        [=](auto al, unsigned i) {
            const auto v = load(al, a + i);
            store(al, out + i, select(lessEqual(vt, v), v, vt));
        },
        [=](unsigned i) { out[i] = t <= a[i] ? a[i] : t; }, a, out);
}

// Yields c where the element is at least t, otherwise c with its sign flipped, which a NaN element
// gets as well. With t = 0 and c = 1, inputs -2, 0 and 5 give -1, 1 and 1.
template <typename T>
void threshSignedConst(const T* a, T t, T c, T* out, unsigned n)
{
    const T negC = flipSign(c);
    const auto vt = broadcast(t), vc = broadcast(c), vnegC = broadcast(negC);
    runBlocks<T, kFour<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, select(lessEqual(vt, load(al, a + i)), vc, vnegC)); },
        [=](unsigned i) { out[i] = a[i] >= t ? c : negC; }, a, out);
}

// Raises the magnitude to at least t and puts the original sign back: with t = 0.5, -0.2 becomes
// -0.5 and -0.8 stays.
template <typename T>
void signedThreshold(const T* a, T t, T* out, unsigned n)
{
    const auto vt = broadcast(t);
    const auto mag = magnitudeLanes<T>();
    const auto sign = signLanes<T>();
    runBlocks<T, kOne<T>>(
        n,
        [=](auto al, unsigned i) {
            const auto v = load(al, a + i);
            const auto m = max(bitAnd(v, mag), vt);
            // m can carry the sign of t, for example when t is -0.0 and the element is zero, so it
            // is masked before the sign of v is joined.
            store(al, out + i, bitOr(bitAnd(m, mag), bitAnd(v, sign)));
        },
        [=](unsigned i) {
            const T m = magnitude(a[i]) > t ? magnitude(a[i]) : t;
            out[i] = withSignOf(m, a[i]);
        },
        a, out);
}

// The test is strict, so a tie or a NaN in either array yields b: a NaN in a is dropped, one in b
// is kept.
template <typename T>
void maxEach(const T* a, const T* b, T* out, unsigned n)
{
    runBlocks<T, kOne<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, max(load(al, a + i), load(al, b + i))); },
        [=](unsigned i) { out[i] = a[i] > b[i] ? a[i] : b[i]; }, a, b, out);
}

// Returns the larger magnitude, not the signed element that had it: -3 and 2 give 3.
template <typename T>
void maxMagEach(const T* a, const T* b, T* out, unsigned n)
{
    const auto mag = magnitudeLanes<T>();
    runBlocks<T, kOne<T>>(
        n,
        [=](auto al, unsigned i) {
            store(al, out + i, max(bitAnd(load(al, a + i), mag), bitAnd(load(al, b + i), mag)));
        },
        [=](unsigned i) {
            const T x = magnitude(a[i]), y = magnitude(b[i]);
            out[i] = x > y ? x : y;
        },
        a, b, out);
}
} // namespace

void Backend::vClip(const float* a, float lo, float hi, float* out, unsigned n) const { clip(a, lo, hi, out, n); }
void Backend::vClip(const double* a, double lo, double hi, double* out, unsigned n) const
{
    clip(a, lo, hi, out, n);
}
void Backend::vThreshold(const float* a, float t, float* out, unsigned n) const { threshold(a, t, out, n); }
void Backend::vThreshold(const double* a, double t, double* out, unsigned n) const { threshold(a, t, out, n); }
void Backend::vThreshSignedConst(const float* a, float t, float c, float* out, unsigned n) const
{
    threshSignedConst(a, t, c, out, n);
}
void Backend::vThreshSignedConst(const double* a, double t, double c, double* out, unsigned n) const
{
    threshSignedConst(a, t, c, out, n);
}
void Backend::vSignedThreshold(const float* a, float t, float* out, unsigned n) const
{
    signedThreshold(a, t, out, n);
}
void Backend::vSignedThreshold(const double* a, double t, double* out, unsigned n) const
{
    signedThreshold(a, t, out, n);
}
void Backend::vMax(const float* a, const float* b, float* out, unsigned n) const { maxEach(a, b, out, n); }
void Backend::vMax(const double* a, const double* b, double* out, unsigned n) const { maxEach(a, b, out, n); }
void Backend::vMaxMag(const float* a, const float* b, float* out, unsigned n) const { maxMagEach(a, b, out, n); }
void Backend::vMaxMag(const double* a, const double* b, double* out, unsigned n) const
{
    maxMagEach(a, b, out, n);
}
