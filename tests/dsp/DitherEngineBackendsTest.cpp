// The engine's output depends on the vector backend only through its documented rounding
// orders: QVNAVXFMA and QVNAVX2FMA compute the engine's dot products, products and gains
// alike, so the same input gives the same output bit for bit.
#include "EngineHarness.h"

#include "vector/QVNCPUDetect.h"
#include "vector/QVNDispatch.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The engine built and run with the backend of `level` (with FMA) installed.
EngineHarness::Signal runWithBackend(int level, const EngineHarness::Signal& input, int32_t bits, int32_t amount,
                                     int32_t shaping)
{
    EXPECT_TRUE(vQVN_vSSETestInit(level, true));
    EngineHarness harness(48000.0, 256);
    harness.configure(bits, amount, shaping, 1);
    return harness.run(input);
}

bool sameBits(const EngineHarness::Signal& x, const EngineHarness::Signal& y)
{
    for (size_t ch = 0; ch < x.size(); ++ch)
        if (std::memcmp(x[ch].data(), y[ch].data(), x[ch].size() * sizeof(float)) != 0)
            return false;
    return true;
}

class DitherEngineBackends : public ::testing::Test
{
protected:
    void TearDown() override { ASSERT_TRUE(vQVN_wrapperReset()); }
};
} // namespace

TEST_F(DitherEngineBackends, AVXWithFMAAndAVX2WithFMAGiveTheSameOutput)
{
    if (QVNCPUDetect::instrset_detect() < 8 || !QVNCPUDetect::hasFMA3())
        GTEST_SKIP() << "needs a processor with AVX2 and FMA3";
    const auto input = sineSignal(2, 48000 / 4, 0.25, 441.0, 48000.0, 0.01);
    for (int32_t shaping : { 0, 1, 2, 3, 4 })
        for (int32_t bits : { 8, 16, 24 })
        {
            SCOPED_TRACE(::testing::Message() << "shaping " << shaping << " bits " << bits);
            const auto avx = runWithBackend(7, input, bits, 2, shaping);
            const auto avx2 = runWithBackend(8, input, bits, 2, shaping);
            EXPECT_TRUE(sameBits(avx, avx2));
        }
}
