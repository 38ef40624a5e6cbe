#include "dsp/DotProductTail.h"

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

// The fused loop is built for AVX with FMA3.
bool fusedOperationsRun() { return QVNCPUDetect::instrset_detect() >= 7 && QVNCPUDetect::hasFMA3(); }

// Random mantissas in [1, 2) times 2^exponent, either sign.
double randomTerm(std::mt19937_64& random, int exponent)
{
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    const double m = mantissa(random);
    return std::ldexp(random() % 2 == 0 ? m : -m, exponent);
}

// The candidate's tail terms near 1 and the terms before them far smaller, so that the result
// keeps the last bits of the tail sum: any other grouping of the tail terms, or the other kind
// of rounding, shows in them.
bool reproduces(const DotProductTail& candidate, uint32_t count)
{
    std::mt19937_64 random(0x7A11u + count);
    std::uniform_int_distribution<int> near(-3, 3);
    std::uniform_int_distribution<int> far(-40, -30);
    std::vector<double> a(count), b(count);
    const uint32_t head = count - candidate.length;
    for (int trial = 0; trial < kTrials; ++trial)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            a[i] = randomTerm(random, i < head ? far(random) : near(random));
            b[i] = randomTerm(random, near(random));
        }
        double whole = 0.0;
        gQVNSIMD->dotProduct(a.data(), b.data(), &whole, count);
        double split = 0.0;
        gQVNSIMD->dotProduct(a.data(), b.data(), &split, head);
        double tail = 0.0;
        for (uint32_t i = head; i < count; ++i)
            tail = candidate.fused ? std::fma(a[i], b[i], tail) : tail + a[i] * b[i];
        split = tail + split;
        if (std::memcmp(&whole, &split, sizeof whole) != 0)
            return false;
    }
    return true;
}
}

DotProductTail findDotProductTail(uint32_t count)
{
    // The backends sum whole blocks of a power of two of elements; the tail is what is left.
    uint32_t tried = 0;
    for (uint32_t block = 2; block <= 256; block *= 2)
    {
        const uint32_t length = count % block;
        if (length == 0 || length == tried)
            continue;
        tried = length;
        for (const bool fused : { false, true })
            if ((!fused || fusedOperationsRun()) && reproduces({ length, fused }, count))
                return { length, fused };
    }
    return {};
}
}
