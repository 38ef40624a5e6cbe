#include "dsp/WindowSumSlices.h"

#include "vector/QVNCPUDetect.h"
#include "vector/QVNDispatch.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace QVNDither
{
namespace
{
constexpr int kTrials = 8;

[[gnu::target("avx,fma")]] void sliceAll(const double* errors, const double* c, uint32_t count, double* out)
{
    WindowSlices batch;
    batch.errors = errors;
    batch.out = out;
    batch.next = 0;
    while (batch.next < WindowSlices::kSlices)
        runSlice(batch, c, count);
}

// Terms of every size and sign, so that any other grouping or order of the steps shows in the
// last bits of the sums.
bool reproduces(uint32_t count)
{
    std::mt19937_64 random(0x51CEu + count);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-30, 0);
    auto term = [&] { return std::ldexp(random() % 2 == 0 ? mantissa(random) : -mantissa(random), exponent(random)); };
    // The slices read one element past the last window.
    std::vector<double> errors(count + WindowSlices::kWindows);
    std::vector<double> c(count);
    double expected[WindowSlices::kWindows];
    double actual[WindowSlices::kWindows];
    for (int trial = 0; trial < kTrials; ++trial)
    {
        for (double& e : errors)
            e = term();
        for (double& v : c)
            v = term();
        gQVNSIMD->dotProductWindows(errors.data(), c.data(), expected, count, WindowSlices::kWindows);
        sliceAll(errors.data(), c.data(), count, actual);
        if (std::memcmp(expected, actual, sizeof expected) != 0)
            return false;
    }
    return true;
}
}

bool slicesReproduceBackend(uint32_t count)
{
    // The slices are built for AVX with FMA3.
    const bool runs = QVNCPUDetect::instrset_detect() >= 7 && QVNCPUDetect::hasFMA3();
    return runs && count > 0 && count % 16 == 0 && reproduces(count);
}
}
