// Complex arithmetic and multiply-accumulate of QVNAVX2FMA and QVNAVX512F: every form bit for
// bit against its product and accumulation order (block part or tail by each backend's
// step); worked last-bit cases from the documented examples.
#include "FusedShapes.h"
#include "VectorTestSupport.h"

#include <functional>

namespace
{
template <typename T>
struct Z
{
    T re, im;
};

// The product a·b: ai·bi and ai·br rounded, the products with ar fused.
template <typename T>
Z<T> product(Z<T> a, Z<T> b)
{
    return { std::fma(a.re, b.re, -(a.im * b.im)), std::fma(a.re, b.im, a.im * b.re) };
}

// Interleaved accumulate: the product then the sum (block), or fused into the sum (tail).
template <typename T>
Z<T> interleavedAccumulate(Z<T> a, Z<T> b, Z<T> c, bool tail)
{
    const Z<T> p = product(a, b);
    if (!tail)
        return { p.re + c.re, p.im + c.im };
    return { std::fma(-a.im, b.im, std::fma(a.re, b.re, c.re)), p.im + c.im };
}

// Split accumulate: four fused operations (block), or the interleaved tail's order.
template <typename T>
Z<T> splitAccumulate(Z<T> a, Z<T> b, Z<T> c, bool tail)
{
    if (tail)
        return interleavedAccumulate(a, b, c, true);
    return { std::fma(a.re, b.re, std::fma(-a.im, b.im, c.re)), std::fma(a.re, b.im, std::fma(a.im, b.re, c.im)) };
}

template <typename T>
bool matches(FusedShape, Z<T> expected, T re, T im)
{
    return sameValue(expected.re, re) && sameValue(expected.im, im);
}

template <typename T>
void checkComplex(const SupportedBackend& backend)
{
    const QVNSIMD& simd = *backend.simd;
    const FusedShape shape = fusedShapeOf(backend);
    const bool isFloat = sizeof(T) == 4;
    const bool wide = shape == FusedShape::AVX512F;
    // Steps in complex elements.
    const unsigned interleavedStep = isFloat ? 8 : 4;
    const unsigned splitMacStep = wide ? 16 : 8;
    const unsigned splitMac2Step = isFloat ? (wide ? 16 : 8) : (wide ? 8 : 4);
    for (unsigned n : { 0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 33u, 100u })
        for (unsigned offset : { 0u, 1u })
        {
            SCOPED_TRACE(::testing::Message() << typeName<T>() << " n=" << n << " offset " << offset);
            std::vector<OffsetBuffer<T>> arrays;
            std::vector<std::vector<T>> values;
            for (unsigned k = 0; k < 10; ++k)
            {
                values.push_back(randomValues<T>(n, 31 * k + n));
                arrays.emplace_back(n, k == 3 ? 1 - offset : offset); // one array off the others' boundary
                std::copy(values[k].begin(), values[k].end(), arrays[k].data());
            }
            auto v = [&](unsigned k, unsigned i) { return values[k][i]; };
            auto p = [&](unsigned k) { return arrays[k].data(); };

            // Split forms: zvAdd, the product into separate arrays and in place.
            simd.zvAdd(p(0), p(1), p(2), p(3), p(6), p(7), n);
            for (unsigned i = 0; i < n; ++i)
            {
                ASSERT_TRUE(sameValue(v(0, i) + v(2, i), arrays[6][i])) << "zvAdd " << i;
                ASSERT_TRUE(sameValue(v(1, i) + v(3, i), arrays[7][i])) << "zvAdd " << i;
            }
            const QVNSplitComplex<T> sa { p(0), p(1) }, sb { p(2), p(3) }, so { p(6), p(7) };
            simd.zvMul(&sa, &sb, &so, n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_TRUE(matches(shape, product<T>({ v(0, i), v(1, i) }, { v(2, i), v(3, i) }), arrays[6][i],
                                    arrays[7][i]))
                    << "split zvMul " << i;
            QVNSplitComplex<T> inPlace { p(4), p(5) };
            simd.zvMul(&inPlace, &sb, n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_TRUE(matches(shape, product<T>({ v(4, i), v(5, i) }, { v(2, i), v(3, i) }), arrays[4][i],
                                    arrays[5][i]))
                    << "in-place zvMul " << i;

            // Interleaved forms over the same values.
            std::vector<QVNComplex<T>> za(n), zb(n), zo(n), zacc(n);
            for (unsigned i = 0; i < n; ++i)
            {
                za[i] = { v(0, i), v(1, i) };
                zb[i] = { v(2, i), v(3, i) };
                zacc[i] = { v(8, i), v(9, i) };
            }
            simd.zvMul(za.data(), zb.data(), zo.data(), n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_TRUE(matches(shape, product<T>({ v(0, i), v(1, i) }, { v(2, i), v(3, i) }), zo[i].re, zo[i].im))
                    << "interleaved zvMul " << i;
            simd.zvMulAdd(za.data(), zb.data(), zacc.data(), n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_TRUE(matches(shape,
                                    interleavedAccumulate<T>({ v(0, i), v(1, i) }, { v(2, i), v(3, i) },
                                                             { v(8, i), v(9, i) }, i >= blockEnd(n, interleavedStep)),
                                    zacc[i].re, zacc[i].im))
                    << "interleaved zvMulAdd " << i;
            std::vector<T> re(n), im(n);
            simd.vComplexToReal(zacc.data(), re.data(), im.data(), n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_TRUE(sameValue(zacc[i].re, re[i]) && sameValue(zacc[i].im, im[i])) << i;

            // Split multiply-accumulate: C += A·B, then C += A·X and D += B·X.
            std::copy(values[8].begin(), values[8].end(), p(8));
            std::copy(values[9].begin(), values[9].end(), p(9));
            simd.zvMulAdd(p(0), p(1), p(2), p(3), p(8), p(9), n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_TRUE(matches(shape,
                                    splitAccumulate<T>({ v(0, i), v(1, i) }, { v(2, i), v(3, i) }, { v(8, i), v(9, i) },
                                                       i >= blockEnd(n, splitMacStep)),
                                    arrays[8][i], arrays[9][i]))
                    << "split zvMulAdd " << i;
            for (unsigned k : { 4u, 5u, 6u, 7u, 8u, 9u })
                std::copy(values[k].begin(), values[k].end(), p(k));
            simd.zvMulAdd2(p(0), p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8), p(9), n);
            for (unsigned i = 0; i < n; ++i)
            {
                const bool tail = i >= blockEnd(n, splitMac2Step);
                const Z<T> x { values[4][i], values[5][i] };
                ASSERT_TRUE(matches(shape, splitAccumulate<T>({ v(0, i), v(1, i) }, x, { v(6, i), v(7, i) }, tail),
                                    arrays[6][i], arrays[7][i]))
                    << "zvMulAdd2 C " << i;
                ASSERT_TRUE(matches(shape, splitAccumulate<T>({ v(2, i), v(3, i) }, x, { v(8, i), v(9, i) }, tail),
                                    arrays[8][i], arrays[9][i]))
                    << "zvMulAdd2 D " << i;
            }
        }
}
} // namespace

TEST(FusedComplex, EveryFormFollowsItsProductAndAccumulationOrder)
{
    for (const auto& backend : supportedBackends())
    {
        if (fusedShapeOf(backend) == FusedShape::None)
            continue;
        SCOPED_TRACE(backend.name);
        checkComplex<float>(backend);
        checkComplex<double>(backend);
    }
}

// Nine floats of (1, 1)·(2^−24, 2^−24) added into (1, 1): the block part keeps (1, 1 + 2^−23)
// in the interleaved form and (1, 1) in the split form; the tail gives (1 − 2^−24, 1 + 2^−23).
TEST(FusedComplex, AccumulationOrderShowsInTheLastBit)
{
    const float tiny = std::ldexp(1.0f, -24);
    for (const auto& backend : supportedBackends())
    {
        const FusedShape shape = fusedShapeOf(backend);
        if (shape == FusedShape::None)
            continue;
        SCOPED_TRACE(backend.name);
        std::vector<QVNComplex<float>> a(9, { 1, 1 }), b(9, { tiny, tiny }), acc(9, { 1, 1 });
        backend.simd->zvMulAdd(a.data(), b.data(), acc.data(), 9);
        for (unsigned i = 0; i < 9; ++i)
        {
            EXPECT_EQ(acc[i].re, i < 8 ? 1.0f : 1.0f - tiny) << i;
            EXPECT_EQ(acc[i].im, 1.0f + 2 * tiny) << i;
        }
        std::vector<float> ar(9, 1), ai(9, 1), br(9, tiny), bi(9, tiny), cr(9, 1), ci(9, 1);
        backend.simd->zvMulAdd(ar.data(), ai.data(), br.data(), bi.data(), cr.data(), ci.data(), 9);
        const bool blockCoversEight = shape == FusedShape::AVX2FMA;
        for (unsigned i = 0; i < 9; ++i)
        {
            const bool block = blockCoversEight && i < 8;
            EXPECT_EQ(cr[i], block ? 1.0f : 1.0f - tiny) << i;
            EXPECT_EQ(ci[i], block ? 1.0f : 1.0f + 2 * tiny) << i;
        }
        // (1 + 2^−12)(1 + i) squared keeps the low bits of the real part.
        const float u = 1 + std::ldexp(1.0f, -12);
        std::vector<QVNComplex<float>> z(9, { u, u }), out(9);
        backend.simd->zvMul(z.data(), z.data(), out.data(), 9);
        for (unsigned i = 0; i < 9; ++i)
        {
            EXPECT_EQ(out[i].re, tiny) << i;
            EXPECT_EQ(out[i].im, 2 + std::ldexp(1.0f, -10)) << i;
        }
    }
}
