// The sliced block sums against each backend's sliding dot product. A slice form that stops
// reproducing its backend is not an error the engine shows: it quietly falls back to one call
// per batch. Here it fails instead.
#include "dsp/WindowSumSlices.h"
#include "vector/QVNCPUDetect.h"
#include "vector/QVNDispatch.h"

#include <gtest/gtest.h>

namespace
{
using QVNDither::SliceWidth;

struct BackendSlices
{
    const char* name;
    int level;
    bool fma;
    // What the block sums at 48, 96 and 192 kHz (288, 576 and 1184 terms) are sliced in.
    SliceWidth expected;
};

constexpr BackendSlices kBackends[] = {
    { "sse41", 5, false, SliceWidth::none },
    { "avx", 7, false, SliceWidth::none },
    { "avx_fma", 7, true, SliceWidth::narrow },
    { "avx2_fma", 8, true, SliceWidth::narrow },
    { "avx512f", 9, true, SliceWidth::wide },
};

class WindowSumSlices : public ::testing::TestWithParam<BackendSlices>
{
protected:
    void SetUp() override
    {
        const BackendSlices& backend = GetParam();
        if (QVNCPUDetect::instrset_detect() < backend.level || (backend.fma && !QVNCPUDetect::hasFMA3()))
            GTEST_SKIP() << "the processor lacks " << backend.name;
        ASSERT_TRUE(vQVN_vSSETestInit(backend.level, backend.fma));
    }
    void TearDown() override { ASSERT_TRUE(vQVN_wrapperReset()); }
};
} // namespace

TEST_P(WindowSumSlices, SlicesReproduceTheBackendAtEveryRate)
{
    for (const uint32_t terms : { 288u, 576u, 1184u })
        EXPECT_EQ(QVNDither::slicesReproducingBackend(terms), GetParam().expected) << terms << " terms";
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowSumSlices, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<BackendSlices>& info) { return std::string(info.param.name); });
