// The documented last-bit examples of complex multiply-accumulate on QVNAVX2FMA and
// QVNAVX512F, where the backend's step decides which elements take the block part's order.
#include "FusedShapes.h"
#include "VectorTestSupport.h"

// Nine floats of (1, 1)·(2^−24, 2^−24) added into (1, 1): the block part keeps (1, 1 + 2^−23)
// in the interleaved form and (1, 1) in the split form; the tail gives (1 − 2^−24, 1 + 2^−23).
class FusedComplex : public PerBackend
{
};
QVN_INSTANTIATE_FOR_BACKENDS(FusedComplex, hasFusedShape);

TEST_P(FusedComplex, AccumulationOrderShowsInTheLastBit)
{
    const float tiny = std::ldexp(1.0f, -24);
    const FusedShape shape = fusedShapeOf(backend);
    std::vector<QVNComplex<float>> a(9, { 1, 1 }), b(9, { tiny, tiny }), acc(9, { 1, 1 });
    simd.zvMulAdd(a.data(), b.data(), acc.data(), 9);
    for (unsigned i = 0; i < 9; ++i)
    {
        EXPECT_EQ(acc[i].re, i < 8 ? 1.0f : 1.0f - tiny) << i;
        EXPECT_EQ(acc[i].im, 1.0f + 2 * tiny) << i;
    }
    std::vector<float> ar(9, 1), ai(9, 1), br(9, tiny), bi(9, tiny), cr(9, 1), ci(9, 1);
    simd.zvMulAdd(ar.data(), ai.data(), br.data(), bi.data(), cr.data(), ci.data(), 9);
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
    simd.zvMul(z.data(), z.data(), out.data(), 9);
    for (unsigned i = 0; i < 9; ++i)
    {
        EXPECT_EQ(out[i].re, tiny) << i;
        EXPECT_EQ(out[i].im, 2 + std::ldexp(1.0f, -10)) << i;
    }
}
