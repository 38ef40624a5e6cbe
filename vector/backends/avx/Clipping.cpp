// Clipping, thresholds and maxima. Selections follow the packed maximum and minimum (the
// second operand on a tie or a NaN); magnitudes are bit operations. Nothing here
// multiplies, so both classes give the same bits.
#include "vector/backends/avx/AVXBackend.h"

namespace
{
template <typename T>
void clip(const T* a, T lo, T hi, T* out, unsigned n)
{
    const auto vlo = broadcast(lo), vhi = broadcast(hi);
    // The order of operands and steps decides the special cases. A NaN element becomes lo in the
    // inner maximum, then passes the minimum when lo ≤ hi. If lo exceeds hi, each element ends up
    // as hi.
    unary<T, kFour<T>>(
        a, out, n, [=](auto v) { return min(max(v, vlo), vhi); }, [=](T v) { return minOf(maxOf(v, lo), hi); });
}

// Raises elements below t to t. An element equal to t passes, and a NaN fails the comparison and
// becomes t.
template <typename T>
void threshold(const T* a, T t, T* out, unsigned n)
{
    const auto vt = broadcast(t);
    // A packed maximum would not do in either operand order: max(v, vt) returns t on a tie,
    // turning −0 into +0 for t = +0, and max(vt, v) would let a NaN element through.
    unary<T, kOne<T>>(
        a, out, n, [=](auto v) { return select(lessEqual(vt, v), v, vt); }, [=](T v) { return t <= v ? v : t; });
}

// Magnitudes above t pass, the others become t; the element's sign bit is kept either way.
template <typename T>
void signedThreshold(const T* a, T t, T* out, unsigned n)
{
    const auto vt = broadcast(t);
    const auto mag = magnitudeLanes<T>(), sign = signLanes<T>();
    // With t = 0.5, −0.2 becomes −0.5 and −2 stays −2. The OR can set a sign but not clear one, so
    // it needs a maximum whose sign bit is clear.
    unary<T, kOne<T>>(
        a, out, n, [=](auto v) { return bitOr(max(bitAnd(v, mag), vt), bitAnd(v, sign)); },
        [=](T v) { return orSignOf(maxOf(magnitude(v), t), v); });
}

template <typename T>
void threshSignedConst(const T* a, T t, T c, T* out, unsigned n)
{
    // Negated once, so blocks and tail write the same constant; for c = 0 the elements below t get
    // −0.
    const T negated = flipSign(c);
    const auto vt = broadcast(t), vc = broadcast(c), vneg = broadcast(negated);
    // Compares the signed element, not its magnitude. With t = 0.5 and c = 2, 0.5 gives 2, while
    // 0.4, −3 and NaN give −2.
    unary<T, kFour<T>>(
        a, out, n, [=](auto v) { return select(lessEqual(vt, v), vc, vneg); },
        [=](T v) { return t <= v ? c : negated; });
}

template <typename T>
void maxEach(const T* a, const T* b, T* out, unsigned n)
{
    // Not symmetric: a NaN in a yields b's element, but a NaN in b yields NaN. Swapping the
    // operands would change those results.
    binary<T, kOne<T>>(
        a, b, out, n, [](auto x, auto y) { return max(x, y); }, [](T x, T y) { return maxOf(x, y); });
}

template <typename T>
void maxMagEach(const T* a, const T* b, T* out, unsigned n)
{
    const auto mag = magnitudeLanes<T>();
    // The result is the larger magnitude without its sign: −5 and 3 give 5, not −5.
    binary<T, kOne<T>>(
        a, b, out, n, [=](auto x, auto y) { return max(bitAnd(x, mag), bitAnd(y, mag)); },
        [](T x, T y) { return maxOf(magnitude(x), magnitude(y)); });
}
} // namespace

void Backend::vClip(const float* a, float lo, float hi, float* out, unsigned n) const { clip(a, lo, hi, out, n); }
void Backend::vClip(const double* a, double lo, double hi, double* out, unsigned n) const
{
    clip(a, lo, hi, out, n);
}
void Backend::vThreshold(const float* a, float t, float* out, unsigned n) const { threshold(a, t, out, n); }
void Backend::vThreshold(const double* a, double t, double* out, unsigned n) const { threshold(a, t, out, n); }
void Backend::vSignedThreshold(const float* a, float t, float* out, unsigned n) const
{
    signedThreshold(a, t, out, n);
}
void Backend::vSignedThreshold(const double* a, double t, double* out, unsigned n) const
{
    signedThreshold(a, t, out, n);
}
void Backend::vThreshSignedConst(const float* a, float t, float c, float* out, unsigned n) const
{
    threshSignedConst(a, t, c, out, n);
}
void Backend::vThreshSignedConst(const double* a, double t, double c, double* out, unsigned n) const
{
    threshSignedConst(a, t, c, out, n);
}
void Backend::vMax(const float* a, const float* b, float* out, unsigned n) const { maxEach(a, b, out, n); }
void Backend::vMax(const double* a, const double* b, double* out, unsigned n) const { maxEach(a, b, out, n); }
void Backend::vMaxMag(const float* a, const float* b, float* out, unsigned n) const { maxMagEach(a, b, out, n); }
void Backend::vMaxMag(const double* a, const double* b, double* out, unsigned n) const { maxMagEach(a, b, out, n); }
