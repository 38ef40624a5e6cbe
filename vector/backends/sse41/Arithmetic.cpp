// Element-wise arithmetic of the SSE4.1 implementation. Blocks (elements per pass of the
// main loop) are fixed per operation; the tail runs the same formula in scalar code.
#include "vector/backends/sse41/QVNSSE41.h"
#include "vector/backends/sse41/SSE41Lanes.h"

#include <bit>
#include <cstring>

namespace
{
// Blocks of one, two and four registers.
template <typename T>
constexpr unsigned kOne = kLanes<T>;
template <typename T>
constexpr unsigned kTwo = 2 * kLanes<T>;
template <typename T>
constexpr unsigned kFour = 4 * kLanes<T>;

template <typename T>
using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;

template <typename T>
constexpr Bits<T> kSignBit = Bits<T>(1) << (sizeof(T) * 8 - 1);

template <typename T>
auto signMask()
{
    return broadcast(std::bit_cast<T>(kSignBit<T>));
}

template <typename T>
void clearSign(const T* a, T* out, unsigned n)
{
    const auto magnitude = broadcast(std::bit_cast<T>(Bits<T>(~kSignBit<T>)));
    runBlocks<T, kOne<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, bitAnd(load(al, a + i), magnitude)); },
        [=](unsigned i) { out[i] = std::bit_cast<T>(Bits<T>(std::bit_cast<Bits<T>>(a[i]) & ~kSignBit<T>)); }, a, out);
}

template <typename T>
void flipSign(const T* a, T* out, unsigned n)
{
    const auto sign = signMask<T>();
    runBlocks<T, kOne<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, bitXor(load(al, a + i), sign)); },
        [=](unsigned i) { out[i] = std::bit_cast<T>(Bits<T>(std::bit_cast<Bits<T>>(a[i]) ^ kSignBit<T>)); }, a, out);
}

template <typename T>
void fill(T* out, T v, unsigned n)
{
    const auto vv = broadcast(v);
    runBlocks<T, kOne<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, vv); }, [=](unsigned i) { out[i] = v; }, out);
}

template <typename T>
void clear(T* out, unsigned n)
{
    if (n != 0)
        std::memset(out, 0, sizeof(T) * n);
}

// out = f(a) for one array and a scalar.
template <typename T, unsigned Block, typename V, typename S>
void unary(const T* a, T* out, unsigned n, V vectorOp, S scalarOp)
{
    runBlocks<T, Block>(
        n, [=](auto al, unsigned i) { store(al, out + i, vectorOp(load(al, a + i))); },
        [=](unsigned i) { out[i] = scalarOp(a[i]); }, a, out);
}

template <typename T, unsigned Block, typename V, typename S>
void binary(const T* a, const T* b, T* out, unsigned n, V vectorOp, S scalarOp)
{
    runBlocks<T, Block>(
        n, [=](auto al, unsigned i) { store(al, out + i, vectorOp(load(al, a + i), load(al, b + i))); },
        [=](unsigned i) { out[i] = scalarOp(a[i], b[i]); }, a, b, out);
}

template <typename T, unsigned Block, typename V, typename S>
void ternary(const T* a, const T* b, const T* c, T* out, unsigned n, V vectorOp, S scalarOp)
{
    runBlocks<T, Block>(
        n,
        [=](auto al, unsigned i) {
            store(al, out + i, vectorOp(load(al, a + i), load(al, b + i), load(al, c + i)));
        },
        [=](unsigned i) { out[i] = scalarOp(a[i], b[i], c[i]); }, a, b, c, out);
}

template <typename T, unsigned Block, typename V, typename S>
void quaternary(const T* a, const T* b, const T* c, const T* d, T* out, unsigned n, V vectorOp, S scalarOp)
{
    runBlocks<T, Block>(
        n,
        [=](auto al, unsigned i) {
            store(al, out + i, vectorOp(load(al, a + i), load(al, b + i), load(al, c + i), load(al, d + i)));
        },
        [=](unsigned i) { out[i] = scalarOp(a[i], b[i], c[i], d[i]); }, a, b, c, d, out);
}

template <typename T>
void crossfade(const T* a, const T* b, const T* f, T* out, unsigned n)
{
    // Two groupings of b + f·(a − b): the tail's may differ from the blocks' in the last bit.
    ternary<T, kTwo<T>>(
        a, b, f, out, n, [](auto va, auto vb, auto vf) { return sub(add(mul(va, vf), vb), mul(vb, vf)); },
        [](T va, T vb, T vf) { return (vf * va - vf * vb) + vb; });
}

// Integer data times a float or double factor, truncated toward zero; out of range or NaN
// gives the processor's integer-indefinite value, as the conversion instruction does.
inline int truncateToInt(float v) { return _mm_cvttss_si32(_mm_set_ss(v)); }
inline int truncateToInt(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }

template <typename T>
void mulIntegers(const int* a, const T* b, int* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = truncateToInt(static_cast<T>(a[i]) * b[i]);
}

template <typename T>
void swap(T* a, T* b, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        const T t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

template <typename T>
void squareInPlace(T* a, unsigned n)
{
    runBlocks<T, kOne<T>>(
        n,
        [=](auto al, unsigned i) {
            const auto v = load(al, a + i);
            store(al, a + i, mul(v, v));
        },
        [=](unsigned i) { a[i] = a[i] * a[i]; }, a);
}

// Wrapping 32-bit integer arithmetic: computed on unsigned values so nothing overflows.
inline int wrapAdd(int a, int s) { return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(s)); }
inline int wrapMul(int a, int s) { return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(s)); }

template <typename V, typename S>
void integers(const int* a, int* out, unsigned n, V vectorOp, S scalarOp)
{
    const auto* in = reinterpret_cast<const std::int32_t*>(a);
    auto* o = reinterpret_cast<std::int32_t*>(out);
    runBlocks<std::int32_t, 16>(
        n, [=](auto al, unsigned i) { store(al, o + i, vectorOp(load(al, in + i))); },
        [=](unsigned i) { o[i] = scalarOp(in[i]); }, in, o);
}
} // namespace

void QVNSSE41::svDiv(float s, const float* a, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<float, 4>(a, out, n, [=](__m128 v) { return div(vs, v); }, [=](float v) { return s / v; });
}
void QVNSSE41::svDiv(double s, const double* a, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<double, 2>(a, out, n, [=](__m128d v) { return div(vs, v); }, [=](double v) { return s / v; });
}

void QVNSSE41::vAbs(const float* a, float* out, unsigned n) const { clearSign(a, out, n); }
void QVNSSE41::vAbs(const double* a, double* out, unsigned n) const { clearSign(a, out, n); }

void QVNSSE41::vAdd(const float* a, float* b, unsigned n) const { vAdd(a, b, b, n); }
void QVNSSE41::vAdd(const double* a, double* b, unsigned n) const { vAdd(a, b, b, n); }

void QVNSSE41::vAdd(const float* a, const float* b, float* out, unsigned n) const
{
    binary<float, 4>(a, b, out, n, [](auto x, auto y) { return add(x, y); }, [](float x, float y) { return x + y; });
}
void QVNSSE41::vAdd(const double* a, const double* b, double* out, unsigned n) const
{
    binary<double, 2>(a, b, out, n, [](auto x, auto y) { return add(x, y); }, [](double x, double y) { return x + y; });
}

void QVNSSE41::vAddMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    ternary<float, 4>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(add(x, y), z); },
        [](float x, float y, float z) { return (x + y) * z; });
}
void QVNSSE41::vAddMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    ternary<double, 2>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(add(x, y), z); },
        [](double x, double y, double z) { return (x + y) * z; });
}

void QVNSSE41::vCrossfade(const float* a, const float* b, const float* fade, float* out, unsigned n) const
{
    crossfade(a, b, fade, out, n);
}
void QVNSSE41::vCrossfade(const double* a, const double* b, const double* fade, double* out, unsigned n) const
{
    crossfade(a, b, fade, out, n);
}

void QVNSSE41::vDiv(const float* a, const float* b, float* out, unsigned n) const
{
    binary<float, 4>(a, b, out, n, [](auto x, auto y) { return div(x, y); }, [](float x, float y) { return x / y; });
}
void QVNSSE41::vDiv(const double* a, const double* b, double* out, unsigned n) const
{
    binary<double, 2>(a, b, out, n, [](auto x, auto y) { return div(x, y); }, [](double x, double y) { return x / y; });
}

void QVNSSE41::vClr(float* out, unsigned n) const { clear(out, n); }
void QVNSSE41::vClr(double* out, unsigned n) const { clear(out, n); }
void QVNSSE41::vFill(float* out, float v, unsigned n) const { fill(out, v, n); }
void QVNSSE41::vFill(double* out, double v, unsigned n) const { fill(out, v, n); }

void QVNSSE41::vMul(const float* a, float* b, unsigned n) const { vMul(a, b, b, n); }
void QVNSSE41::vMul(const double* a, double* b, unsigned n) const { vMul(a, b, b, n); }

void QVNSSE41::vMul(const float* a, const float* b, float* out, unsigned n) const
{
    binary<float, 4>(a, b, out, n, [](auto x, auto y) { return mul(x, y); }, [](float x, float y) { return x * y; });
}
void QVNSSE41::vMul(const double* a, const double* b, double* out, unsigned n) const
{
    binary<double, 2>(a, b, out, n, [](auto x, auto y) { return mul(x, y); }, [](double x, double y) { return x * y; });
}

void QVNSSE41::vMul(const int* a, const float* b, int* out, unsigned n) const { mulIntegers(a, b, out, n); }
void QVNSSE41::vMul(const int* a, const double* b, int* out, unsigned n) const { mulIntegers(a, b, out, n); }

void QVNSSE41::vMulAdd(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    ternary<float, 4>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return add(mul(x, y), z); },
        [](float x, float y, float z) { return x * y + z; });
}
void QVNSSE41::vMulAdd(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    ternary<double, 2>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return add(mul(x, y), z); },
        [](double x, double y, double z) { return x * y + z; });
}

void QVNSSE41::vMulMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    ternary<float, 8>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(mul(x, y), z); },
        [](float x, float y, float z) { return (x * y) * z; });
}
void QVNSSE41::vMulMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    ternary<double, 4>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(mul(x, y), z); },
        [](double x, double y, double z) { return (x * y) * z; });
}

void QVNSSE41::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out,
                          unsigned n) const
{
    quaternary<float, 4>(
        a, b, c, d, out, n, [](auto w, auto x, auto y, auto z) { return add(mul(w, x), mul(y, z)); },
        [](float w, float x, float y, float z) { return w * x + y * z; });
}
void QVNSSE41::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out,
                          unsigned n) const
{
    quaternary<double, 2>(
        a, b, c, d, out, n, [](auto w, auto x, auto y, auto z) { return add(mul(w, x), mul(y, z)); },
        [](double w, double x, double y, double z) { return w * x + y * z; });
}

void QVNSSE41::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out,
                          unsigned n) const
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] * b[i] - c[i] * d[i];
}
void QVNSSE41::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out,
                          unsigned n) const
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] * b[i] - c[i] * d[i];
}

void QVNSSE41::vMulSub(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] * b[i] - c[i];
}
void QVNSSE41::vMulSub(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] * b[i] - c[i];
}

void QVNSSE41::vNeg(const float* a, float* out, unsigned n) const { flipSign(a, out, n); }
void QVNSSE41::vNeg(const double* a, double* out, unsigned n) const { flipSign(a, out, n); }

void QVNSSE41::vRec(const float* a, float* out, unsigned n) const { svDiv(1.0f, a, out, n); }
void QVNSSE41::vRec(const double* a, double* out, unsigned n) const { svDiv(1.0, a, out, n); }

void QVNSSE41::vsDiv(const float* a, float s, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<float, 4>(a, out, n, [=](__m128 v) { return div(v, vs); }, [=](float v) { return v / s; });
}
void QVNSSE41::vsDiv(const double* a, double s, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<double, 2>(a, out, n, [=](__m128d v) { return div(v, vs); }, [=](double v) { return v / s; });
}

void QVNSSE41::vSub(const float* a, const float* b, float* out, unsigned n) const
{
    binary<float, 4>(a, b, out, n, [](auto x, auto y) { return sub(x, y); }, [](float x, float y) { return x - y; });
}
void QVNSSE41::vSub(const double* a, const double* b, double* out, unsigned n) const
{
    binary<double, 2>(a, b, out, n, [](auto x, auto y) { return sub(x, y); }, [](double x, double y) { return x - y; });
}

void QVNSSE41::vsAdd(const float* a, float s, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<float, 8>(a, out, n, [=](__m128 v) { return add(v, vs); }, [=](float v) { return v + s; });
}
void QVNSSE41::vsAdd(const double* a, double s, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<double, 8>(a, out, n, [=](__m128d v) { return add(v, vs); }, [=](double v) { return v + s; });
}
void QVNSSE41::vsAdd(const int* a, int s, int* out, unsigned n) const
{
    const auto vs = broadcast(std::int32_t(s));
    integers(a, out, n, [=](__m128i v) { return _mm_add_epi32(v, vs); }, [=](int v) { return wrapAdd(v, s); });
}

void QVNSSE41::vsMul(const float* a, float s, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<float, 16>(a, out, n, [=](__m128 v) { return mul(v, vs); }, [=](float v) { return v * s; });
}
void QVNSSE41::vsMul(const double* a, double s, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<double, 8>(a, out, n, [=](__m128d v) { return mul(v, vs); }, [=](double v) { return v * s; });
}
void QVNSSE41::vsMul(const int* a, int s, int* out, unsigned n) const
{
    const auto vs = broadcast(std::int32_t(s));
    integers(a, out, n, [=](__m128i v) { return _mm_mullo_epi32(v, vs); }, [=](int v) { return wrapMul(v, s); });
}

void QVNSSE41::vsMulAdd(const float* a, float s, const float* b, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    binary<float, 8>(
        a, b, out, n, [=](auto x, auto y) { return add(mul(x, vs), y); }, [=](float x, float y) { return x * s + y; });
}
void QVNSSE41::vsMulAdd(const double* a, double s, const double* b, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    binary<double, 2>(
        a, b, out, n, [=](auto x, auto y) { return add(mul(x, vs), y); }, [=](double x, double y) { return x * s + y; });
}

void QVNSSE41::vsMulsAdd(const float* a, float s1, float s2, float* out, unsigned n) const
{
    const auto v1 = broadcast(s1), v2 = broadcast(s2);
    unary<float, 4>(a, out, n, [=](__m128 v) { return add(mul(v, v1), v2); }, [=](float v) { return v * s1 + s2; });
}
void QVNSSE41::vsMulsAdd(const double* a, double s1, double s2, double* out, unsigned n) const
{
    const auto v1 = broadcast(s1), v2 = broadcast(s2);
    unary<double, 2>(a, out, n, [=](__m128d v) { return add(mul(v, v1), v2); }, [=](double v) { return v * s1 + s2; });
}

void QVNSSE41::vsMulsMulAdd(const float* a, float sa, const float* b, float sb, float* out, unsigned n) const
{
    const auto va = broadcast(sa), vb = broadcast(sb);
    binary<float, 4>(
        a, b, out, n, [=](auto x, auto y) { return add(mul(x, va), mul(y, vb)); },
        [=](float x, float y) { return x * sa + y * sb; });
}
void QVNSSE41::vsMulsMulAdd(const double* a, double sa, const double* b, double sb, double* out, unsigned n) const
{
    const auto va = broadcast(sa), vb = broadcast(sb);
    binary<double, 2>(
        a, b, out, n, [=](auto x, auto y) { return add(mul(x, va), mul(y, vb)); },
        [=](double x, double y) { return x * sa + y * sb; });
}

void QVNSSE41::vSubMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    ternary<float, 8>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(sub(x, y), z); },
        [](float x, float y, float z) { return (x - y) * z; });
}
void QVNSSE41::vSubMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    ternary<double, 4>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(sub(x, y), z); },
        [](double x, double y, double z) { return (x - y) * z; });
}

void QVNSSE41::vSubsMul(const float* a, const float* b, float s, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    binary<float, 4>(
        a, b, out, n, [=](auto x, auto y) { return mul(sub(x, y), vs); }, [=](float x, float y) { return (x - y) * s; });
}
void QVNSSE41::vSubsMul(const double* a, const double* b, double s, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    binary<double, 2>(
        a, b, out, n, [=](auto x, auto y) { return mul(sub(x, y), vs); }, [=](double x, double y) { return (x - y) * s; });
}

void QVNSSE41::vSq(float* a, unsigned n) const { squareInPlace(a, n); }
void QVNSSE41::vSq(double* a, unsigned n) const { squareInPlace(a, n); }

void QVNSSE41::vSq(const float* a, float* out, unsigned n) const
{
    unary<float, 4>(a, out, n, [](__m128 v) { return mul(v, v); }, [](float v) { return v * v; });
}
void QVNSSE41::vSq(const double* a, double* out, unsigned n) const
{
    unary<double, 2>(a, out, n, [](__m128d v) { return mul(v, v); }, [](double v) { return v * v; });
}

void QVNSSE41::vSwap(float* a, float* b, unsigned n) const { swap(a, b, n); }
void QVNSSE41::vSwap(double* a, double* b, unsigned n) const { swap(a, b, n); }
