// Rounding, extremes, mid/side, polynomials and triangle waves of the SSE4.1 implementation.
#include "vector/backends/sse41/QVNSSE41.h"
#include "vector/backends/sse41/SSE41Bits.h"

namespace
{
template <typename T, unsigned Block, typename V, typename S>
void mapEach(const T* a, T* out, unsigned n, V vectorOp, S scalarOp)
{
    runBlocks<T, Block>(
        n, [=](auto al, unsigned i) { store(al, out + i, vectorOp(load(al, a + i))); },
        [=](unsigned i) { out[i] = scalarOp(a[i]); }, a, out);
}

template <typename T>
void floorEach(const T* a, T* out, unsigned n)
{
    mapEach<T, kRegs1<T>>(a, out, n, [](auto v) { return floorLanes(v); }, [](T v) { return floorOne(v); });
}

template <typename T>
void fracEach(const T* a, T* out, unsigned n)
{
    mapEach<T, kRegs1<T>>(
        a, out, n, [](auto v) { return sub(v, truncLanes(v)); }, [](T v) { return v - truncOne(v); });
}

template <typename T>
void maxEach(const T* a, const T* b, T* out, unsigned n)
{
    runBlocks<T, kRegs1<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, maxLanes(load(al, a + i), load(al, b + i))); },
        [=](unsigned i) { out[i] = a[i] > b[i] ? a[i] : b[i]; }, a, b, out);
}

template <typename T>
void maxMagEach(const T* a, const T* b, T* out, unsigned n)
{
    const auto mag = magnitudeLanes<T>();
    runBlocks<T, kRegs1<T>>(
        n,
        [=](auto al, unsigned i) {
            store(al, out + i, maxLanes(bitAnd(load(al, a + i), mag), bitAnd(load(al, b + i), mag)));
        },
        [=](unsigned i) {
            const T x = magnitude(a[i]), y = magnitude(b[i]);
            out[i] = x > y ? x : y;
        },
        a, b, out);
}

template <typename T>
void midSide(const T* a, const T* b, T* out1, T* out2, unsigned n, bool half)
{
    auto run = [&](auto vectorScale, auto scalarScale) {
        runBlocks<T, kRegs2<T>>(
            n,
            [=](auto al, unsigned i) {
                const auto x = load(al, a + i), y = load(al, b + i);
                store(al, out1 + i, vectorScale(add(x, y)));
                store(al, out2 + i, vectorScale(sub(x, y)));
            },
            [=](unsigned i) {
                const T x = a[i], y = b[i];
                out1[i] = scalarScale(x + y);
                out2[i] = scalarScale(x - y);
            },
            a, b, out1, out2);
    };
    if (half)
    {
        const auto h = broadcast(T(0.5));
        run([=](auto v) { return mul(v, h); }, [](T v) { return v * T(0.5); });
    }
    else
        run([](auto v) { return v; }, [](T v) { return v; });
}

constexpr unsigned kMaxPolyCoefficients = 64;

template <typename T>
void poly(const T* a, const T* c, unsigned k, T* out, unsigned n)
{
    // The coefficient table has 64 slots: any other count is refused, nothing is written.
    if (k == 0 || k > kMaxPolyCoefficients)
        return;
    using Vec = decltype(broadcast(T(0)));
    Vec table[kMaxPolyCoefficients];
    for (unsigned j = 0; j < k; ++j)
        table[j] = broadcast(c[j]);
    if (k == 1)
    {
        fillOutput(out, c[0], n);
        return;
    }
    // From the constant term up, each power one multiplication from the last: not Horner.
    // Four registers run side by side so their chains overlap; each lane sums in the same order.
    constexpr unsigned lanes = kLanes<T>;
    constexpr unsigned side = 4;
    const unsigned main = n - n % lanes;
    auto vectorPart = [&](auto al) {
        unsigned i = 0;
        for (; i + side * lanes <= main; i += side * lanes)
        {
            Vec x[side], acc[side], p[side];
            for (unsigned r = 0; r < side; ++r)
            {
                x[r] = load(al, a + i + r * lanes);
                acc[r] = table[k - 1];
                p[r] = x[r];
            }
            for (unsigned j = k - 1; j-- > 0;)
                for (unsigned r = 0; r < side; ++r)
                {
                    acc[r] = add(acc[r], mul(p[r], table[j]));
                    p[r] = mul(p[r], x[r]);
                }
            for (unsigned r = 0; r < side; ++r)
                store(al, out + i + r * lanes, acc[r]);
        }
        for (; i < main; i += lanes)
        {
            const Vec x = load(al, a + i);
            Vec acc = table[k - 1], p = x;
            for (unsigned j = k - 1; j-- > 0;)
            {
                acc = add(acc, mul(p, table[j]));
                p = mul(p, x);
            }
            store(al, out + i, acc);
        }
    };
    if (allAligned16(a, out))
        vectorPart(Aligned {});
    else
        vectorPart(Unaligned {});
    for (unsigned i = main; i < n; ++i)
    {
        const T x = a[i];
        T acc = c[k - 1], p = x;
        for (unsigned j = k - 1; j-- > 0;)
        {
            acc = acc + p * c[j];
            p = p * x;
        }
        out[i] = acc;
    }
}

// Halfway cases may round either way: a halfway value is 0.5 from both neighbours.
template <typename T>
void tri(const T* a, T peak, T b, T* out, unsigned n)
{
    const T height = peak + peak;
    const auto vb = broadcast(b), vh = broadcast(height);
    const auto mag = magnitudeLanes<T>();
    mapEach<T, kRegs1<T>>(
        a, out, n,
        [=](auto v) {
            const auto y = mul(v, vb);
            return mul(bitAnd(sub(nearestLanes(y), y), mag), vh);
        },
        [=](T v) {
            const T y = v * b;
            return magnitude(nearestOne(y) - y) * height;
        });
}

template <typename T>
void triNorm(const T* a, T* out, unsigned n)
{
    const auto two = broadcast(T(2));
    const auto mag = magnitudeLanes<T>();
    mapEach<T, kRegs1<T>>(
        a, out, n, [=](auto v) { return bitAnd(mul(sub(nearestLanes(v), v), two), mag); },
        [](T v) { return magnitude((nearestOne(v) - v) * T(2)); });
}
} // namespace

void QVNSSE41::vFloor(const float* a, float* out, unsigned n) const { floorEach(a, out, n); }
void QVNSSE41::vFloor(const double* a, double* out, unsigned n) const { floorEach(a, out, n); }

void QVNSSE41::vFrac(const float* a, float* out, unsigned n) const { fracEach(a, out, n); }
void QVNSSE41::vFrac(const double* a, double* out, unsigned n) const { fracEach(a, out, n); }

void QVNSSE41::vMax(const float* a, const float* b, float* out, unsigned n) const { maxEach(a, b, out, n); }
void QVNSSE41::vMax(const double* a, const double* b, double* out, unsigned n) const { maxEach(a, b, out, n); }

void QVNSSE41::vMaxMag(const float* a, const float* b, float* out, unsigned n) const { maxMagEach(a, b, out, n); }
void QVNSSE41::vMaxMag(const double* a, const double* b, double* out, unsigned n) const
{
    maxMagEach(a, b, out, n);
}

void QVNSSE41::vMidSide(const float* a, const float* b, float* out1, float* out2, unsigned n, bool half) const
{
    midSide(a, b, out1, out2, n, half);
}
void QVNSSE41::vMidSide(const double* a, const double* b, double* out1, double* out2, unsigned n, bool half) const
{
    midSide(a, b, out1, out2, n, half);
}

void QVNSSE41::vPoly(const float* a, const float* c, unsigned k, float* out, unsigned n) const
{
    poly(a, c, k, out, n);
}
void QVNSSE41::vPoly(const double* a, const double* c, unsigned k, double* out, unsigned n) const
{
    poly(a, c, k, out, n);
}

void QVNSSE41::vTri(const float* a, float peak, float b, float* out, unsigned n) const { tri(a, peak, b, out, n); }
void QVNSSE41::vTri(const double* a, double peak, double b, double* out, unsigned n) const
{
    tri(a, peak, b, out, n);
}

void QVNSSE41::vTriNorm(const float* a, float* out, unsigned n) const { triNorm(a, out, n); }
void QVNSSE41::vTriNorm(const double* a, double* out, unsigned n) const { triNorm(a, out, n); }
