// Element-wise arithmetic of the SSE4.1 implementation: one rounding per operation, true
// division, sign-bit operations and rounding to integers. Blocks (elements per pass of the
// main loop) are fixed per operation; the tail runs the same formula in scalar code.
#include "vector/backends/sse41/SSE41Backend.h"

namespace
{
// Applies one arithmetic formula to whole arrays, with operations written twice: once for a
// 128-bit register and once for a single element. The public overloads either call a helper
// template or hand both forms to a shared loop, which uses the vector form for full blocks and the
// scalar form for the rest. The two forms must agree, since an element's position and n decide
// which one it gets. Scalars are broadcast once before the loop, and some overloads reuse others,
// such as vRec through svDiv.
template <typename T>
void clearSign(const T* a, T* out, unsigned n)
{
    const auto mag = magnitudeLanes<T>();
    runBlocks<T, kOne<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, bitAnd(load(al, a + i), mag)); },
        [=](unsigned i) { out[i] = magnitude(a[i]); }, a, out);
}

// Toggles the sign bit instead of computing 0 - x, so 0.0 becomes -0.0, where the subtraction
// would give 0.0. The call in the tail has one argument and therefore picks the scalar overload,
// not this template.
template <typename T>
void flipSign(const T* a, T* out, unsigned n)
{
    const auto sign = signLanes<T>();
    runBlocks<T, kOne<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, bitXor(load(al, a + i), sign)); },
        [=](unsigned i) { out[i] = flipSign(a[i]); }, a, out);
}

// Source and destination are the same array, so each step reads its value before it overwrites it,
// and runBlocks gets just one pointer.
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

// Shared loop for integer operations with a constant. vectorOp and scalarOp must give the same
// 32-bit result, overflow included, because the last n % 16 elements go through scalarOp: with n =
// 35, 32 elements are done in vectors and 3 one by one.
template <typename V, typename S>
void integers(const int* a, int* out, unsigned n, V vectorOp, S scalarOp)
{
    const auto* in = reinterpret_cast<const std::int32_t*>(a);
    auto* o = reinterpret_cast<std::int32_t*>(out);
    runBlocks<std::int32_t, 16>(
        n, [=](auto al, unsigned i) { store(al, o + i, vectorOp(load(al, in + i))); },
        [=](unsigned i) { o[i] = scalarOp(in[i]); }, in, o);
}

// Joins the magnitude bits of a with the sign bit of b, without a comparison. The sign of a zero
// therefore counts too: a = 3 and b = -0.0 give -3.
template <typename T>
void copySign(const T* a, const T* b, T* out, unsigned n)
{
    const auto mag = magnitudeLanes<T>();
    const auto sign = signLanes<T>();
    runBlocks<T, kOne<T>>(
        n,
        [=](auto al, unsigned i) {
            store(al, out + i, bitOr(bitAnd(load(al, a + i), mag), bitAnd(load(al, b + i), sign)));
        },
        [=](unsigned i) { out[i] = withSignOf(a[i], b[i]); }, a, b, out);
}

// Rounds towards minus infinity, so -1.25 becomes -2 and not -1.
template <typename T>
void floorEach(const T* a, T* out, unsigned n)
{
    unary<T, kOne<T>>(
        a, out, n, [](auto v) { return floorLanes(v); }, [](T v) { return floorOne(v); });
}

// Subtracts the truncated value, so the result keeps the sign of the input: -1.25 gives -0.25, not
// 0.75. For negative non-integers this does not pair with floorEach, since -2 + -0.25 is not
// -1.25. An infinity gives NaN, because it is subtracted from itself.
template <typename T>
void fracEach(const T* a, T* out, unsigned n)
{
    unary<T, kOne<T>>(
        a, out, n, [](auto v) { return sub(v, truncLanes(v)); }, [](T v) { return v - truncOne(v); });
}
} // namespace

// The scalar is the dividend here and the divisor in vsDiv. A zero element yields an infinity or,
// if s is zero too, NaN under the IEEE rules.
void Backend::svDiv(float s, const float* a, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<float, 4>(
        a, out, n, [=](__m128 v) { return div(vs, v); }, [=](float v) { return s / v; });
}
void Backend::svDiv(double s, const double* a, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<double, 2>(
        a, out, n, [=](__m128d v) { return div(vs, v); }, [=](double v) { return s / v; });
}
void Backend::vAbs(const float* a, float* out, unsigned n) const { clearSign(a, out, n); }
void Backend::vAbs(const double* a, double* out, unsigned n) const { clearSign(a, out, n); }
// b is both second operand and destination, so the sum replaces b.
void Backend::vAdd(const float* a, float* b, unsigned n) const { vAdd(a, b, b, n); }
void Backend::vAdd(const double* a, double* b, unsigned n) const { vAdd(a, b, b, n); }
void Backend::vAdd(const float* a, const float* b, float* out, unsigned n) const
{
    binary<float, 4>(
        a, b, out, n, [](auto x, auto y) { return add(x, y); }, [](float x, float y) { return x + y; });
}
void Backend::vAdd(const double* a, const double* b, double* out, unsigned n) const
{
    binary<double, 2>(
        a, b, out, n, [](auto x, auto y) { return add(x, y); }, [](double x, double y) { return x + y; });
}
void Backend::vDiv(const float* a, const float* b, float* out, unsigned n) const
{
    binary<float, 4>(
        a, b, out, n, [](auto x, auto y) { return div(x, y); }, [](float x, float y) { return x / y; });
}
void Backend::vDiv(const double* a, const double* b, double* out, unsigned n) const
{
    binary<double, 2>(
        a, b, out, n, [](auto x, auto y) { return div(x, y); }, [](double x, double y) { return x / y; });
}
void Backend::vMul(const float* a, float* b, unsigned n) const { vMul(a, b, b, n); }
void Backend::vMul(const double* a, double* b, unsigned n) const { vMul(a, b, b, n); }
void Backend::vMul(const float* a, const float* b, float* out, unsigned n) const
{
    binary<float, 4>(
        a, b, out, n, [](auto x, auto y) { return mul(x, y); }, [](float x, float y) { return x * y; });
}
void Backend::vMul(const double* a, const double* b, double* out, unsigned n) const
{
    binary<double, 2>(
        a, b, out, n, [](auto x, auto y) { return mul(x, y); }, [](double x, double y) { return x * y; });
}
void Backend::vMul(const int* a, const float* b, int* out, unsigned n) const { mulIntegers(a, b, out, n); }
void Backend::vMul(const int* a, const double* b, int* out, unsigned n) const { mulIntegers(a, b, out, n); }
void Backend::vNeg(const float* a, float* out, unsigned n) const { flipSign(a, out, n); }
void Backend::vNeg(const double* a, double* out, unsigned n) const { flipSign(a, out, n); }
// A real division of 1 by each element, so the result is correctly rounded, unlike that of the
// approximate reciprocal instruction.
void Backend::vRec(const float* a, float* out, unsigned n) const { svDiv(1.0f, a, out, n); }
void Backend::vRec(const double* a, double* out, unsigned n) const { svDiv(1.0, a, out, n); }
// Divides each element rather than multiplying by 1 / s, which would round twice: in double, 3 /
// 10 gives 0.3 but 3 * 0.1 gives 0.30000000000000004.
void Backend::vsDiv(const float* a, float s, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<float, 4>(
        a, out, n, [=](__m128 v) { return div(v, vs); }, [=](float v) { return v / s; });
}
void Backend::vsDiv(const double* a, double s, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<double, 2>(
        a, out, n, [=](__m128d v) { return div(v, vs); }, [=](double v) { return v / s; });
}
void Backend::vSub(const float* a, const float* b, float* out, unsigned n) const
{
    binary<float, 4>(
        a, b, out, n, [](auto x, auto y) { return sub(x, y); }, [](float x, float y) { return x - y; });
}
void Backend::vSub(const double* a, const double* b, double* out, unsigned n) const
{
    binary<double, 2>(
        a, b, out, n, [](auto x, auto y) { return sub(x, y); }, [](double x, double y) { return x - y; });
}
void Backend::vsAdd(const float* a, float s, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<float, 8>(
        a, out, n, [=](__m128 v) { return add(v, vs); }, [=](float v) { return v + s; });
}
void Backend::vsAdd(const double* a, double s, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<double, 8>(
        a, out, n, [=](__m128d v) { return add(v, vs); }, [=](double v) { return v + s; });
}
void Backend::vsAdd(const int* a, int s, int* out, unsigned n) const
{
    const auto vs = broadcast(std::int32_t(s));
    // The packed addition wraps on overflow: 2147483647 + 1 gives -2147483648. A plain signed
    // addition in the tail would be undefined behaviour there, hence wrapAdd.
    integers(
        a, out, n, [=](__m128i v) { return _mm_add_epi32(v, vs); }, [=](int v) { return wrapAdd(v, s); });
}
void Backend::vsMul(const float* a, float s, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<float, 16>(
        a, out, n, [=](__m128 v) { return mul(v, vs); }, [=](float v) { return v * s; });
}
void Backend::vsMul(const double* a, double s, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<double, 8>(
        a, out, n, [=](__m128d v) { return mul(v, vs); }, [=](double v) { return v * s; });
}
void Backend::vsMul(const int* a, int s, int* out, unsigned n) const
{
    const auto vs = broadcast(std::int32_t(s));
    // _mm_mullo_epi32 keeps the low 32 bits of each product, so 65536 * 65536 gives 0; the tail
    // needs the same result, which a plain signed product would not guarantee.
    integers(
        a, out, n, [=](__m128i v) { return _mm_mullo_epi32(v, vs); }, [=](int v) { return wrapMul(v, s); });
}
void Backend::vSq(float* a, unsigned n) const { squareInPlace(a, n); }
void Backend::vSq(double* a, unsigned n) const { squareInPlace(a, n); }
void Backend::vSq(const float* a, float* out, unsigned n) const
{
    unary<float, 4>(
        a, out, n, [](__m128 v) { return mul(v, v); }, [](float v) { return v * v; });
}
void Backend::vSq(const double* a, double* out, unsigned n) const
{
    unary<double, 2>(
        a, out, n, [](__m128d v) { return mul(v, v); }, [](double v) { return v * v; });
}
void Backend::vCopySign(const float* a, const float* b, float* out, unsigned n) const { copySign(a, b, out, n); }
void Backend::vCopySign(const double* a, const double* b, double* out, unsigned n) const { copySign(a, b, out, n); }
void Backend::vFloor(const float* a, float* out, unsigned n) const { floorEach(a, out, n); }
void Backend::vFloor(const double* a, double* out, unsigned n) const { floorEach(a, out, n); }
void Backend::vFrac(const float* a, float* out, unsigned n) const { fracEach(a, out, n); }
void Backend::vFrac(const double* a, double* out, unsigned n) const { fracEach(a, out, n); }
