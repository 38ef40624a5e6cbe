// Complex-vector operations of every backend against a scalar reference of each product and
// each grouping of its sums (each backend's main blocks and tail group them apart).
#include "ElementwiseCases.h"

#include "vector/backends/avx2fma/QVNAVX512F.h"

namespace
{
template <typename T>
struct Complex
{
    T re, im;
};

// x·y + z, with one rounding on a fused backend.
template <typename T>
T mulAdd(bool fused, T x, T y, T z)
{
    // Negative terms are passed as a negated factor or a negated z, so one helper covers sums and
    // differences without a rounding of its own for the sign.
    return fused ? std::fma(x, y, z) : x * y + z;
}

// A fused backend fuses the product with a's real part; the one with a's imaginary part is
// rounded on its own.
template <typename T>
Complex<T> product(T ar, T ai, T br, T bi, bool fused)
{
    // (1 + 2i)(3 + 4i) gives 3 − 8 = −5 and 4 + 6 = 10. On a fused backend ai·bi and ai·br are
    // rounded first, then ar·br and ar·bi are fused onto them.
    return { mulAdd(fused, ar, br, -(ai * bi)), mulAdd(fused, ar, bi, ai * br) };
}
// The groupings of out + a·b.
template <typename T>
Complex<T> mulAddTail(T ar, T ai, T br, T bi, T orr, T oi, bool fused)
{
    // The real part adds ar·br to the accumulator before it subtracts ai·bi, while the imaginary
    // part completes its product sum first and adds the accumulator last.
    return { mulAdd(fused, -ai, bi, mulAdd(fused, ar, br, orr)), mulAdd(fused, ar, bi, ai * br) + oi };
}
template <typename T>
Complex<T> mulAddSplitMain(T ar, T ai, T br, T bi, T orr, T oi, bool fused)
{
    // Here the accumulator takes the products with a's imaginary part first and those with its
    // real part second, so the intermediate roundings differ from the tail's even though the exact
    // sums are equal.
    return { mulAdd(fused, ar, br, mulAdd(fused, -ai, bi, orr)), mulAdd(fused, ar, bi, mulAdd(fused, ai, br, oi)) };
}
template <typename T>
Complex<T> mulAddInterleavedMain(T ar, T ai, T br, T bi, T orr, T oi, bool fused)
{
    // The full product is formed before the accumulator is added, so even a fused backend rounds
    // the product and then the sum.
    const auto p = product(ar, ai, br, bi, fused);
    return { orr + p.re, oi + p.im };
}

// Ten operand arrays of n values (a, b, c and two accumulators, real and imaginary).
template <typename T>
struct Operands
{
    Operands(unsigned n, unsigned offset, unsigned seed)
    {
        // Each array gets its own seed, so mixed-up operands change the result. The buffers have
        // one element more than n, holding 99 to reveal a write past the end.
        for (unsigned k = 0; k < 10; ++k)
        {
            values.push_back(randomValues<T>(n, seed + k));
            buffers.emplace_back(n + 1, offset);
            std::copy(values[k].begin(), values[k].end(), buffers[k].data());
            buffers[k][n] = T(99);
        }
    }
    T* operator[](unsigned k) { return buffers[k].data(); }
    // The values stay untouched while the buffers are overwritten, which lets the checks recompute
    // expectations and reload accumulators between calls.
    std::vector<std::vector<T>> values;
    std::vector<OffsetBuffer<T>> buffers;
};

// The tail starts at the last multiple of block: n = 11 with block = 4 gives 11 − 3 = 8, so
// elements 8 to 10 are tail. A count below one block is all tail, and an exact multiple has none.
bool inTail(unsigned i, unsigned n, unsigned block) { return i >= n - n % block; }

// The main-block grouping before the tail, the tail's after it.
template <typename T>
::testing::AssertionResult matches(Complex<T> main, Complex<T> tail, bool inTail, T re, T im)
{
    // The caller computes both groupings and picks by position; operations that group alike
    // throughout pass the same value twice.
    const Complex<T> want = inTail ? tail : main;
    if (sameValue(want.re, re) && sameValue(want.im, im))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << want.re << ", " << want.im << "), got (" << re << ", "
                                         << im << ")";
}

// Main blocks: the split zvMulAdd takes as many values as a float vector holds, zvMulAdd2
// one vector, the interleaved zvMulAdd two vectors (as many values as lanes).
template <typename T>
void checkComplex(const QVNSIMD& simd, bool fused)
{
    const unsigned lanes = simd.getNumParallel(static_cast<const T*>(nullptr));
    // The float lane count is used for double as well, so for double this block is longer than one
    // vector of T.
    const unsigned splitBlock = simd.getNumParallel(static_cast<const float*>(nullptr));
    // QVNAVX512F multiplies interleaved data with the 256-bit code of QVNAVX2FMA.
    const bool wide = dynamic_cast<const QVNAVX512F*>(&simd) != nullptr;
    const unsigned interleavedBlock = wide ? lanes / 2 : lanes;
    struct Offsets
    {
        unsigned in, out;
    };
    // Every count up to three of the largest main blocks (lanes values) and one past, then a long run.
    std::vector<unsigned> counts;
    for (unsigned n = 0; n <= 3 * lanes + 1; ++n)
        counts.push_back(n);
    // The odd length 203 leaves a remainder for any even block size, after many full blocks.
    counts.push_back(203);
    for (unsigned n : counts)
        for (Offsets off : { Offsets { 0, 0 }, Offsets { 1, 1 }, Offsets { 0, 1 } })
        {
            SCOPED_TRACE(::testing::Message() << typeName<T>() << " n=" << n << " offsets " << off.in << "/" << off.out);
            // The outputs use seeds 100 higher than the inputs, so the accumulators do not repeat
            // the operands.
            Operands<T> in(n, off.in, n), out(n, off.out, n + 100);
            const auto& a = in.values;
            const auto& o = out.values;

            // Split forms: a = (0, 1), b = (2, 3), c = (4, 5); accumulators (0, 1) and (2, 3) of out.
            simd.zvAdd(in[0], in[1], in[2], in[3], out[0], out[1], n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_TRUE(sameValue(a[0][i] + a[2][i], out[0][i]) && sameValue(a[1][i] + a[3][i], out[1][i]))
                    << "zvAdd " << i;

            const QVNSplitComplex<T> sa { in[0], in[1] }, sb { in[2], in[3] }, so { out[0], out[1] };
            simd.zvMul(&sa, &sb, &so, n);
            for (unsigned i = 0; i < n; ++i)
            {
                const auto p = product(a[0][i], a[1][i], a[2][i], a[3][i], fused);
                ASSERT_TRUE(matches(p, p, false, out[0][i], out[1][i])) << "zvMul split " << i;
            }
            QVNSplitComplex<T> inPlace { out[0], out[1] };
            // The in-place form multiplies what the previous call left in out[0] and out[1], so
            // the two calls must stay in this order and the expectation applies the product twice.
            simd.zvMul(&inPlace, &sb, n);
            for (unsigned i = 0; i < n; ++i)
            {
                const auto p = product(a[0][i], a[1][i], a[2][i], a[3][i], fused);
                const auto q = product(p.re, p.im, a[2][i], a[3][i], fused);
                ASSERT_TRUE(matches(q, q, false, out[0][i], out[1][i])) << "zvMul in place " << i;
            }

            // The accumulators are reloaded from the saved values, so this check does not depend
            // on what earlier calls did to these buffers.
            std::copy(o[2].begin(), o[2].end(), out[2]);
            std::copy(o[3].begin(), o[3].end(), out[3]);
            simd.zvMulAdd(in[0], in[1], in[2], in[3], out[2], out[3], n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_TRUE(matches(mulAddSplitMain(a[0][i], a[1][i], a[2][i], a[3][i], o[2][i], o[3][i], fused),
                                    mulAddTail(a[0][i], a[1][i], a[2][i], a[3][i], o[2][i], o[3][i], fused),
                                    inTail(i, n, splitBlock), out[2][i], out[3][i]))
                    << "zvMulAdd split " << i;

            // The earlier calls left their results in all four outputs; without this reload the
            // expectations built from o would not apply.
            for (unsigned k = 0; k < 4; ++k)
                std::copy(o[k].begin(), o[k].end(), out[k]);
            // Two products share the factor in (4, 5): outputs 0 and 1 accumulate (0, 1) times it,
            // outputs 2 and 3 accumulate (2, 3) times it.
            simd.zvMulAdd2(in[0], in[1], in[2], in[3], in[4], in[5], out[0], out[1], out[2], out[3], n);
            for (unsigned i = 0; i < n; ++i)
            {
                const bool tail = inTail(i, n, lanes);
                ASSERT_TRUE(matches(mulAddSplitMain(a[0][i], a[1][i], a[4][i], a[5][i], o[0][i], o[1][i], fused),
                                    mulAddTail(a[0][i], a[1][i], a[4][i], a[5][i], o[0][i], o[1][i], fused), tail,
                                    out[0][i], out[1][i]))
                    << "zvMulAdd2 first " << i;
                ASSERT_TRUE(matches(mulAddSplitMain(a[2][i], a[3][i], a[4][i], a[5][i], o[2][i], o[3][i], fused),
                                    mulAddTail(a[2][i], a[3][i], a[4][i], a[5][i], o[2][i], o[3][i], fused), tail,
                                    out[2][i], out[3][i]))
                    << "zvMulAdd2 second " << i;
            }
            // The reloads copy n values and leave the marker at index n alone, so one check here
            // covers all the split calls above.
            for (unsigned k = 0; k < 4; ++k)
                EXPECT_EQ(out[k][n], T(99)) << "wrote past the end of output " << k;

            // Interleaved forms over the same values: n complex elements in 2n slots.
            OffsetBuffer<T> za(2 * n, off.in), zb(2 * n, off.in), zo(2 * n + 2, off.out);
            for (unsigned i = 0; i < n; ++i)
            {
                za[2 * i] = a[0][i], za[2 * i + 1] = a[1][i];
                zb[2 * i] = a[2][i], zb[2 * i + 1] = a[3][i];
            }
            // The casts view the alternating real and imaginary slots as pairs, so the values are
            // stored once for both the scalar and the pair overloads.
            auto* ca = reinterpret_cast<const QVNComplex<T>*>(za.data());
            auto* cb = reinterpret_cast<const QVNComplex<T>*>(zb.data());
            auto* co = reinterpret_cast<QVNComplex<T>*>(zo.data());
            zo[2 * n] = zo[2 * n + 1] = T(99);
            simd.zvMul(ca, cb, co, n);
            for (unsigned i = 0; i < n; ++i)
            {
                const auto p = product(a[0][i], a[1][i], a[2][i], a[3][i], fused);
                ASSERT_TRUE(matches(p, p, false, co[i].re, co[i].im)) << "zvMul interleaved " << i;
            }
            // Replaces the product just checked with the accumulators; the marker behind the 2n
            // slots stays in place.
            for (unsigned i = 0; i < n; ++i)
                zo[2 * i] = o[0][i], zo[2 * i + 1] = o[1][i];
            simd.zvMulAdd(ca, cb, co, n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_TRUE(matches(mulAddInterleavedMain(a[0][i], a[1][i], a[2][i], a[3][i], o[0][i], o[1][i], fused),
                                    mulAddTail(a[0][i], a[1][i], a[2][i], a[3][i], o[0][i], o[1][i], fused),
                                    inTail(i, n, interleavedBlock), co[i].re, co[i].im))
                    << "zvMulAdd interleaved " << i;
            EXPECT_EQ(zo[2 * n], T(99));
            EXPECT_EQ(zo[2 * n + 1], T(99));

            // n counts complex elements even though the argument points to scalars, so 2n scalars
            // are read. The second call covers the overload that takes pairs.
            simd.vComplexToReal(za.data(), out[4], out[5], n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_TRUE(out[4][i] == a[0][i] && out[5][i] == a[1][i]) << "vComplexToReal " << i;
            simd.vComplexToReal(cb, out[6], out[7], n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_TRUE(out[6][i] == a[2][i] && out[7][i] == a[3][i]) << "vComplexToReal pairs " << i;
        }
}
} // namespace

class ComplexVectors : public PerBackend
{
};
QVN_INSTANTIATE_PER_BACKEND(ComplexVectors);

TEST_P(ComplexVectors, EveryFormMatchesItsProductsAndGroupings)
{
    checkComplex<float>(simd, backend.fused);
    checkComplex<double>(simd, backend.fused);
}

// Small integers make every result exact, so fused and unfused backends must agree. Conjugating b
// would turn (1 + 2i)(3 + 4i) = −5 + 10i into 11 + 2i.
TEST_P(ComplexVectors, PlainProductsWithoutConjugation)
{
    // Five elements: a vector part of four and a tail of one on the reference backend.
    std::vector<float> aRe(5, 1), aIm(5, 2), bRe(5, 3), bIm(5, 4), oRe(5, 1), oIm(5, 1);
    QVNSplitComplex<float> a { aRe.data(), aIm.data() };
    const QVNSplitComplex<float> b { bRe.data(), bIm.data() }, o { oRe.data(), oIm.data() };
    simd.zvMul(&a, &b, &o, 5);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_TRUE(oRe[i] == -5 && oIm[i] == 10) << i;
    // The accumulators go back to 1 + i, so the expected sum is (−5 + 10i) + (1 + i) = −4 + 11i.
    std::fill(oRe.begin(), oRe.end(), 1.0f);
    std::fill(oIm.begin(), oIm.end(), 1.0f);
    simd.zvMulAdd(aRe.data(), aIm.data(), bRe.data(), bIm.data(), oRe.data(), oIm.data(), 5);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_TRUE(oRe[i] == -4 && oIm[i] == 11) << i;

    std::vector<double> cRe(3, 3), cIm(3, 4), xRe(3, 1), xIm(3, 2), yRe(3, 2), yIm(3, 0), o1(3, 0), o1i(3, 0),
        o2(3, 0), o2i(3, 0);
    // The shared factor is 3 + 4i: the first output is (1 + 2i)(3 + 4i) = −5 + 10i and the second
    // 2(3 + 4i) = 6 + 8i.
    simd.zvMulAdd2(xRe.data(), xIm.data(), yRe.data(), yIm.data(), cRe.data(), cIm.data(), o1.data(), o1i.data(),
                   o2.data(), o2i.data(), 3);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_TRUE(o1[i] == -5 && o1i[i] == 10 && o2[i] == 6 && o2i[i] == 8) << i;

    // i · i = −1, and the in-place form with a and b the same squares each element.
    std::vector<double> re { 0, 1 }, im { 1, 1 };
    QVNSplitComplex<double> z { re.data(), im.data() };
    // All operands and the result share storage, so both parts of an element have to be read
    // before either is written: (1 + i)² is 2i.
    simd.zvMul(&z, &z, 2);
    EXPECT_TRUE(re[0] == -1 && im[0] == 0);
    EXPECT_TRUE(re[1] == 0 && im[1] == 2);

    // The element i · i stands at both ends, around a different product, so an exchange between
    // neighbouring elements would show.
    const QVNComplex<float> ia[] = { { 0, 1 }, { 1, 2 }, { 0, 1 } }, ib[] = { { 0, 1 }, { 3, 4 }, { 0, 1 } };
    QVNComplex<float> io[3];
    simd.zvMul(ia, ib, io, 3);
    EXPECT_TRUE(io[0].re == -1 && io[0].im == 0 && io[2].re == -1 && io[2].im == 0);
    EXPECT_TRUE(io[1].re == -5 && io[1].im == 10);

    const float interleaved[] = { 1, 2, 3, 4, 5, 6 };
    float r[3], m[3];
    // Slots with an even index go to the real output and those with an odd index to the imaginary
    // one.
    simd.vComplexToReal(interleaved, r, m, 3);
    EXPECT_TRUE(r[0] == 1 && r[1] == 3 && r[2] == 5 && m[0] == 2 && m[1] == 4 && m[2] == 6);
}
