// Which NaN comes out of QVNAVX2FMA and QVNAVX512F when both operands of a sum, difference,
// product or quotient are NaN: the first operand's, as each formula writes it, in the block
// part and in the tail alike.
#include "FusedShapes.h"
#include "VectorTestSupport.h"

#include <cstring>
#include <functional>

namespace
{
// A quiet NaN carrying `payload` in its low significand bits.
template <typename T>
T nanWithPayload(unsigned payload)
{
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    const Bits quiet = sizeof(T) == 4 ? Bits(0x7FC00000u) : Bits(0x7FF8000000000000ull);
    return std::bit_cast<T>(Bits(quiet | payload));
}

template <typename T>
struct OrderCase
{
    const char* name;
    std::function<void(const QVNSIMD&, const T*, const T*, const T*, T, T*, unsigned)> run;
    unsigned firstOperand; // 0: A, 3: the scalar s
};

template <typename T>
void checkFirstNaNWins(const QVNSIMD& simd)
{
    using S = const QVNSIMD&;
    using P = const T*;
    const std::vector<OrderCase<T>> cases = {
        { "vAdd", [](S m, P a, P b, P, T, T* o, unsigned n) { m.vAdd(a, b, o, n); }, 0 },
        { "vAdd in place",
          [](S m, P a, P b, P, T, T* o, unsigned n) {
              std::copy(b, b + n, o);
              m.vAdd(a, o, n);
          },
          0 },
        { "vSub", [](S m, P a, P b, P, T, T* o, unsigned n) { m.vSub(a, b, o, n); }, 0 },
        { "vMul", [](S m, P a, P b, P, T, T* o, unsigned n) { m.vMul(a, b, o, n); }, 0 },
        { "vMul in place",
          [](S m, P a, P b, P, T, T* o, unsigned n) {
              std::copy(b, b + n, o);
              m.vMul(a, o, n);
          },
          0 },
        { "vDiv", [](S m, P a, P b, P, T, T* o, unsigned n) { m.vDiv(a, b, o, n); }, 0 },
        { "vsAdd", [](S m, P a, P, P, T s, T* o, unsigned n) { m.vsAdd(a, s, o, n); }, 3 },
        { "vsMul", [](S m, P a, P, P, T s, T* o, unsigned n) { m.vsMul(a, s, o, n); }, 3 },
        { "svDiv", [](S m, P a, P, P, T s, T* o, unsigned n) { m.svDiv(s, a, o, n); }, 3 },
        { "vsDiv", [](S m, P a, P, P, T s, T* o, unsigned n) { m.vsDiv(a, s, o, n); }, 0 },
        { "vAddMul", [](S m, P a, P b, P c, T, T* o, unsigned n) { m.vAddMul(a, b, c, o, n); }, 0 },
        { "vSubMul", [](S m, P a, P b, P c, T, T* o, unsigned n) { m.vSubMul(a, b, c, o, n); }, 0 },
        { "vMulMul", [](S m, P a, P b, P c, T, T* o, unsigned n) { m.vMulMul(a, b, c, o, n); }, 0 },
        { "vMidSide decode sum",
          [](S m, P a, P b, P, T, T* o, unsigned n) {
              std::vector<T> side(n);
              m.vMidSide(a, b, o, side.data(), n, false);
          },
          0 },
        { "vMidSide encode difference",
          [](S m, P a, P b, P, T, T* o, unsigned n) {
              std::vector<T> mid(n);
              m.vMidSide(a, b, mid.data(), o, n, true);
          },
          0 },
        { "zvAdd real",
          [](S m, P a, P b, P, T, T* o, unsigned n) {
              std::vector<T> im(n);
              m.zvAdd(a, b, b, a, o, im.data(), n);
          },
          0 },
    };
    const T first[4] = { nanWithPayload<T>(1), nanWithPayload<T>(2), nanWithPayload<T>(3), nanWithPayload<T>(4) };
    const unsigned widest = 64 / sizeof(T);
    for (const auto& c : cases)
        for (unsigned n : { 1u, widest - 1, widest, 2 * widest + 3, 4 * widest + 5 })
        {
            std::vector<T> a(n, first[0]), b(n, first[1]), cv(n, first[2]), out(n);
            c.run(simd, a.data(), b.data(), cv.data(), first[3], out.data(), n);
            for (unsigned i = 0; i < n; ++i)
                ASSERT_EQ(0, std::memcmp(&out[i], &first[c.firstOperand], sizeof(T)))
                    << typeName<T>() << " " << c.name << " n=" << n << " element " << i;
        }
}
} // namespace

class FusedOperandOrder : public PerBackend
{
};
QVN_INSTANTIATE_FOR_BACKENDS(FusedOperandOrder, hasFusedShape);

TEST_P(FusedOperandOrder, TwoNaNOperandsGiveTheFirstOperandsNaN)
{
    checkFirstNaNWins<float>(simd);
    checkFirstNaNWins<double>(simd);
}

// The last addition of a sum of products is t + H, the tail's sum first; the mean adds its
// tail elements to the block sum instead, so the block part's NaN stays in front. Partial
// sums are combined and folded lower lanes first.
template <typename T>
void checkReductionOrder(const QVNSIMD& simd)
{
    const unsigned n = 65; // 64 elements of block part in every form of both backends, one of tail
    const T blockNaN = nanWithPayload<T>(1), tailNaN = nanWithPayload<T>(2);
    std::vector<T> x(n, T(1)), ones(n, T(1));
    x[0] = blockNaN;
    x[n - 1] = tailNaN;
    auto same = [](T expected, T actual) { return std::memcmp(&expected, &actual, sizeof(T)) == 0; };
    T out = 0, out2 = 0;
    simd.dotProduct(x.data(), ones.data(), &out, n);
    EXPECT_TRUE(same(tailNaN, out)) << typeName<T>() << " dotProduct";
    simd.sumSq(x.data(), &out, n);
    EXPECT_TRUE(same(tailNaN, out)) << typeName<T>() << " sumSq";
    simd.meanSq(x.data(), &out, n);
    EXPECT_TRUE(same(tailNaN, out)) << typeName<T>() << " meanSq";
    simd.dotProduct2(x.data(), x.data(), ones.data(), &out, &out2, n);
    EXPECT_TRUE(same(tailNaN, out) && same(tailNaN, out2)) << typeName<T>() << " dotProduct2";
    simd.mean(x.data(), &out, n);
    EXPECT_TRUE(same(blockNaN, out)) << typeName<T>() << " mean";

    // Element 0 and the element one 256-bit vector further meet in the combine (P0 + P1) or,
    // in the 512-bit forms, in the fold (low half + high half): element 0 is first both ways.
    std::vector<T> y(64, T(1));
    y[0] = blockNaN;
    y[32 / sizeof(T)] = tailNaN;
    simd.dotProduct(y.data(), ones.data(), &out, 64);
    EXPECT_TRUE(same(blockNaN, out)) << typeName<T>() << " dotProduct combine and fold";
}

TEST_P(FusedOperandOrder, ReductionsAddInTheirWrittenOrder)
{
    checkReductionOrder<float>(simd);
    checkReductionOrder<double>(simd);
}

// A product rounded on its own before it enters a fused step keeps its operand order too:
// the NaN of its first factor reaches the result (whose sign bit the fused step may change).
template <typename T>
void checkProductsBeforeFusedSteps(const QVNSIMD& simd)
{
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    const Bits magnitude = ~(Bits(1) << (sizeof(T) * 8 - 1));
    const T first = nanWithPayload<T>(1), second = nanWithPayload<T>(2);
    const unsigned widest = 64 / sizeof(T);
    // Up to 7 elements run every form below in its tail alone; 8 · widest + 7 adds a block part.
    for (unsigned n : { 7u, 8 * widest + 7 })
    {
        SCOPED_TRACE(::testing::Message() << typeName<T>() << " n=" << n);
        auto expectFirst = [&](const char* name, const std::vector<T>& out) {
            for (unsigned i = 0; i < n; ++i)
                ASSERT_EQ(std::bit_cast<Bits>(first), std::bit_cast<Bits>(out[i]) & magnitude)
                    << name << " element " << i;
        };
        const std::vector<T> ones(n, T(1)), firsts(n, first), seconds(n, second);
        std::vector<T> out(n), out2(n);
        simd.vMulMulAdd(ones.data(), ones.data(), firsts.data(), seconds.data(), out.data(), n);
        expectFirst("vMulMulAdd: C × D", out);
        simd.vsMulsMulAdd(ones.data(), T(1), seconds.data(), first, out.data(), n);
        expectFirst("vsMulsMulAdd: b × B", out);
        // Imaginary part ar·bi + ai·br with ar = bi = 1, ai and br NaN.
        const QVNSplitComplex<T> a { const_cast<T*>(ones.data()), const_cast<T*>(firsts.data()) },
            b { const_cast<T*>(seconds.data()), const_cast<T*>(ones.data()) }, product { out.data(), out2.data() };
        simd.zvMul(&a, &b, &product, n);
        expectFirst("split zvMul: ai·br", out2);
        std::vector<QVNComplex<T>> za(n, { T(1), first }), zb(n, { second, T(1) }), zo(n);
        simd.zvMul(za.data(), zb.data(), zo.data(), n);
        for (unsigned i = 0; i < n; ++i)
            out[i] = zo[i].im;
        expectFirst("interleaved zvMul: ai·br", out);
        std::fill(zo.begin(), zo.end(), QVNComplex<T> { T(1), T(1) });
        simd.zvMulAdd(za.data(), zb.data(), zo.data(), n);
        for (unsigned i = 0; i < n; ++i)
            out[i] = zo[i].im;
        expectFirst("interleaved zvMulAdd: ai·br", out);
        // Real part ar·br − ai·bi with ar = br = 1, ai and bi NaN.
        std::vector<QVNComplex<T>> zc(n, { T(1), second });
        simd.zvMul(za.data(), zc.data(), zo.data(), n);
        for (unsigned i = 0; i < n; ++i)
            out[i] = zo[i].re;
        expectFirst("interleaved zvMul: ai·bi", out);
    }
    // The split multiply-accumulate rounds ai·br on its own in its tail only.
    std::vector<T> ar(7, T(1)), ai(7, first), br(7, second), bi(7, T(1)), cr(7, T(1)), ci(7, T(1));
    simd.zvMulAdd(ar.data(), ai.data(), br.data(), bi.data(), cr.data(), ci.data(), 7);
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(std::bit_cast<Bits>(first), std::bit_cast<Bits>(ci[i]) & magnitude)
            << typeName<T>() << " split zvMulAdd tail: ai·br, element " << i;
}

TEST_P(FusedOperandOrder, ProductsRoundedBeforeAFusedStepKeepTheirOrder)
{
    checkProductsBeforeFusedSteps<float>(simd);
    checkProductsBeforeFusedSteps<double>(simd);
}
