/*
 * Decides which slice routine, if any, can replace the installed backend's sliding dot product for
 * a given term count. Processor and count are checked first, then both methods run on the same
 * pseudo-random terms and must agree in every bit.
 */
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

template <void (*Slice)(WindowSlices&, const double*, uint32_t)>
void sliceAll(const double* errors, const double* c, uint32_t count, double* out)
{
    WindowSlices batch;
    batch.errors = errors;
    batch.out = out;
    batch.next = 0;
    // Each call raises next by one, including calls that do no work, so this ends after eight.
    while (batch.next < WindowSlices::kSlices)
        Slice(batch, c, count);
}

// Terms of every size and sign, so that any other grouping or order of the steps shows in the
// last bits of the sums.
template <void (*Slice)(WindowSlices&, const double*, uint32_t)>
bool reproduces(uint32_t count)
{
    // Seeded from count alone, so repeated checks of one length use the same terms.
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
        sliceAll<Slice>(errors.data(), c.data(), count, actual);
        // Compares bits rather than values, so even +0 against -0 counts as a difference.
        if (std::memcmp(expected, actual, sizeof expected) != 0)
            return false;
    }
    return true;
}
}

SliceWidth slicesReproducingBackend(uint32_t count)
{
    const int level = QVNCPUDetect::instrset_detect();
    if (!QVNCPUDetect::hasFMA3() || count == 0)
        return SliceWidth::none;
    // The level test must precede reproduces, which executes the wide instructions. A count of 48
    // is no multiple of 32 and falls through to the narrow test.
    if (level >= 9 && count % 32 == 0 && reproduces<runWideSlice>(count))
        return SliceWidth::wide;
    if (level >= 7 && count % 16 == 0 && reproduces<runSlice>(count))
        return SliceWidth::narrow;
    return SliceWidth::none;
}
}
