// Element-wise arithmetic. Nothing here multiplies and then adds, so QVNAVX and QVNAVXFMA
// compute every member with the same instructions and bits. Blocks (elements per pass of
// the main loop) are fixed per member; the tail runs the same formula in scalar code.
#include "vector/backends/avx/AVXBackend.h"

namespace
{
// ANDs each value with a mask holding every bit but the sign, so −0 becomes +0 and a NaN stays a
// NaN; nothing is compared or rounded.
template <typename T>
void clearSigns(const T* a, T* out, unsigned n)
{
    const auto mag = magnitudeLanes<T>();
    unary<T, kOne<T>>(
        a, out, n, [=](auto v) { return bitAnd(v, mag); }, [](T v) { return magnitude(v); });
}

// Flips the sign bit instead of computing 0 − v, which would leave +0 as +0 where this gives −0.
// Applying it twice restores the original bits.
template <typename T>
void flipSigns(const T* a, T* out, unsigned n)
{
    const auto sign = signLanes<T>();
    unary<T, kOne<T>>(
        a, out, n, [=](auto v) { return bitXor(v, sign); }, [](T v) { return flipSign(v); });
}

// Magnitude bits of a, sign bit of b; whole blocks counted as n with its three low bits
// cleared, which equals the signed count below 2^31.
template <typename T>
void copySigns(const T* a, const T* b, T* out, unsigned n)
{
    const auto sign = signLanes<T>();
    // bitAndNot takes the mask first and keeps the bits of x outside it. The two halves share no
    // bit, so the OR joins them unchanged. With x = 3 and y = −0 the result is −3, because the
    // sign bit decides and not a comparison with zero.
    binary<T, kOne<T>>(
        a, b, out, n, [=](auto x, auto y) { return bitOr(bitAnd(y, sign), bitAndNot(sign, x)); },
        [](T x, T y) { return withSignOf(x, y); });
}

template <typename T>
void floors(const T* a, T* out, unsigned n)
{
    // Rounds towards minus infinity, so −2.5 gives −3. The fractions helper truncates instead, so
    // for negative non-integers the two results do not add up to the input.
    unary<T, kOne<T>>(
        a, out, n, [](auto v) { return floorLanes(v); }, [](T v) { return floorOf(v); });
}

// a − trunc(a): the sign of a, strictly inside (−1, 1); integers give +0, infinities NaN.
template <typename T>
void fractions(const T* a, T* out, unsigned n)
{
    // For −2.75 the truncation is −2 and the difference −0.75; with a floor in its place the
    // result would be 0.25 and lose the sign of a.
    unary<T, kOne<T>>(
        a, out, n, [](auto v) { return sub(v, truncLanes(v)); }, [](T v) { return v - truncOf(v); });
}

template <typename T>
void squareInPlace(T* a, unsigned n)
{
    // The same pointer is source and destination, which works because each result depends only on
    // the element at its own index.
    unary<T, kOne<T>>(
        a, a, n, [](auto v) { return mul(v, v); }, [](T v) { return v * v; });
}

// AVX has no 256-bit integer arithmetic: 16 ints per block as four 128-bit operations.
template <typename V, typename S>
void integers(const int* a, int* out, unsigned n, V vectorOp, S scalarOp)
{
    constexpr unsigned block = 16;
    // Rounds n down to a multiple of 16: for n = 37 main is 32, the vector loop runs q from 0 to
    // 7, and the last five ints go to the scalar loop.
    const unsigned main = wholeBlocks(n, block);
    // Stepping an __m128i pointer by one moves four ints, hence the bound main / 4 in both loops.
    // Source and destination may be the same array, but a destination that starts slightly after
    // the source would overwrite ints not yet read.
    auto* in128 = reinterpret_cast<const __m128i*>(a);
    auto* out128 = reinterpret_cast<__m128i*>(out);
    // The aligned load and store fault on an address that is not a multiple of 16, so both
    // pointers have to pass the check; otherwise the unaligned loop does the same work.
    if (allAligned32(a, out))
        for (unsigned q = 0; q < main / 4; ++q)
            _mm_store_si128(out128 + q, vectorOp(_mm_load_si128(in128 + q)));
    else
        for (unsigned q = 0; q < main / 4; ++q)
            _mm_storeu_si128(out128 + q, vectorOp(_mm_loadu_si128(in128 + q)));
    // Handles the whole input when n is below 16. scalarOp has to agree with vectorOp, overflow
    // included, or a result would depend on the element's position.
    for (unsigned i = main; i < n; ++i)
        out[i] = scalarOp(a[i]);
}
} // namespace

void Backend::svDiv(float s, const float* a, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    // The scalar is the dividend here and the divisor in vsDiv. A zero element gives an infinity,
    // or a NaN when s is zero too.
    unary<float, kOne<float>>(
        a, out, n, [=](__m256 v) { return div(vs, v); }, [=](float v) { return s / v; });
}
void Backend::svDiv(double s, const double* a, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<double, kOne<double>>(
        a, out, n, [=](__m256d v) { return div(vs, v); }, [=](double v) { return s / v; });
}
void Backend::vAbs(const float* a, float* out, unsigned n) const { clearSigns(a, out, n); }
void Backend::vAbs(const double* a, double* out, unsigned n) const { clearSigns(a, out, n); }
// Accumulates into b, which is both the second operand and the destination of the three-array
// overload.
void Backend::vAdd(const float* a, float* b, unsigned n) const { vAdd(a, b, b, n); }
void Backend::vAdd(const double* a, double* b, unsigned n) const { vAdd(a, b, b, n); }
void Backend::vAdd(const float* a, const float* b, float* out, unsigned n) const
{
    binary<float, kOne<float>>(
        a, b, out, n, [](auto x, auto y) { return add(x, y); }, [](float x, float y) { return x + y; });
}
void Backend::vAdd(const double* a, const double* b, double* out, unsigned n) const
{
    binary<double, kOne<double>>(
        a, b, out, n, [](auto x, auto y) { return add(x, y); }, [](double x, double y) { return x + y; });
}
void Backend::vDiv(const float* a, const float* b, float* out, unsigned n) const
{
    binary<float, kOne<float>>(
        a, b, out, n, [](auto x, auto y) { return div(x, y); }, [](float x, float y) { return x / y; });
}
void Backend::vDiv(const double* a, const double* b, double* out, unsigned n) const
{
    binary<double, kOne<double>>(
        a, b, out, n, [](auto x, auto y) { return div(x, y); }, [](double x, double y) { return x / y; });
}
void Backend::vMul(const float* a, float* b, unsigned n) const { vMul(a, b, b, n); }
void Backend::vMul(const double* a, double* b, unsigned n) const { vMul(a, b, b, n); }
void Backend::vMul(const float* a, const float* b, float* out, unsigned n) const
{
    binary<float, kOne<float>>(
        a, b, out, n, [](auto x, auto y) { return mul(x, y); }, [](float x, float y) { return x * y; });
}
void Backend::vMul(const double* a, const double* b, double* out, unsigned n) const
{
    binary<double, kOne<double>>(
        a, b, out, n, [](auto x, auto y) { return mul(x, y); }, [](double x, double y) { return x * y; });
}
void Backend::vMul(const int* a, const float* b, int* out, unsigned n) const { mulIntegers(a, b, out, n); }
void Backend::vMul(const int* a, const double* b, int* out, unsigned n) const { mulIntegers(a, b, out, n); }
void Backend::vNeg(const float* a, float* out, unsigned n) const { flipSigns(a, out, n); }
void Backend::vNeg(const double* a, double* out, unsigned n) const { flipSigns(a, out, n); }
// A true division with dividend 1, not an approximate reciprocal; a zero element gives an infinity
// with the zero's sign.
void Backend::vRec(const float* a, float* out, unsigned n) const { svDiv(1.0f, a, out, n); }
void Backend::vRec(const double* a, double* out, unsigned n) const { svDiv(1.0, a, out, n); }
void Backend::vsDiv(const float* a, float s, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<float, kOne<float>>(
        a, out, n, [=](__m256 v) { return div(v, vs); }, [=](float v) { return v / s; });
}
void Backend::vsDiv(const double* a, double s, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    // Divides each element instead of multiplying by a precomputed 1 / s, which would round twice:
    // in double, 49 · (1 / 49) falls just short of 1.
    unary<double, kOne<double>>(
        a, out, n, [=](__m256d v) { return div(v, vs); }, [=](double v) { return v / s; });
}
void Backend::vSub(const float* a, const float* b, float* out, unsigned n) const
{
    binary<float, kOne<float>>(
        a, b, out, n, [](auto x, auto y) { return sub(x, y); }, [](float x, float y) { return x - y; });
}
void Backend::vSub(const double* a, const double* b, double* out, unsigned n) const
{
    binary<double, kOne<double>>(
        a, b, out, n, [](auto x, auto y) { return sub(x, y); }, [](double x, double y) { return x - y; });
}
void Backend::vsAdd(const float* a, float s, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    // Sixteen elements are two float vectors; the double overload also uses 16, which makes four
    // vectors per pass.
    unary<float, 16>(
        a, out, n, [=](__m256 v) { return add(v, vs); }, [=](float v) { return v + s; });
}
void Backend::vsAdd(const double* a, double s, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<double, 16>(
        a, out, n, [=](__m256d v) { return add(v, vs); }, [=](double v) { return v + s; });
}
void Backend::vsAdd(const int* a, int s, int* out, unsigned n) const
{
    const __m128i vs = _mm_set1_epi32(s);
    // The packed addition wraps modulo 2^32, so INT_MAX + 1 gives INT_MIN. Signed overflow is
    // undefined in C++, which is why the tail calls wrapAdd and not a plain +.
    integers(
        a, out, n, [=](__m128i v) { return _mm_add_epi32(v, vs); }, [=](int v) { return wrapAdd(v, s); });
}
void Backend::vsMul(const float* a, float s, float* out, unsigned n) const
{
    const auto vs = broadcast(s);
    // 32 floats and, in the next overload, 16 doubles are both four vectors per pass. With n = 24
    // the float version does everything in the tail.
    unary<float, 32>(
        a, out, n, [=](__m256 v) { return mul(v, vs); }, [=](float v) { return v * s; });
}
void Backend::vsMul(const double* a, double s, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    unary<double, 16>(
        a, out, n, [=](__m256d v) { return mul(v, vs); }, [=](double v) { return v * s; });
}
void Backend::vsMul(const int* a, int s, int* out, unsigned n) const
{
    const __m128i vs = _mm_set1_epi32(s);
    // Keeps the low 32 bits of each product: 100000 · 100000 gives 1410065408. The tail needs the
    // same wrapping, hence wrapMul.
    integers(
        a, out, n, [=](__m128i v) { return _mm_mullo_epi32(v, vs); }, [=](int v) { return wrapMul(v, s); });
}
void Backend::vSq(float* a, unsigned n) const { squareInPlace(a, n); }
void Backend::vSq(double* a, unsigned n) const { squareInPlace(a, n); }
void Backend::vSq(const float* a, float* out, unsigned n) const
{
    // Squares can leave the range of the type: a float of 1e20 gives infinity and one of 1e−30
    // gives zero.
    unary<float, kOne<float>>(
        a, out, n, [](__m256 v) { return mul(v, v); }, [](float v) { return v * v; });
}
void Backend::vSq(const double* a, double* out, unsigned n) const
{
    unary<double, kOne<double>>(
        a, out, n, [](__m256d v) { return mul(v, v); }, [](double v) { return v * v; });
}
void Backend::vCopySign(const float* a, const float* b, float* out, unsigned n) const { copySigns(a, b, out, n); }
void Backend::vCopySign(const double* a, const double* b, double* out, unsigned n) const { copySigns(a, b, out, n); }
void Backend::vFloor(const float* a, float* out, unsigned n) const { floors(a, out, n); }
void Backend::vFloor(const double* a, double* out, unsigned n) const { floors(a, out, n); }
void Backend::vFrac(const float* a, float* out, unsigned n) const { fractions(a, out, n); }
void Backend::vFrac(const double* a, double* out, unsigned n) const { fractions(a, out, n); }
