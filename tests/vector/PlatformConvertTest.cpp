#include "vector/platform/QVNPlatformConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// The saturating conversion to unsigned words has a defined result for every input, where a plain
// cast would be undefined (2^31 and above into int, NaN, negatives into unsigned).
TEST(PlatformConvert, UnsignedSaturatingConversionTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double in;
        uint32_t out;
    };
    const std::vector<Case> cases {
        { 0.0, 0u },
        { 0.99, 0u },
        { 1.99, 1u },
        { 2147483648.0, 0x80000000u },
        { 2147483647.5, 0x7fffffffu },
        { 4294967295.0, 0xffffffffu },
        { 1e20, 0xffffffffu },
        { inf, 0xffffffffu },
        { -1.0, 0u },
        { -inf, 0u },
        { nan, 0u },
        { -0.0, 0u },
    };
    std::vector<double> in;
    for (const auto& c : cases)
        in.push_back(c.in);
    std::vector<uint32_t> out(in.size(), 12345u);
    qvnplatform::vfixu32s(in.data(), out.data(), unsigned(in.size()));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(out[i], cases[i].out) << "input " << cases[i].in;

    const float half = 1073741824.0f; // 2^30 as float: bit 30 alone
    uint32_t word = 0;
    qvnplatform::vfixu32s(&half, &word, 1);
    EXPECT_EQ(word, 0x40000000u);
}
