#pragma once

// Clipping, thresholds, maxima, sign split and the triangle shapes, for any register width.
// Every output is an input or a scalar (or one with its sign bit changed), except the
// triangle's two products. Selection uses the hardware rule: maxOf(p, q) is p when p > q,
// otherwise q, so NaNs and ties resolve by operand order. Include after the lane
// headers of the widths used, and after ElementwiseKernels.h.

namespace
{
template <unsigned W, unsigned Step, typename T>
void clipKernel(const T* a, T lo, T hi, T* out, unsigned n)
{
    const auto vlo = Lanes<W>::broadcast(lo), vhi = Lanes<W>::broadcast(hi);
    unaryOp<W, Step>(
        a, out, n, [=](auto x) { return min(max(x, vlo), vhi); },
        [=](T x) { return minOf(maxOf(x, lo), hi); });
}

// x where thr <= x (ordered), otherwise thr.
template <unsigned W, unsigned Step, typename T>
void thresholdKernel(const T* a, T thr, T* out, unsigned n)
{
    const auto vthr = Lanes<W>::broadcast(thr);
    unaryOp<W, Step>(
        a, out, n, [=](auto x) { return select(lessEqual(vthr, x), x, vthr); },
        [=](T x) { return thr <= x ? x : thr; });
}

// c where thr <= x (ordered), otherwise c with its sign bit inverted.
template <unsigned W, unsigned Step, typename T>
void thresholdToConstantKernel(const T* a, T thr, T c, T* out, unsigned n)
{
    const T negC = flipSign(c);
    const auto vthr = Lanes<W>::broadcast(thr), vc = Lanes<W>::broadcast(c), vnegC = Lanes<W>::broadcast(negC);
    unaryOp<W, Step>(
        a, out, n, [=](auto x) { return select(lessEqual(vthr, x), vc, vnegC); },
        [=](T x) { return thr <= x ? c : negC; });
}

// greater-of(|x|, thr) given the sign bit of x.
template <unsigned W, unsigned Step, typename T>
void signedThresholdKernel(const T* a, T thr, T* out, unsigned n)
{
    const auto sign = Lanes<W>::broadcast(scalarWithBits<T>(kSignBit<T>));
    const auto vthr = Lanes<W>::broadcast(thr);
    unaryOp<W, Step>(
        a, out, n,
        [=](auto x) { return bitOr(bitAndNot(sign, max(bitAndNot(sign, x), vthr)), bitAnd(sign, x)); },
        [=](T x) { return withSignOf(maxOf(magnitude(x), thr), x); });
}

template <unsigned W, unsigned Step, typename T>
void maxKernel(const T* a, const T* b, T* out, unsigned n)
{
    binaryOp<W, Step>(
        a, b, out, n, [](auto x, auto y) { return max(x, y); }, [](T x, T y) { return maxOf(x, y); });
}

template <unsigned W, unsigned Step, typename T>
void maxMagnitudeKernel(const T* a, const T* b, T* out, unsigned n)
{
    const auto sign = Lanes<W>::broadcast(scalarWithBits<T>(kSignBit<T>));
    binaryOp<W, Step>(
        a, b, out, n, [=](auto x, auto y) { return max(bitAndNot(sign, x), bitAndNot(sign, y)); },
        [](T x, T y) { return maxOf(magnitude(x), magnitude(y)); });
}

// P takes x where 0 <= x (ordered), else +0; N takes +0 there, else x or −x.
template <unsigned W, unsigned Step, typename T>
void signSplitKernel(const T* a, T* positive, T* negative, unsigned n, bool magnitudes)
{
    using L = Lanes<W>;
    const auto zero = L::broadcast(T(0));
    const auto flip = L::broadcast(magnitudes ? scalarWithBits<T>(kSignBit<T>) : T(0));
    const Bits<T> flipBits = magnitudes ? kSignBit<T> : 0;
    runBlocks<W, T, Step>(
        n,
        [=](auto al, std::ptrdiff_t i) {
            const auto x = L::load(al, a + i);
            const auto nonNegative = lessEqual(zero, x);
            L::store(al, positive + i, bitAnd(nonNegative, x));
            L::store(al, negative + i, bitAndNot(nonNegative, bitXor(x, flip)));
        },
        [=](std::ptrdiff_t i) {
            const T x = a[i];
            const bool nonNegative = T(0) <= x;
            positive[i] = nonNegative ? x : T(0);
            negative[i] = nonNegative ? T(0) : __builtin_bit_cast(T, Bits<T>(__builtin_bit_cast(Bits<T>, x) ^ flipBits));
        },
        a, positive, negative);
}

// (amp + amp)·|k − rate·x|, k the nearest integer: ties to even in the vectors, away from
// zero in the tail; only the distance is used, so both agree.
template <unsigned W, unsigned Step, typename T>
void triangleKernel(const T* a, T amp, T rate, T* out, unsigned n)
{
    const T twoA = amp + amp;
    const auto vTwoA = Lanes<W>::broadcast(twoA), vRate = Lanes<W>::broadcast(rate);
    const auto sign = Lanes<W>::broadcast(scalarWithBits<T>(kSignBit<T>));
    unaryOp<W, Step>(
        a, out, n,
        [=](auto x) {
            const auto h = mul(vRate, x);
            return mul(vTwoA, bitAndNot(sign, sub(roundWith<_MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC>(h), h)));
        },
        [=](T x) {
            const T h = rate * x;
            return twoA * magnitude(T(nearestAwayFromZero(h) - h));
        });
}

// 2·|x − k|, k the nearest integer of x: exact.
template <unsigned W, unsigned Step, typename T>
void unitTriangleKernel(const T* a, T* out, unsigned n)
{
    const auto sign = Lanes<W>::broadcast(scalarWithBits<T>(kSignBit<T>));
    unaryOp<W, Step>(
        a, out, n,
        [=](auto x) {
            const auto d = bitAndNot(sign, sub(x, roundWith<_MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC>(x)));
            return add(d, d);
        },
        [](T x) {
            const T d = magnitude(T(x - nearestAwayFromZero(x)));
            return d + d;
        });
}
} // namespace
