// The sliced block sums against each backend's sliding dot product. A slice form that stops
// reproducing its backend is not an error the engine shows: it quietly falls back to one call
// per batch. Here it fails instead.
#include "dsp/WindowSumSlices.h"

#include "dsp/BackendClasses.h"

#include <gtest/gtest.h>

#include <string_view>

namespace
{
using QVNDither::SliceWidth;

// What each backend class's block sums at 48, 96 and 192 kHz (288, 576 and 1184 terms) are sliced in.
struct ExpectedSlices
{
    std::string_view backend;
    SliceWidth slices;
};

constexpr ExpectedSlices kExpectedSlices[] = {
    { "sse41", SliceWidth::none },
    { "avx", SliceWidth::none },
    { "avx_fma", SliceWidth::narrow },
    { "avx2_fma", SliceWidth::narrow },
    { "avx512f", SliceWidth::wide },
};

SliceWidth expectedSlices(std::string_view backend)
{
    for (const ExpectedSlices& expected : kExpectedSlices)
        if (expected.backend == backend)
            return expected.slices;
    ADD_FAILURE() << "no expected slices for " << backend;
    return SliceWidth::none;
}

using WindowSumSlices = WithBackendClass;
} // namespace

TEST_P(WindowSumSlices, SlicesReproduceTheBackendAtEveryRate)
{
    for (const uint32_t terms : { 288u, 576u, 1184u })
        EXPECT_EQ(QVNDither::slicesReproducingBackend(terms), expectedSlices(GetParam().name)) << terms << " terms";
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowSumSlices, ::testing::ValuesIn(backendClasses), backendClassName);
