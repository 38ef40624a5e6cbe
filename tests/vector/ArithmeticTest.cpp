// Element-wise arithmetic of every backend against a scalar reference of each formula.
#include "SupportedBackends.h"
#include "VectorTestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
template <typename T>
using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;

template <typename T>
T withSign(T v, bool negative)
{
    const Bits<T> sign = Bits<T>(1) << (sizeof(T) * 8 - 1);
    const Bits<T> bits = std::bit_cast<Bits<T>>(v);
    return std::bit_cast<T>(negative ? (bits | sign) : (bits & ~sign));
}

// x·y + z rounded once where the backend fuses, the product rounded first where it does not.
template <typename T>
T mulAdd(bool fused, T x, T y, T z)
{
    return fused ? std::fma(x, y, z) : x * y + z;
}

template <typename T>
struct ElementwiseCase
{
    const char* name;
    unsigned inputs;
    bool inPlace;         // the form itself writes into one of its inputs
    unsigned tailVectors; // vectors per main block where the tail's formula differs, else 0
    bool fusable;         // fused backends compute it with one rounding less
    std::function<void(const QVNSIMD&, const T*, const T*, const T*, const T*, T*, unsigned)> run;
    std::function<T(T, T, T, T, bool inTail, bool fused)> expected;
};

template <typename T>
std::vector<ElementwiseCase<T>> elementwiseCases()
{
    const T s = T(1.75), s2 = T(-0.375);
    using S = const QVNSIMD&;
    using P = const T*;
    auto copyInto = [](P from, T* to, unsigned n) { std::copy(from, from + n, to); };
    return {
        { "svDiv", 1, false, 0, false, [=](S m, P a, P, P, P, T* o, unsigned n) { m.svDiv(s, a, o, n); },
          [=](T a, T, T, T, bool, bool) { return s / a; } },
        { "vAbs", 1, false, 0, false, [](S m, P a, P, P, P, T* o, unsigned n) { m.vAbs(a, o, n); },
          [](T a, T, T, T, bool, bool) { return withSign(a, false); } },
        { "vAdd in place", 2, true, 0, false,
          [=](S m, P a, P b, P, P, T* o, unsigned n) {
              copyInto(b, o, n);
              m.vAdd(a, o, n);
          },
          [](T a, T b, T, T, bool, bool) { return a + b; } },
        { "vAdd", 2, false, 0, false, [](S m, P a, P b, P, P, T* o, unsigned n) { m.vAdd(a, b, o, n); },
          [](T a, T b, T, T, bool, bool) { return a + b; } },
        { "vAddMul", 3, false, 0, false,
          [](S m, P a, P b, P c, P, T* o, unsigned n) { m.vAddMul(a, b, c, o, n); },
          [](T a, T b, T c, T, bool, bool) { return (a + b) * c; } },
        { "vCrossfade", 3, false, 2, true,
          [](S m, P a, P b, P f, P, T* o, unsigned n) { m.vCrossfade(a, b, f, o, n); },
          [](T a, T b, T f, T, bool tail, bool fused) {
              if (fused)
                  return tail ? b + std::fma(f, a, -(f * b)) : std::fma(-b, f, std::fma(a, f, b));
              return tail ? (f * a - f * b) + b : (a * f + b) - b * f;
          } },
        { "vDiv", 2, false, 0, false, [](S m, P a, P b, P, P, T* o, unsigned n) { m.vDiv(a, b, o, n); },
          [](T a, T b, T, T, bool, bool) { return a / b; } },
        { "vClr", 0, false, 0, false, [](S m, P, P, P, P, T* o, unsigned n) { m.vClr(o, n); },
          [](T, T, T, T, bool, bool) { return T(0); } },
        { "vFill", 0, false, 0, false, [=](S m, P, P, P, P, T* o, unsigned n) { m.vFill(o, s2, n); },
          [=](T, T, T, T, bool, bool) { return s2; } },
        { "vMul in place", 2, true, 0, false,
          [=](S m, P a, P b, P, P, T* o, unsigned n) {
              copyInto(b, o, n);
              m.vMul(a, o, n);
          },
          [](T a, T b, T, T, bool, bool) { return a * b; } },
        { "vMul", 2, false, 0, false, [](S m, P a, P b, P, P, T* o, unsigned n) { m.vMul(a, b, o, n); },
          [](T a, T b, T, T, bool, bool) { return a * b; } },
        { "vMulAdd", 3, false, 0, true,
          [](S m, P a, P b, P c, P, T* o, unsigned n) { m.vMulAdd(a, b, c, o, n); },
          [](T a, T b, T c, T, bool, bool fused) { return mulAdd(fused, a, b, c); } },
        { "vMulMul", 3, false, 0, false,
          [](S m, P a, P b, P c, P, T* o, unsigned n) { m.vMulMul(a, b, c, o, n); },
          [](T a, T b, T c, T, bool, bool) { return (a * b) * c; } },
        { "vMulMulAdd", 4, false, 0, true,
          [](S m, P a, P b, P c, P d, T* o, unsigned n) { m.vMulMulAdd(a, b, c, d, o, n); },
          [](T a, T b, T c, T d, bool, bool fused) { return mulAdd(fused, a, b, c * d); } },
        { "vMulMulSub", 4, false, 0, true,
          [](S m, P a, P b, P c, P d, T* o, unsigned n) { m.vMulMulSub(a, b, c, d, o, n); },
          [](T a, T b, T c, T d, bool, bool fused) { return mulAdd(fused, a, b, -(c * d)); } },
        { "vMulSub", 3, false, 0, true,
          [](S m, P a, P b, P c, P, T* o, unsigned n) { m.vMulSub(a, b, c, o, n); },
          [](T a, T b, T c, T, bool, bool fused) { return mulAdd(fused, a, b, -c); } },
        { "vNeg", 1, false, 0, false, [](S m, P a, P, P, P, T* o, unsigned n) { m.vNeg(a, o, n); },
          [](T a, T, T, T, bool, bool) { return withSign(a, !std::signbit(a)); } },
        { "vRec", 1, false, 0, false, [](S m, P a, P, P, P, T* o, unsigned n) { m.vRec(a, o, n); },
          [](T a, T, T, T, bool, bool) { return T(1) / a; } },
        { "vsDiv", 1, false, 0, false, [=](S m, P a, P, P, P, T* o, unsigned n) { m.vsDiv(a, s, o, n); },
          [=](T a, T, T, T, bool, bool) { return a / s; } },
        { "vSub", 2, false, 0, false, [](S m, P a, P b, P, P, T* o, unsigned n) { m.vSub(a, b, o, n); },
          [](T a, T b, T, T, bool, bool) { return a - b; } },
        { "vsAdd", 1, false, 0, false, [=](S m, P a, P, P, P, T* o, unsigned n) { m.vsAdd(a, s, o, n); },
          [=](T a, T, T, T, bool, bool) { return a + s; } },
        { "vsMul", 1, false, 0, false, [=](S m, P a, P, P, P, T* o, unsigned n) { m.vsMul(a, s, o, n); },
          [=](T a, T, T, T, bool, bool) { return a * s; } },
        { "vsMulAdd", 2, false, 0, true,
          [=](S m, P a, P b, P, P, T* o, unsigned n) { m.vsMulAdd(a, s, b, o, n); },
          [=](T a, T b, T, T, bool, bool fused) { return mulAdd(fused, a, s, b); } },
        { "vsMulsAdd", 1, false, 0, true,
          [=](S m, P a, P, P, P, T* o, unsigned n) { m.vsMulsAdd(a, s, s2, o, n); },
          [=](T a, T, T, T, bool, bool fused) { return mulAdd(fused, a, s, s2); } },
        { "vsMulsMulAdd", 2, false, 0, true,
          [=](S m, P a, P b, P, P, T* o, unsigned n) { m.vsMulsMulAdd(a, s, b, s2, o, n); },
          [=](T a, T b, T, T, bool, bool fused) { return mulAdd(fused, s, a, s2 * b); } },
        { "vSubMul", 3, false, 0, false,
          [](S m, P a, P b, P c, P, T* o, unsigned n) { m.vSubMul(a, b, c, o, n); },
          [](T a, T b, T c, T, bool, bool) { return (a - b) * c; } },
        { "vSubsMul", 2, false, 0, false,
          [=](S m, P a, P b, P, P, T* o, unsigned n) { m.vSubsMul(a, b, s, o, n); },
          [=](T a, T b, T, T, bool, bool) { return (a - b) * s; } },
        { "vSq in place", 1, true, 0, false,
          [=](S m, P a, P, P, P, T* o, unsigned n) {
              copyInto(a, o, n);
              m.vSq(o, n);
          },
          [](T a, T, T, T, bool, bool) { return a * a; } },
        { "vSq", 1, false, 0, false, [](S m, P a, P, P, P, T* o, unsigned n) { m.vSq(a, o, n); },
          [](T a, T, T, T, bool, bool) { return a * a; } },
    };
}

// Random operands with zeros, infinities and a negative NaN among them.
template <typename T>
std::vector<T> operand(unsigned n, unsigned seed)
{
    auto v = randomValues<T>(n, seed);
    const T specials[] = { T(0), -T(0), std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity(),
                           withSign(std::numeric_limits<T>::quiet_NaN(), true) };
    for (unsigned k = 0; k < 5; ++k)
        if (3 + 4 * k + seed % 3 < n)
            v[3 + 4 * k + seed % 3] = specials[k];
    return v;
}

// Every length up to three of the largest blocks (four vectors) and one past, then a long run.
std::vector<unsigned> everyTailLength(unsigned lanes)
{
    std::vector<unsigned> lengths;
    for (unsigned n = 0; n <= 12 * lanes + 1; ++n)
        lengths.push_back(n);
    lengths.push_back(1000);
    return lengths;
}

// Runs one case on fresh operands; out[n] holds a guard value afterwards unless overwritten.
template <typename T>
std::vector<T> runCase(const QVNSIMD& simd, const ElementwiseCase<T>& c, unsigned n, unsigned inOffset,
                       unsigned outOffset, bool aliased, std::vector<std::vector<T>>& values)
{
    std::vector<OffsetBuffer<T>> in;
    values.clear();
    for (unsigned k = 0; k < 4; ++k)
    {
        values.push_back(operand<T>(n, 11 * k + n));
        in.emplace_back(n, inOffset);
        std::copy(values[k].begin(), values[k].end(), in[k].data());
    }
    OffsetBuffer<T> out(n + 1, outOffset);
    std::fill(out.data(), out.data() + n + 1, T(99));
    if (aliased)
        std::copy(values[0].begin(), values[0].end(), out.data());
    const T* a = aliased ? out.data() : in[0].data();
    c.run(simd, a, in[1].data(), in[2].data(), in[3].data(), out.data(), n);
    return std::vector<T>(out.data(), out.data() + n + 1);
}

template <typename T>
void checkElementwise(const SupportedBackend& backend)
{
    const QVNSIMD& simd = *backend.simd;
    const unsigned lanes = simd.getNumParallel(static_cast<const T*>(nullptr));
    // The AVX-512 backend runs the operations whose tail differs (the crossfade) in 256-bit
    // vectors, half its reported lanes.
    const bool wide = backend.name.find("QVNAVX512F") != std::string::npos;
    const unsigned vectorLanes = wide ? lanes / 2 : lanes;
    struct Offsets
    {
        unsigned in, out;
    };
    std::vector<std::vector<T>> values;
    for (const auto& c : elementwiseCases<T>())
        for (unsigned n : everyTailLength(lanes))
            for (Offsets off : { Offsets { 0, 0 }, Offsets { 1, 1 }, Offsets { 0, 1 } })
                for (bool aliased : { false, true })
                {
                    if (aliased && (c.inPlace || c.inputs == 0))
                        continue;
                    SCOPED_TRACE(::testing::Message() << typeName<T>() << " " << c.name << " n=" << n << " offsets "
                                                      << off.in << "/" << off.out << (aliased ? " out=a" : ""));
                    const auto out = runCase(simd, c, n, off.in, off.out, aliased, values);
                    const unsigned block = c.tailVectors * vectorLanes;
                    const unsigned tailStart = block == 0 ? n : n - n % block;
                    for (unsigned i = 0; i < n; ++i)
                    {
                        const T expected = c.expected(values[0][i], values[1][i], values[2][i], values[3][i],
                                                      i >= tailStart, backend.fused && c.fusable);
                        ASSERT_TRUE(sameValue(expected, out[i])) << "element " << i;
                    }
                    ASSERT_EQ(out[n], T(99)) << "wrote past the end";
                }
}

template <typename T>
bool sameBits(const std::vector<T>& x, const std::vector<T>& y)
{
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(T)) == 0;
}

// Backends agree bit for bit, NaN payloads included, wherever their formulas are the same:
// every case without a block-dependent tail, the fusable ones between backends that fuse alike.
template <typename T>
void checkAgreement(const std::vector<SupportedBackend>& backends)
{
    std::vector<std::vector<T>> values;
    for (const auto& c : elementwiseCases<T>())
    {
        if (c.tailVectors != 0)
            continue;
        for (unsigned n : { 7u, 45u, 203u })
        {
            const auto reference = runCase(*backends[0].simd, c, n, 1, 0, false, values);
            for (size_t b = 1; b < backends.size(); ++b)
            {
                if (c.fusable && backends[b].fused != backends[0].fused)
                    continue;
                EXPECT_TRUE(sameBits(reference, runCase(*backends[b].simd, c, n, 1, 0, false, values)))
                    << typeName<T>() << " " << c.name << " n=" << n << ": " << backends[b].name << " against "
                    << backends[0].name;
            }
        }
    }
}
} // namespace

TEST(Arithmetic, EveryOperationMatchesItsFormula)
{
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        checkElementwise<float>(backend);
        checkElementwise<double>(backend);
    }
}

TEST(Arithmetic, BackendsAgreeBitForBitWhereTheirFormulasMatch)
{
    auto backends = supportedBackends();
    checkAgreement<float>(backends);
    checkAgreement<double>(backends);
    // The fused classes against each other.
    std::vector<SupportedBackend> fused;
    for (auto& b : backends)
        if (b.fused)
            fused.push_back(std::move(b));
    if (fused.size() > 1)
    {
        checkAgreement<float>(fused);
        checkAgreement<double>(fused);
    }
}

// Inputs whose exact product-and-sum differs from the rounded one in the last bit.
TEST(Arithmetic, FusionShowsInTheLastBitOfTheFusedProductOnly)
{
    const float a = 1 + std::ldexp(1.0f, -13), c = -(1 + std::ldexp(1.0f, -12));
    const double ad = 1 + std::ldexp(1.0, -27), cd = -(1 + std::ldexp(1.0, -26));
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        const QVNSIMD& simd = *backend.simd;
        const float fusedOrZero = backend.fused ? std::ldexp(1.0f, -26) : 0.0f;
        const double fusedOrZeroD = backend.fused ? std::ldexp(1.0, -54) : 0.0;
        for (unsigned n : { 1u, 40u })
        {
            std::vector<float> av(n, a), cv(n, c), one(n, 1.0f), out(n);
            std::vector<double> adv(n, ad), cdv(n, cd), outd(n);
            simd.vMulAdd(av.data(), av.data(), cv.data(), out.data(), n);
            EXPECT_EQ(out[n - 1], fusedOrZero);
            EXPECT_EQ(out[0], fusedOrZero);
            simd.vMulAdd(adv.data(), adv.data(), cdv.data(), outd.data(), n);
            EXPECT_EQ(outd[n - 1], fusedOrZeroD);
            simd.vMulMulAdd(av.data(), av.data(), cv.data(), one.data(), out.data(), n);
            EXPECT_EQ(out[n - 1], fusedOrZero) << "the first product is fused";
            simd.vMulMulAdd(cv.data(), one.data(), av.data(), av.data(), out.data(), n);
            EXPECT_EQ(out[n - 1], 0.0f) << "the second product is rounded on its own";
            simd.vsMulsMulAdd(av.data(), a, cv.data(), 1.0f, out.data(), n);
            EXPECT_EQ(out[n - 1], fusedOrZero);
        }
    }
}

TEST(Arithmetic, SignBitsAndDivisionByZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        const QVNSIMD& simd = *backend.simd;
        const float in[] = { 0.0f, -0.0f, -nan, 2.0f, 0.0f };
        float out[5];
        simd.vNeg(in, out, 1);
        EXPECT_TRUE(std::signbit(out[0]) && out[0] == 0.0f) << "-(+0) is -0";
        simd.vAbs(in + 1, out, 2);
        EXPECT_FALSE(std::signbit(out[0]));
        EXPECT_TRUE(std::isnan(out[1]) && !std::signbit(out[1])) << "|negative NaN| is a positive NaN";
        simd.vRec(in, out, 2);
        EXPECT_EQ(out[0], inf);
        EXPECT_EQ(out[1], -inf);
        const float num[] = { 3.0f, -3.0f, 0.0f };
        simd.vsDiv(num, 0.0f, out, 3);
        EXPECT_EQ(out[0], inf);
        EXPECT_EQ(out[1], -inf);
        EXPECT_TRUE(std::isnan(out[2]));
        simd.svDiv(0.0f, num, out, 3);
        EXPECT_TRUE(out[0] == 0.0f && !std::signbit(out[0]));
        EXPECT_TRUE(out[1] == 0.0f && std::signbit(out[1]));
        EXPECT_TRUE(std::isnan(out[2]));
    }
}

TEST(Arithmetic, CrossfadeEndsOnEitherSignal)
{
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        for (unsigned n : { 3u, 8u, 11u, 1000u })
        {
            auto a = randomValues<float>(n, 1), b = randomValues<float>(n, 2);
            std::vector<float> zero(n, 0.0f), one(n, 1.0f), bZero(n, 0.0f), out(n);
            backend.simd->vCrossfade(a.data(), b.data(), zero.data(), out.data(), n);
            EXPECT_TRUE(sameValues(b.data(), out.data(), n));
            backend.simd->vCrossfade(a.data(), bZero.data(), one.data(), out.data(), n);
            EXPECT_TRUE(sameValues(a.data(), out.data(), n));
        }
    }
}

// A factor of 1 gives the first signal only up to rounding: with a = 1 and b = 2^24 the
// blocks' (b + a) − b loses a where the tail's b + (a − b) keeps it.
TEST(Arithmetic, CrossfadeBlocksAndTailGroupTheirSumsApart)
{
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        const unsigned block = 2 * backend.simd->getNumParallel(static_cast<const float*>(nullptr));
        const unsigned n = block + 1;
        std::vector<float> a(n, 1.0f), b(n, 16777216.0f), one(n, 1.0f), out(n);
        backend.simd->vCrossfade(a.data(), b.data(), one.data(), out.data(), n);
        for (unsigned i = 0; i < block; ++i)
            EXPECT_EQ(out[i], 0.0f) << i;
        EXPECT_EQ(out[block], 1.0f);
    }
}

TEST(Arithmetic, IntegerForms)
{
    const int big = std::numeric_limits<int>::max();
    const int smallest = std::numeric_limits<int>::min();
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        const QVNSIMD& simd = *backend.simd;
        for (unsigned n : testLengths(4))
            for (unsigned offset : { 0u, 1u })
            {
                SCOPED_TRACE(::testing::Message() << "n=" << n << " offset " << offset);
                OffsetBuffer<int> a(n, offset), out(n, offset);
                for (unsigned i = 0; i < n; ++i)
                    a[i] = int(i * 2654435761u);
                simd.vsAdd(a.data(), 123456789, out.data(), n);
                for (unsigned i = 0; i < n; ++i)
                    ASSERT_EQ(out[i], int(std::uint32_t(a[i]) + 123456789u)) << i;
                simd.vsMul(a.data(), -77777, out.data(), n);
                for (unsigned i = 0; i < n; ++i)
                    ASSERT_EQ(out[i], int(std::uint32_t(a[i]) * std::uint32_t(-77777))) << i;
                simd.vsMul(a.data(), 3, a.data(), n);
                for (unsigned i = 0; i < n; ++i)
                    ASSERT_EQ(a[i], int(std::uint32_t(i * 2654435761u) * 3u)) << "in place " << i;
            }

        const int maxIn[] = { big };
        int out[4];
        simd.vsAdd(maxIn, 1, out, 1);
        EXPECT_EQ(out[0], smallest);
        const int square[] = { 65536 };
        simd.vsMul(square, 65536, out, 1);
        EXPECT_EQ(out[0], 0);

        const int ints[] = { 7, -7, 16777217, big };
        const float halves[] = { 0.5f, 0.5f, 1.0f, 2.0f };
        simd.vMul(ints, halves, out, 4);
        EXPECT_EQ(out[0], 3);
        EXPECT_EQ(out[1], -3);
        EXPECT_EQ(out[2], 16777216) << "converted to float first";
        EXPECT_EQ(out[3], smallest) << "out of range gives the integer-indefinite value";
        const double dHalves[] = { 0.5, 0.5, 1.0, std::numeric_limits<double>::quiet_NaN() };
        simd.vMul(ints, dHalves, out, 4);
        EXPECT_EQ(out[0], 3);
        EXPECT_EQ(out[1], -3);
        EXPECT_EQ(out[2], 16777217);
        EXPECT_EQ(out[3], smallest);
    }
}

TEST(Arithmetic, SwapExchangesAndSelfSwapKeeps)
{
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        for (unsigned n : testLengths(2))
        {
            auto a = randomValues<double>(n, 5), b = randomValues<double>(n, 6);
            auto a2 = a, b2 = b;
            backend.simd->vSwap(a2.data(), b2.data(), n);
            EXPECT_EQ(a2, b);
            EXPECT_EQ(b2, a);
            backend.simd->vSwap(a2.data(), a2.data(), n);
            EXPECT_EQ(a2, b);
            std::vector<float> f = randomValues<float>(n, 7), g = f;
            backend.simd->vSwap(f.data(), f.data(), n);
            EXPECT_EQ(f, g);
        }
    }
}

TEST(Arithmetic, ClearLeavesPositiveZeros)
{
    for (const auto& backend : supportedBackends())
    {
        std::vector<double> d(9, -0.0);
        backend.simd->vClr(d.data(), 9);
        for (double v : d)
            EXPECT_TRUE(v == 0.0 && !std::signbit(v));
        backend.simd->vClr(static_cast<float*>(nullptr), 0);
    }
}
