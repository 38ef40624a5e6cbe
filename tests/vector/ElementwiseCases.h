#pragma once

// Runs tables of element-wise cases (one or two input arrays, one output) on a backend over
// every test length, aligned and misaligned arrays and with the output on the first input,
// against a scalar reference of each element.
#include "SupportedBackends.h"
#include "VectorTestSupport.h"

#include <algorithm>
#include <functional>

template <typename T>
struct ElementCase
{
    const char* name;
    unsigned inputs; // 1 or 2
    std::function<void(const QVNSIMD&, const T*, const T*, T*, unsigned)> run;
    std::function<T(T, T)> expected;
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

template <typename T>
void checkElementCases(const QVNSIMD& simd, const std::vector<ElementCase<T>>& cases)
{
    const unsigned lanes = simd.getNumParallel(static_cast<const T*>(nullptr));
    auto lengths = testLengths(lanes);
    lengths.push_back(4 * lanes * 2 + 5);
    struct Offsets
    {
        unsigned in, out;
    };
    for (const auto& c : cases)
        for (unsigned n : lengths)
            for (Offsets off : { Offsets { 0, 0 }, Offsets { 1, 1 }, Offsets { 0, 1 } })
                for (bool aliased : { false, true })
                {
                    SCOPED_TRACE(::testing::Message() << typeName<T>() << " " << c.name << " n=" << n << " offsets "
                                                      << off.in << "/" << off.out << (aliased ? " out=a" : ""));
                    const auto va = edgyOperand<T>(n, n + 1), vb = edgyOperand<T>(n, 2 * n + 7);
                    OffsetBuffer<T> a(n, off.in), b(n, off.in), out(n + 1, off.out);
                    std::copy(va.begin(), va.end(), a.data());
                    std::copy(vb.begin(), vb.end(), b.data());
                    std::fill(out.data(), out.data() + n + 1, T(99));
                    if (aliased)
                        std::copy(va.begin(), va.end(), out.data());
                    c.run(simd, aliased ? out.data() : a.data(), b.data(), out.data(), n);
                    for (unsigned i = 0; i < n; ++i)
                        ASSERT_TRUE(sameValue(c.expected(va[i], vb[i]), out[i]))
                            << "element " << i << ": a " << va[i] << ", b " << vb[i] << ", got " << out[i];
                    EXPECT_EQ(out[n], T(99)) << "wrote past the end";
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
