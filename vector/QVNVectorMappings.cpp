// Composite functions of the exported API: wrapping and mirroring, polar and complex
// conversions, range mapping, table reads over ranges and the inclusive running sum.
// Each step runs over the whole array before the next.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

#include "vector/platform/QVNPlatformMath.h"
#include "vector/platform/QVNPlatformVector.h"

#include <cmath>

namespace
{
// Builds larger array operations from simpler passes, some through the gQVNSIMD implementation
// pointer and some through qvnplatform. The public overloads pick float or double and forward to
// the templates, or build a TableMapping first for table reads. Intermediate results live in the
// caller's output arrays, so an input that a later pass reads must not share memory with an output
// that an earlier pass has written. gQVNSIMD is used without a check and has to be set before
// these functions are called.
template <typename T>
void constantMod(const T* a, T m, T* out, unsigned n)
{
    // Only this pass reads a, so out may be a itself. With a = 7 and m = 2 the three passes give
    // 3.5, 0.5 and 1. A zero m makes the reciprocal infinite.
    gQVNSIMD->vsMul(a, T(1) / m, out, n);
    qvnplatform::vfrac(out, out, n);
    gQVNSIMD->vsMul(out, m, out, n);
}

// Subtracts the nearest multiple of 2, which leaves finite values within −1 to 1: 2.6 halves to
// 1.3, rounds to 1, becomes −2 and ends as 0.6, while 1.4 ends as −0.6.
template <typename T>
void clipWrapII(const T* a, T* out, unsigned n)
{
    gQVNSIMD->vsMul(a, T(0.5), out, n);
    qvnplatform::vvnint(out, out, n);
    gQVNSIMD->vsMul(out, T(-2), out, n);
    // Needs the original a after out has been overwritten, so the two arrays must be separate.
    gQVNSIMD->vAdd(out, a, out, n);
}

// Takes the distance from a to the nearest even integer and gives it the sign of a, so values past
// ±1 fold back instead of jumping: 1.4 gives 0.6 and −1.4 gives −0.6. As in clipWrapII, a is read
// after out is written and must be a separate array.
template <typename T>
void clipMirror(const T* a, T* out, unsigned n)
{
    gQVNSIMD->vsMul(a, T(0.5), out, n);
    qvnplatform::vvnint(out, out, n);
    gQVNSIMD->vsMul(out, T(2), out, n);
    gQVNSIMD->vSub(out, a, out, n);
    // Dropping the sign makes the operand order of the subtraction above irrelevant.
    qvnplatform::vabs(out, out, n);
    qvnplatform::vvcopysign(out, a, out, n);
}

// Writes a, work and *offset. The offset is left negated on return, so a caller that passes the
// same variable again starts with the opposite sign.
template <typename T>
void wrapGreaterThan(T* a, T* threshold, T* offset, T* work, unsigned n)
{
    // Copied before any pass writes, so the value stays fixed throughout.
    const T t = *threshold;
    qvnplatform::vthr(a, t, work, n);
    qvnplatform::vneg(work, work, n);
    gQVNSIMD->vsAdd(work, *offset, work, n);
    gQVNSIMD->vAdd(work, a, n);
    *offset = -*offset;
    // The flipped offset cancels the one added through work: with w for the output of vthr, a goes
    // from a + offset − w to a − w.
    gQVNSIMD->vsAdd(a, *offset, a, n);
    // Uses the a just updated, so work ends as a + offset − 2w in terms of the original a.
    gQVNSIMD->vAdd(a, work, work, n);
}

template <typename T>
void polarToCart(const T* mag, const T* phase, T* re, T* im, unsigned n)
{
    // The sine goes to im and the cosine to re. mag is read afterwards, so neither output may be
    // mag.
    qvnplatform::vvsincos(phase, im, re, n);
    gQVNSIMD->vMul(mag, re, n);
    gQVNSIMD->vMul(mag, im, n);
}

// Computes e^re · (cos im + i·sin im). expRe is caller-supplied room for n elements that still
// holds e^re on return; it must be separate from im, outRe and outIm, which are used after it is
// filled.
template <typename T>
void expComplex(const T* re, const T* im, T* expRe, T* outRe, T* outIm, unsigned n)
{
    qvnplatform::vvexp(re, expRe, n);
    qvnplatform::vvsincos(im, outIm, outRe, n);
    gQVNSIMD->vMul(expRe, outRe, n);
    gQVNSIMD->vMul(expRe, outIm, n);
}

template <typename T>
void cartToPolar(const T* re, const T* im, T* mag, T* phase, unsigned n)
{
    // The array passes write mag before the arctangent reads re and im, so they are taken only if
    // mag starts at neither input. Only start addresses are compared: arrays should coincide
    // exactly or not overlap.
    if (mag != re && mag != im)
    {
        qvnplatform::vdist(re, im, mag, n);
        qvnplatform::vvatan2(im, re, phase, n);
        return;
    }
    // The magnitude overwrites an input: element by element, reading both parts first.
    for (unsigned i = 0; i < n; ++i)
    {
        const T r = re[i], m = im[i];
        // Zero input gets phase 0 whatever the signs of its zeros; atan2 alone would give π for a
        // real part of −0.
        phase[i] = (r == T(0) && m == T(0)) ? T(0) : std::atan2(m, r);
        mag[i] = std::sqrt(m * m + r * r);
    }
}

// Linear map without clamping: from 0..10 to 100..200 the slope is 10, so 5 becomes 150 and 12
// becomes 220. The ends of from must differ, because their distance is the divisor.
template <typename T>
void scale(const T* a, QVNRange<T> from, T* out, QVNRange<T> to, unsigned n)
{
    gQVNSIMD->vsAdd(a, -from.start, out, n);
    const T slope = (to.end - to.start) / (from.end - from.start);
    qvnplatform::vsmsa(out, slope, to.start, out, n);
}

// Scale and offset that map `from` onto the table positions `to`.
template <typename T>
struct TableMapping
{
    // From −1..1 to 0..4 the scale is 2 and the offset 2, so −1 lands on 0 and 1 on 4. The fused
    // form computes to.start − from.start · scale with one rounding.
    TableMapping(QVNRange<T> from, QVNRange<T> to)
        : scale((to.end - to.start) / (from.end - from.start)), offset(std::fma(from.start, -scale, to.start))
    {
    }
    // Must stay declared before offset: members initialize in declaration order, and offset is
    // computed from scale.
    T scale;
    T offset;
};

template <typename T>
void rsumMod(T* a, unsigned n)
{
    // One element is already its own running sum, and a[1] below needs a second one.
    if (n < 2)
        return;
    const T first = a[0];
    a[1] += a[0];
    // vrsum leaves a[0] out of its totals, hence the addition into a[1] before and the restore
    // after: 1, 2, 3 becomes 1, 3, 3, the totals are 3 and 6, and the result is 1, 3, 6.
    qvnplatform::vrsum(a, T(1), a, n);
    a[0] = first;
}
} // namespace

void vQVN_vPhaseWrap(const float* a, float period, float* out, unsigned n) { constantMod(a, period, out, n); }
void vQVN_vPhaseWrap(const double* a, double period, double* out, unsigned n) { constantMod(a, period, out, n); }
void vQVN_vConstantMod(const float* a, float m, float* out, unsigned n) { constantMod(a, m, out, n); }
void vQVN_vConstantMod(const double* a, double m, double* out, unsigned n) { constantMod(a, m, out, n); }
void vQVN_vClipWrapII(const float* a, float* out, unsigned n) { clipWrapII(a, out, n); }
void vQVN_vClipWrapII(const double* a, double* out, unsigned n) { clipWrapII(a, out, n); }
void vQVN_vClipMirror(const float* a, float* out, unsigned n) { clipMirror(a, out, n); }
void vQVN_vClipMirror(const double* a, double* out, unsigned n) { clipMirror(a, out, n); }
void vQVN_vWrapGreaterThan(float* a, float* threshold, float* offset, float* work, unsigned n)
{
    wrapGreaterThan(a, threshold, offset, work, n);
}
void vQVN_vWrapGreaterThan(double* a, double* threshold, double* offset, double* work, unsigned n)
{
    wrapGreaterThan(a, threshold, offset, work, n);
}

void vQVN_vPolarToCart(const float* mag, const float* phase, float* re, float* im, unsigned n)
{
    polarToCart(mag, phase, re, im, n);
}
void vQVN_vPolarToCart(const double* mag, const double* phase, double* re, double* im, unsigned n)
{
    polarToCart(mag, phase, re, im, n);
}
void vQVN_vRect(const float* mag, const float* phase, float* re, float* im, unsigned n)
{
    polarToCart(mag, phase, re, im, n);
}
void vQVN_vRect(const double* mag, const double* phase, double* re, double* im, unsigned n)
{
    polarToCart(mag, phase, re, im, n);
}
// Same calculation as vQVN_vRect, with no reduced-accuracy path.
void vQVN_vRectFast(const float* mag, const float* phase, float* re, float* im, unsigned n)
{
    polarToCart(mag, phase, re, im, n);
}
void vQVN_vExpComplex(const float* re, const float* im, float* expRe, float* outRe, float* outIm, unsigned n)
{
    expComplex(re, im, expRe, outRe, outIm, n);
}
void vQVN_vExpComplex(const double* re, const double* im, double* expRe, double* outRe, double* outIm, unsigned n)
{
    expComplex(re, im, expRe, outRe, outIm, n);
}
void vQVN_vCartToPolar(const float* re, const float* im, float* mag, float* phase, unsigned n)
{
    cartToPolar(re, im, mag, phase, n);
}
void vQVN_vCartToPolar(const double* re, const double* im, double* mag, double* phase, unsigned n)
{
    cartToPolar(re, im, mag, phase, n);
}
void vQVN_vCartToPolarFast(const float* re, const float* im, float* mag, float* phase, unsigned n)
{
    cartToPolar(re, im, mag, phase, n);
}

void vQVN_vScale(const float* a, QVNRange<float> from, float* out, QVNRange<float> to, unsigned n)
{
    scale(a, from, out, to, n);
}
void vQVN_vScale(const double* a, QVNRange<double> from, double* out, QVNRange<double> to, unsigned n)
{
    scale(a, from, out, to, n);
}

void vQVN_vTabi(const float* a, QVNRange<float> from, QVNRange<float> to, const float* table, unsigned m, float* out,
                unsigned n)
{
    // The platform routine gives zeros for an empty table.
    const TableMapping<float> map(from, to);
    // The float overload calls the platform routine directly, while the double one goes through
    // gQVNSIMD.
    qvnplatform::vtabi(a, map.scale, map.offset, table, m, out, n);
}
void vQVN_vTabi(const double* a, QVNRange<double> from, QVNRange<double> to, const double* table, unsigned m,
                double* out, unsigned n)
{
    const TableMapping<double> map(from, to);
    gQVNSIMD->vTabi(a, map.scale, map.offset, table, m, out, n);
}
void vQVN_vTabiExtrp(const float* a, QVNRange<float> from, QVNRange<float> to, const float* table, unsigned m,
                     float* out, unsigned n)
{
    const TableMapping<float> map(from, to);
    gQVNSIMD->vTabiExtrp(a, map.scale, map.offset, table, m, out, n);
}
void vQVN_vTabiExtrp(const double* a, QVNRange<double> from, QVNRange<double> to, const double* table, unsigned m,
                     double* out, unsigned n)
{
    const TableMapping<double> map(from, to);
    gQVNSIMD->vTabiExtrp(a, map.scale, map.offset, table, m, out, n);
}

void vQVN_vrsumMod(float* a, unsigned n) { rsumMod(a, n); }
void vQVN_vrsumMod(double* a, unsigned n) { rsumMod(a, n); }
