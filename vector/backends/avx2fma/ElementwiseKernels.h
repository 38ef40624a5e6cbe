/*
 * Applies one formula to every element of its input arrays, by registers in the block part and one
 * value at a time in the tail. Most kernels build a pair of lambdas, one over registers and one
 * over single values, and hand it to the adapter for their number of input arrays; the adapter
 * adds the loads and stores and passes control to runBlocks. An element's index, n and Step decide
 * which lambda computes it, so a change to the operand order or rounding of one belongs in the
 * other too. Scalar parameters are broadcast once, before the loop.
 */
#pragma once

// Element-wise arithmetic, multiply-add compounds, crossfade and mid/side, written once for
// any register width: the AVX2+FMA backend instantiates them at 256 bits, the AVX-512
// backend at 512 bits for its wide operations and at 256 bits for the rest, so the two give
// the same bits wherever their widths and steps agree. Include after the lane headers of the
// widths used (AVX2Lanes.h, AVX512Lanes.h): the calls below bind to the overloads declared
// before this point.

#include <cstdint>
#include <cstring>

namespace
{
// Reinterprets the pattern without numeric conversion, so both types must have the same size. The
// sign-bit pattern becomes -0.0 here, where an ordinary cast would give a large number.
template <typename T>
T scalarWithBits(Bits<T> bits)
{
    return __builtin_bit_cast(T, bits);
}

// W and Step are given by the caller, the other parameters are deduced. Each register is loaded
// before the store at the same index, so out may be a itself; an out shifted against a by a few
// elements can overwrite input still to be read.
template <unsigned W, unsigned Step, typename T, typename V, typename S>
void unaryOp(const T* a, T* out, unsigned n, V vectorOp, S scalarOp)
{
    using L = Lanes<W>;
    // The same tag al governs the load and the store, so it has to hold for both arrays; that is
    // why both pointers follow the lambdas.
    runBlocks<W, T, Step>(
        n, [=](auto al, std::ptrdiff_t i) { L::store(al, out + i, vectorOp(L::load(al, a + i))); },
        [=](std::ptrdiff_t i) { out[i] = scalarOp(a[i]); }, a, out);
}

// vectorOp and scalarOp receive the element of a first and that of b second, which matters for
// subtraction, division and sign copying.
template <unsigned W, unsigned Step, typename T, typename V, typename S>
void binaryOp(const T* a, const T* b, T* out, unsigned n, V vectorOp, S scalarOp)
{
    using L = Lanes<W>;
    runBlocks<W, T, Step>(
        n, [=](auto al, std::ptrdiff_t i) { L::store(al, out + i, vectorOp(L::load(al, a + i), L::load(al, b + i))); },
        [=](std::ptrdiff_t i) { out[i] = scalarOp(a[i], b[i]); }, a, b, out);
}

template <unsigned W, unsigned Step, typename T, typename V, typename S>
void ternaryOp(const T* a, const T* b, const T* c, T* out, unsigned n, V vectorOp, S scalarOp)
{
    using L = Lanes<W>;
    runBlocks<W, T, Step>(
        n,
        [=](auto al, std::ptrdiff_t i) {
            L::store(al, out + i, vectorOp(L::load(al, a + i), L::load(al, b + i), L::load(al, c + i)));
        },
        [=](std::ptrdiff_t i) { out[i] = scalarOp(a[i], b[i], c[i]); }, a, b, c, out);
}

template <unsigned W, unsigned Step, typename T, typename V, typename S>
void quaternaryOp(const T* a, const T* b, const T* c, const T* d, T* out, unsigned n, V vectorOp, S scalarOp)
{
    using L = Lanes<W>;
    runBlocks<W, T, Step>(
        n,
        [=](auto al, std::ptrdiff_t i) {
            L::store(al, out + i,
                     vectorOp(L::load(al, a + i), L::load(al, b + i), L::load(al, c + i), L::load(al, d + i)));
        },
        [=](std::ptrdiff_t i) { out[i] = scalarOp(a[i], b[i], c[i], d[i]); }, a, b, c, d, out);
}

// ---- Frame: fill and clear ----

template <unsigned W, unsigned Step, typename T>
void fillKernel(T* out, T value, unsigned n)
{
    // Made once outside the lambda, which captures the finished register by value.
    const auto v = Lanes<W>::broadcast(value);
    runBlocks<W, T, Step>(
        n, [=](auto al, std::ptrdiff_t i) { Lanes<W>::store(al, out + i, v); },
        [=](std::ptrdiff_t i) { out[i] = value; }, out);
}

// The block part and the tail as two bulk zeroings; their union is the whole array.
template <unsigned Step, typename T>
void clearKernel(T* out, unsigned n)
{
    // With n = 37 and Step = 16 the remainder is 5, so 32 elements are cleared first and then 5.
    const unsigned blockEnd = n - n % Step;
    // For n below Step only the second call runs; for n = 0 neither does, so memset never sees the
    // pointer of an empty array.
    if (blockEnd != 0)
        std::memset(out, 0, sizeof(T) * blockEnd);
    if (n != blockEnd)
        std::memset(out + blockEnd, 0, sizeof(T) * (n - blockEnd));
}

// ---- Element-wise arithmetic: one rounding per operation, never fused ----

template <unsigned W, unsigned Step, typename T>
void scalarTimesKernel(const T* a, T s, T* out, unsigned n)
{
    const auto vs = Lanes<W>::broadcast(s);
    unaryOp<W, Step>(
        a, out, n, [=](auto v) { return mul(vs, v); }, [=](T x) { return mul(s, x); });
}

template <unsigned W, unsigned Step, typename T>
void scalarPlusKernel(const T* a, T s, T* out, unsigned n)
{
    const auto vs = Lanes<W>::broadcast(s);
    unaryOp<W, Step>(
        a, out, n, [=](auto v) { return add(vs, v); }, [=](T x) { return add(s, x); });
}

template <unsigned W, unsigned Step, typename T>
void scalarOverKernel(T s, const T* a, T* out, unsigned n)
{
    // The scalar is the dividend: a zero element gives an infinity, or NaN when s is zero as well.
    const auto vs = Lanes<W>::broadcast(s);
    unaryOp<W, Step>(
        a, out, n, [=](auto v) { return div(vs, v); }, [=](T x) { return s / x; });
}

template <unsigned W, unsigned Step, typename T>
void overScalarKernel(const T* a, T s, T* out, unsigned n)
{
    // A true division by s, not a product with 1 / s, which would round twice: in double, 49 × (1
    // / 49) falls just short of 1, while 49 / 49 is exactly 1.
    const auto vs = Lanes<W>::broadcast(s);
    unaryOp<W, Step>(
        a, out, n, [=](auto v) { return div(v, vs); }, [=](T x) { return x / s; });
}

template <unsigned W, unsigned Step, typename T>
void addKernel(const T* a, const T* b, T* out, unsigned n)
{
    binaryOp<W, Step>(
        a, b, out, n, [](auto x, auto y) { return add(x, y); }, [](T x, T y) { return add(x, y); });
}

template <unsigned W, unsigned Step, typename T>
void subKernel(const T* a, const T* b, T* out, unsigned n)
{
    binaryOp<W, Step>(
        a, b, out, n, [](auto x, auto y) { return sub(x, y); }, [](T x, T y) { return x - y; });
}

template <unsigned W, unsigned Step, typename T>
void mulKernel(const T* a, const T* b, T* out, unsigned n)
{
    binaryOp<W, Step>(
        a, b, out, n, [](auto x, auto y) { return mul(x, y); }, [](T x, T y) { return mul(x, y); });
}

template <unsigned W, unsigned Step, typename T>
void divKernel(const T* a, const T* b, T* out, unsigned n)
{
    binaryOp<W, Step>(
        a, b, out, n, [](auto x, auto y) { return div(x, y); }, [](T x, T y) { return x / y; });
}

template <unsigned W, unsigned Step, typename T>
void squareKernel(const T* a, T* out, unsigned n)
{
    unaryOp<W, Step>(
        a, out, n, [](auto v) { return mul(v, v); }, [](T x) { return x * x; });
}

// Sign-bit operations move bits only: denormals, infinities and NaN payloads pass through.
template <unsigned W, unsigned Step, typename T>
void negateKernel(const T* a, T* out, unsigned n)
{
    // Exclusive-or with this mask toggles the sign alone, so +0 becomes -0; computing 0 - x would
    // return +0 there.
    const auto sign = Lanes<W>::broadcast(scalarWithBits<T>(kSignBit<T>));
    unaryOp<W, Step>(
        a, out, n, [=](auto v) { return bitXor(v, sign); },
        [](T x) { return flipSign(x); });
}

template <unsigned W, unsigned Step, typename T>
void magnitudeKernel(const T* a, T* out, unsigned n)
{
    // bitAndNot clears in its second operand the bits set in the first, so the mask goes first;
    // swapped, it would return what is left of the mask.
    const auto sign = Lanes<W>::broadcast(scalarWithBits<T>(kSignBit<T>));
    unaryOp<W, Step>(
        a, out, n, [=](auto v) { return bitAndNot(sign, v); },
        [](T x) { return magnitude(x); });
}

template <unsigned W, unsigned Step, typename T>
void copySignKernel(const T* a, const T* b, T* out, unsigned n)
{
    // Everything but the sign comes from a, the sign from b. It is read as a bit, not by
    // comparison with zero: a = 3 and b = -0.0 give -3.
    const auto sign = Lanes<W>::broadcast(scalarWithBits<T>(kSignBit<T>));
    binaryOp<W, Step>(
        a, b, out, n, [=](auto x, auto y) { return bitOr(bitAndNot(sign, x), bitAnd(sign, y)); },
        [](T x, T y) { return withSignOf(x, y); });
}

// Rounding with the inexact condition suppressed, for the tails.
inline float roundScalar(float x, int mode)
{
    // The intrinsic needs its mode as a compile-time constant, so the run-time mode only selects
    // between two calls. Anything other than 0x09 takes the second one, toward zero.
    const __m128 v = _mm_set_ss(x);
    return _mm_cvtss_f32(mode == 0x09 ? _mm_round_ss(v, v, 0x09) : _mm_round_ss(v, v, 0x0B));
}
// Overload resolution on the element type picks this version, so the tails round in their own
// precision.
inline double roundScalar(double x, int mode)
{
    const __m128d v = _mm_set_sd(x);
    return _mm_cvtsd_f64(mode == 0x09 ? _mm_round_sd(v, v, 0x09) : _mm_round_sd(v, v, 0x0B));
}

template <unsigned W, unsigned Step, typename T>
void floorKernel(const T* a, T* out, unsigned n)
{
    // Rounds toward negative infinity, so -1.5 becomes -2. The tail's mode differs from the
    // block's by the bit 0x08, which concerns the inexact flag and not the value.
    unaryOp<W, Step>(
        a, out, n, [](auto v) { return roundWith<0x01>(v); }, [](T x) { return roundScalar(x, 0x09); });
}

template <unsigned W, unsigned Step, typename T>
void fractionKernel(const T* a, T* out, unsigned n)
{
    // Subtracts the value truncated toward zero, so the fraction keeps the sign of the input: 2.75
    // gives 0.75 and -2.75 gives -0.75. An infinity gives NaN, being subtracted from itself.
    unaryOp<W, Step>(
        a, out, n, [](auto v) { return sub(v, roundWith<0x03>(v)); },
        [](T x) { return x - roundScalar(x, 0x0B); });
}

// Wrapping 32-bit integer arithmetic, in unsigned so nothing overflows in C++.
template <unsigned Step>
void intPlusKernel(const int* a, int s, int* out, unsigned n)
{
    const auto* in = reinterpret_cast<const std::int32_t*>(a);
    auto* o = reinterpret_cast<std::int32_t*>(out);
    const __m256i vs = Lanes<256>::broadcast(std::int32_t(s));
    // 2147483647 + 1 becomes -2147483648 in the block part and the tail alike.
    runBlocks<256, std::int32_t, Step>(
        n, [=](auto al, std::ptrdiff_t i) { Lanes<256>::store(al, o + i, add(Lanes<256>::load(al, in + i), vs)); },
        [=](std::ptrdiff_t i) { out[i] = int(std::uint32_t(a[i]) + std::uint32_t(s)); }, in, o);
}

template <unsigned Step>
void intTimesKernel(const int* a, int s, int* out, unsigned n)
{
    const auto* in = reinterpret_cast<const std::int32_t*>(a);
    auto* o = reinterpret_cast<std::int32_t*>(out);
    const __m256i vs = Lanes<256>::broadcast(std::int32_t(s));
    // Keeps the low 32 bits of each product, which are the same for signed and unsigned factors:
    // 65536 × 65536 gives 0.
    runBlocks<256, std::int32_t, Step>(
        n, [=](auto al, std::ptrdiff_t i) { Lanes<256>::store(al, o + i, mul(Lanes<256>::load(al, in + i), vs)); },
        [=](std::ptrdiff_t i) { out[i] = int(std::uint32_t(a[i]) * std::uint32_t(s)); }, in, o);
}

// ---- Multiply-add compounds: fused exactly where noted ----

template <unsigned W, unsigned Step, typename T>
void addMulKernel(const T* a, const T* b, const T* c, T* out, unsigned n)
{
    ternaryOp<W, Step>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(add(x, y), z); },
        [](T x, T y, T z) { return mul(add(x, y), z); });
}

template <unsigned W, unsigned Step, typename T>
void subMulKernel(const T* a, const T* b, const T* c, T* out, unsigned n)
{
    ternaryOp<W, Step>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(sub(x, y), z); },
        [](T x, T y, T z) { return mul(x - y, z); });
}

template <unsigned W, unsigned Step, typename T>
void mulMulKernel(const T* a, const T* b, const T* c, T* out, unsigned n)
{
    // Strictly left to right, so the first product can overflow though the whole would fit: 1e30,
    // 1e30 and 1e-30 in float give infinity.
    ternaryOp<W, Step>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(mul(x, y), z); },
        [](T x, T y, T z) { return mul(mul(x, y), z); });
}

template <unsigned W, unsigned Step, typename T>
void mulAddKernel(const T* a, const T* b, const T* c, T* out, unsigned n)
{
    // The product enters the sum unrounded. In float, x = y = 1 + 2^-12 and z = -(1 + 2^-11) give
    // 2^-24, where a separately rounded product would give 0.
    ternaryOp<W, Step>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return fmadd(x, y, z); },
        [](T x, T y, T z) { return fused(x, y, z); });
}

// A × B fused with the rounded C × D.
template <unsigned W, unsigned Step, typename T>
void mulMulAddKernel(const T* a, const T* b, const T* c, const T* d, T* out, unsigned n)
{
    quaternaryOp<W, Step>(
        a, b, c, d, out, n, [](auto x, auto y, auto z, auto w) { return fmadd(x, y, mul(z, w)); },
        [](T x, T y, T z, T w) { return fused(x, y, mul(z, w)); });
}

template <typename T>
void mulMulSubKernel(const T* a, const T* b, const T* c, const T* d, T* out, unsigned n)
{
    // One scalar loop for the whole array, so the rounding doesn't depend on the index. Only d × c
    // is rounded beforehand: when both pairs hold the same factors, the result is the rounding
    // error of their product, not necessarily zero.
    for (unsigned i = 0; i < n; ++i)
        out[i] = fused(a[i], b[i], -(d[i] * c[i]));
}

template <typename T>
void mulSubKernel(const T* a, const T* b, const T* c, T* out, unsigned n)
{
    // Negating c is exact, which leaves the single rounding of the fused step.
    for (unsigned i = 0; i < n; ++i)
        out[i] = fused(a[i], b[i], -c[i]);
}

// Block part s × (A − B), tail (A − B) × s: the same value.
template <unsigned W, unsigned Step, typename T>
void subScalarMulKernel(const T* a, const T* b, T s, T* out, unsigned n)
{
    const auto vs = Lanes<W>::broadcast(s);
    binaryOp<W, Step>(
        a, b, out, n, [=](auto x, auto y) { return mul(vs, sub(x, y)); },
        [=](T x, T y) { return (x - y) * s; });
}

template <unsigned W, unsigned Step, typename T>
void scalarMulAddKernel(const T* a, T s, const T* b, T* out, unsigned n)
{
    const auto vs = Lanes<W>::broadcast(s);
    binaryOp<W, Step>(
        a, b, out, n, [=](auto x, auto y) { return fmadd(vs, x, y); },
        [=](T x, T y) { return fused(s, x, y); });
}

template <unsigned W, unsigned Step, typename T>
void scalarMulScalarAddKernel(const T* a, T s, T t, T* out, unsigned n)
{
    const auto vs = Lanes<W>::broadcast(s);
    const auto vt = Lanes<W>::broadcast(t);
    unaryOp<W, Step>(
        a, out, n, [=](auto x) { return fmadd(x, vs, vt); }, [=](T x) { return fused(x, s, t); });
}

// a × A fused with the rounded b × B.
template <unsigned W, unsigned Step, typename T>
void weightedSumKernel(const T* a, T sa, const T* b, T sb, T* out, unsigned n)
{
    const auto va = Lanes<W>::broadcast(sa);
    const auto vb = Lanes<W>::broadcast(sb);
    // The two terms aren't interchangeable: b's product is rounded before the sum and a's is not,
    // so swapping the pairs can change the last bit.
    binaryOp<W, Step>(
        a, b, out, n, [=](auto x, auto y) { return fmadd(va, x, mul(vb, y)); },
        [=](T x, T y) { return fused(sa, x, mul(sb, y)); });
}

// Block part and tail round differently: t = A·F + B, then t − B·F, each fused; the tail
// B + (F·A − round(F·B)).
template <unsigned W, unsigned Step, typename T>
void crossfadeKernel(const T* a, const T* b, const T* f, T* out, unsigned n)
{
    // A = 8, B = 4, F = 0.25 give t = 6 and then 5 in the block part, and 4 + (2 - 1) = 5 in the
    // tail. F = 0 returns B for finite input, but F = 1 need not return A: in float, A = 1 and B =
    // 1e8 give 0 either way.
    ternaryOp<W, Step>(
        a, b, f, out, n, [](auto x, auto y, auto z) { return fnmadd(y, z, fmadd(x, z, y)); },
        [](T x, T y, T z) { return add(y, fused(z, x, -mul(z, y))); });
}

template <unsigned W, unsigned Step, typename T>
void midSideKernel(const T* a, const T* b, T* out1, T* out2, unsigned n, bool encode)
{
    using L = Lanes<W>;
    // Encoding halves the sum and the difference, decoding doesn't, so the two undo each other up
    // to rounding: 3 and 1 encode to 2 and 1, which decode to 3 and 1.
    if (encode)
    {
        const auto half = L::broadcast(T(0.5));
        runBlocks<W, T, Step>(
            n,
            [=](auto al, std::ptrdiff_t i) {
                // Both inputs are loaded before either store, so out1 and out2 may be a and b
                // themselves.
                const auto x = L::load(al, a + i), y = L::load(al, b + i);
                L::store(al, out1 + i, mul(add(x, y), half));
                L::store(al, out2 + i, mul(sub(x, y), half));
            },
            [=](std::ptrdiff_t i) {
                // Copied first for the same reason: with out1 equal to a, the next line overwrites
                // a[i], which the difference still needs.
                const T x = a[i], y = b[i];
                out1[i] = add(x, y) * T(0.5);
                out2[i] = (x - y) * T(0.5);
            },
            a, b, out1, out2);
    }
    else
    {
        runBlocks<W, T, Step>(
            n,
            [=](auto al, std::ptrdiff_t i) {
                const auto x = L::load(al, a + i), y = L::load(al, b + i);
                L::store(al, out1 + i, add(x, y));
                L::store(al, out2 + i, sub(x, y));
            },
            [=](std::ptrdiff_t i) {
                const T x = a[i], y = b[i];
                out1[i] = add(x, y);
                out2[i] = x - y;
            },
            a, b, out1, out2);
    }
}
} // namespace
