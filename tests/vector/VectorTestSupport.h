#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

// Lengths that reach every path of a vector loop: empty, one element, one below, at and
// above the lane count, a block plus a tail, and a long run.
inline std::vector<unsigned> testLengths(unsigned lanes) { return { 0, 1, lanes - 1, lanes, lanes + 1, 17, 1000 }; }

// Storage aligned to 64 bytes, handed out at an element offset so that the same data can be
// read aligned (offset 0) or 4 or 8 bytes past a boundary (offset 1).
template <typename T>
class OffsetBuffer
{
public:
    OffsetBuffer(unsigned n, unsigned offset) : storage((n + offset + 64) * sizeof(T) + 64), offset(offset)
    {
        auto base = reinterpret_cast<std::uintptr_t>(storage.data());
        start = reinterpret_cast<T*>((base + 63) & ~std::uintptr_t(63)) + offset;
    }
    T* data() { return start; }
    T& operator[](size_t i) { return start[i]; }

private:
    std::vector<unsigned char> storage;
    unsigned offset;
    T* start = nullptr;
};

// Deterministic values in [lo, hi].
template <typename T>
std::vector<T> randomValues(unsigned n, unsigned seed, T lo = T(-2), T hi = T(2))
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist { double(lo), double(hi) };
    std::vector<T> v(n);
    for (auto& x : v)
        x = T(dist(gen));
    return v;
}

// Equal bit for bit, except that any NaN matches any NaN (payloads may travel differently).
template <typename T>
bool sameValue(T expected, T actual)
{
    if (std::isnan(expected) || std::isnan(actual))
        return std::isnan(expected) && std::isnan(actual);
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    return std::bit_cast<Bits>(expected) == std::bit_cast<Bits>(actual);
}

template <typename T>
::testing::AssertionResult sameValues(const T* expected, const T* actual, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        if (!sameValue(expected[i], actual[i]))
            return ::testing::AssertionFailure() << "element " << i << " of " << n << ": expected "
                                                 << expected[i] << ", got " << actual[i];
    return ::testing::AssertionSuccess();
}

template <typename T>
const char* typeName()
{
    return sizeof(T) == 4 ? "float" : "double";
}
