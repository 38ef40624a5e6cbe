// Clipping, thresholds and sign operations of the SSE4.1 implementation. Comparisons are
// ordered (false for NaNs); sign and magnitude are bit operations.
#include "vector/backends/sse41/QVNSSE41.h"
#include "vector/backends/sse41/SSE41Bits.h"

namespace
{
template <typename T>
void copySign(const T* a, const T* b, T* out, unsigned n)
{
    const auto mag = magnitudeLanes<T>();
    const auto sign = signLanes<T>();
    runBlocks<T, kRegs1<T>>(
        n,
        [=](auto al, unsigned i) {
            store(al, out + i, bitOr(bitAnd(load(al, a + i), mag), bitAnd(load(al, b + i), sign)));
        },
        [=](unsigned i) { out[i] = withSignOf(a[i], b[i]); }, a, b, out);
}

template <typename T>
void clip(const T* a, T lo, T hi, T* out, unsigned n)
{
    const auto vlo = broadcast(lo), vhi = broadcast(hi);
    runBlocks<T, kRegs4<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, minLanes(maxLanes(load(al, a + i), vlo), vhi)); },
        [=](unsigned i) {
            const T m = a[i] > lo ? a[i] : lo;
            out[i] = m < hi ? m : hi;
        },
        a, out);
}

template <typename T>
void signSplit(const T* a, T* positive, T* negative, unsigned n, bool magnitudes)
{
    const auto zero = broadcast(T(0));
    const auto flip = magnitudes ? signLanes<T>() : zero;
    runBlocks<T, kRegs4<T>>(
        n,
        [=](auto al, unsigned i) {
            const auto v = load(al, a + i);
            const auto nonNegative = lessEqual(zero, v);
            store(al, positive + i, bitAnd(nonNegative, v));
            store(al, negative + i, bitAndNot(nonNegative, bitXor(v, flip)));
        },
        [=](unsigned i) {
            const T v = a[i];
            if (v >= T(0))
            {
                positive[i] = v;
                negative[i] = T(0);
            }
            else
            {
                positive[i] = T(0);
                negative[i] = magnitudes ? flippedSign(v) : v;
            }
        },
        a, positive, negative);
}

template <typename T>
void threshold(const T* a, T t, T* out, unsigned n)
{
    const auto vt = broadcast(t);
    runBlocks<T, kRegs1<T>>(
        n,
        [=](auto al, unsigned i) {
            const auto v = load(al, a + i);
            store(al, out + i, select(lessEqual(vt, v), v, vt));
        },
        [=](unsigned i) { out[i] = t <= a[i] ? a[i] : t; }, a, out);
}

template <typename T>
void threshSignedConst(const T* a, T t, T c, T* out, unsigned n)
{
    const T negC = flippedSign(c);
    const auto vt = broadcast(t), vc = broadcast(c), vnegC = broadcast(negC);
    runBlocks<T, kRegs4<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, select(lessEqual(vt, load(al, a + i)), vc, vnegC)); },
        [=](unsigned i) { out[i] = a[i] >= t ? c : negC; }, a, out);
}

template <typename T>
void signedThreshold(const T* a, T t, T* out, unsigned n)
{
    const auto vt = broadcast(t);
    const auto mag = magnitudeLanes<T>();
    const auto sign = signLanes<T>();
    runBlocks<T, kRegs1<T>>(
        n,
        [=](auto al, unsigned i) {
            const auto v = load(al, a + i);
            const auto m = maxLanes(bitAnd(v, mag), vt);
            store(al, out + i, bitOr(bitAnd(m, mag), bitAnd(v, sign)));
        },
        [=](unsigned i) {
            const T m = magnitude(a[i]) > t ? magnitude(a[i]) : t;
            out[i] = withSignOf(m, a[i]);
        },
        a, out);
}
} // namespace

void QVNSSE41::vCopySign(const float* a, const float* b, float* out, unsigned n) const { copySign(a, b, out, n); }
void QVNSSE41::vCopySign(const double* a, const double* b, double* out, unsigned n) const { copySign(a, b, out, n); }

void QVNSSE41::vClip(const float* a, float lo, float hi, float* out, unsigned n) const { clip(a, lo, hi, out, n); }
void QVNSSE41::vClip(const double* a, double lo, double hi, double* out, unsigned n) const
{
    clip(a, lo, hi, out, n);
}

void QVNSSE41::vSignSplit(const float* a, float* positive, float* negative, unsigned n, bool magnitudes) const
{
    signSplit(a, positive, negative, n, magnitudes);
}
void QVNSSE41::vSignSplit(const double* a, double* positive, double* negative, unsigned n, bool magnitudes) const
{
    signSplit(a, positive, negative, n, magnitudes);
}

void QVNSSE41::vThreshold(const float* a, float t, float* out, unsigned n) const { threshold(a, t, out, n); }
void QVNSSE41::vThreshold(const double* a, double t, double* out, unsigned n) const { threshold(a, t, out, n); }

void QVNSSE41::vThreshSignedConst(const float* a, float t, float c, float* out, unsigned n) const
{
    threshSignedConst(a, t, c, out, n);
}
void QVNSSE41::vThreshSignedConst(const double* a, double t, double c, double* out, unsigned n) const
{
    threshSignedConst(a, t, c, out, n);
}

void QVNSSE41::vSignedThreshold(const float* a, float t, float* out, unsigned n) const
{
    signedThreshold(a, t, out, n);
}
void QVNSSE41::vSignedThreshold(const double* a, double t, double* out, unsigned n) const
{
    signedThreshold(a, t, out, n);
}
