#pragma once

// The element-wise harness: tables of cases (up to four input arrays, one output) run on a
// backend over every tail length, aligned and misaligned arrays and with the output on the
// first input, each element against a scalar reference of its formula.
#include "PerBackend.h"
#include "VectorTestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>

template <typename T>
struct ElementInputs
{
    const T *a, *b, *c, *d;
};

// One element's operands, and what decides its formula besides them.
template <typename T>
struct Element
{
    T a, b, c, d;
    bool inTail; // past the last whole block of a case with a block-dependent tail
    bool fused;  // a fusable case on a backend that fuses
};

// How a case's form differs from a plain out = f(inputs).
struct CaseShape
{
    bool inPlace = false;     // the form itself writes into one of its inputs
    unsigned tailVectors = 0; // vectors per main block where the tail's formula differs, else 0
    bool fusable = false;     // fused backends compute it with one rounding less
};
constexpr CaseShape kPlain {};
constexpr CaseShape kInPlace { true, 0, false };
constexpr CaseShape kFusable { false, 0, true };

template <typename T>
struct ElementCase
{
    const char* name;
    unsigned inputs; // arrays read, 0 to 4
    std::function<void(const QVNSIMD&, const ElementInputs<T>&, T*, unsigned)> run;
    std::function<T(const Element<T>&)> expected;
    CaseShape shape = kPlain;
};

// Random values with signed zeros, infinities, NaNs of either sign, integers and halves
// scattered among them, so each lands in the vector part and the tail of some length.
template <typename T>
std::vector<T> edgyOperand(unsigned n, unsigned seed)
{
    auto v = randomValues<T>(n, seed, T(-4), T(4));
    const T inf = std::numeric_limits<T>::infinity();
    const T nan = std::numeric_limits<T>::quiet_NaN();
    const T specials[] = { T(0), -T(0), inf, -inf, nan, -nan, T(1), T(-2), T(0.5), T(-1.5), T(2.5), T(0.25) };
    for (unsigned k = 0; k < 12; ++k)
    {
        const unsigned at = (seed % 5) + 3 * k;
        if (at < n)
            v[at] = specials[(k + seed) % 12];
    }
    return v;
}

// Every length up to three of the largest blocks (four vectors) and one past, then a long run.
inline std::vector<unsigned> everyTailLength(unsigned lanes)
{
    std::vector<unsigned> lengths;
    for (unsigned n = 0; n <= 12 * lanes + 1; ++n)
        lengths.push_back(n);
    lengths.push_back(1000);
    return lengths;
}

// Runs one case on fresh operands (values gets them); out[n] holds a guard value afterwards
// unless overwritten.
template <typename T>
std::vector<T> runElementCase(const QVNSIMD& simd, const ElementCase<T>& c, unsigned n, unsigned inOffset,
                              unsigned outOffset, bool aliased, std::vector<std::vector<T>>& values)
{
    std::vector<OffsetBuffer<T>> in;
    values.clear();
    for (unsigned k = 0; k < 4; ++k)
    {
        values.push_back(edgyOperand<T>(n, n + 1 + k * (n + 6)));
        in.emplace_back(n, inOffset);
        std::copy(values[k].begin(), values[k].end(), in[k].data());
    }
    OffsetBuffer<T> out(n + 1, outOffset);
    std::fill(out.data(), out.data() + n + 1, T(99));
    if (aliased)
        std::copy(values[0].begin(), values[0].end(), out.data());
    const ElementInputs<T> inputs { aliased ? out.data() : in[0].data(), in[1].data(), in[2].data(), in[3].data() };
    c.run(simd, inputs, out.data(), n);
    return std::vector<T>(out.data(), out.data() + n + 1);
}

template <typename T>
void checkElementCases(const SupportedBackend& backend, const std::vector<ElementCase<T>>& cases)
{
    const QVNSIMD& simd = *backend.simd;
    const unsigned lanes = simd.getNumParallel(static_cast<const T*>(nullptr));
    // The AVX-512 backend runs the operations whose tail differs (the crossfade) in 256-bit
    // vectors, half its reported lanes.
    const bool wide = backend.name == "QVNAVX512F";
    const unsigned vectorLanes = wide ? lanes / 2 : lanes;
    struct Offsets
    {
        unsigned in, out;
    };
    std::vector<std::vector<T>> values;
    for (const auto& c : cases)
        for (unsigned n : everyTailLength(lanes))
            for (Offsets off : { Offsets { 0, 0 }, Offsets { 1, 1 }, Offsets { 0, 1 } })
                for (bool aliased : { false, true })
                {
                    if (aliased && (c.shape.inPlace || c.inputs == 0))
                        continue;
                    SCOPED_TRACE(::testing::Message() << typeName<T>() << " " << c.name << " n=" << n << " offsets "
                                                      << off.in << "/" << off.out << (aliased ? " out=a" : ""));
                    const auto out = runElementCase(simd, c, n, off.in, off.out, aliased, values);
                    const unsigned block = c.shape.tailVectors * vectorLanes;
                    const unsigned tailStart = block == 0 ? n : n - n % block;
                    for (unsigned i = 0; i < n; ++i)
                    {
                        const Element<T> e { values[0][i], values[1][i], values[2][i],
                                             values[3][i], i >= tailStart, backend.fused && c.shape.fusable };
                        ASSERT_TRUE(sameValue(c.expected(e), out[i]))
                            << "element " << i << ": a " << e.a << ", b " << e.b << ", c " << e.c << ", d " << e.d
                            << ", got " << out[i];
                    }
                    ASSERT_EQ(out[n], T(99)) << "wrote past the end";
                }
}

template <typename T>
bool sameBits(const std::vector<T>& x, const std::vector<T>& y)
{
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(T)) == 0;
}

// Two backends agree bit for bit, NaN payloads included, wherever their formulas are the
// same: every case without a block-dependent tail, the fusable ones only if both fuse alike.
template <typename T>
void checkElementAgreement(const SupportedBackend& reference, const SupportedBackend& backend,
                           const std::vector<ElementCase<T>>& cases)
{
    std::vector<std::vector<T>> values;
    for (const auto& c : cases)
    {
        if (c.shape.tailVectors != 0 || (c.shape.fusable && backend.fused != reference.fused))
            continue;
        for (unsigned n : { 7u, 45u, 203u })
            EXPECT_TRUE(sameBits(runElementCase(*reference.simd, c, n, 1, 0, false, values),
                                 runElementCase(*backend.simd, c, n, 1, 0, false, values)))
                << typeName<T>() << " " << c.name << " n=" << n << ": " << backend.name << " against " << reference.name;
    }
}

template <typename T>
using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;

template <typename T>
T signBitSet(T v, bool negative)
{
    const Bits<T> sign = Bits<T>(1) << (sizeof(T) * 8 - 1);
    const Bits<T> bits = std::bit_cast<Bits<T>>(v);
    return std::bit_cast<T>(negative ? (bits | sign) : (bits & ~sign));
}

// Exact zero with its sign, so +0 and −0 are told apart.
template <typename T>
bool isPositiveZero(T v)
{
    return v == T(0) && !std::signbit(v);
}
template <typename T>
bool isNegativeZero(T v)
{
    return v == T(0) && std::signbit(v);
}
