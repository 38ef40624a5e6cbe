#include "dsp/QVNRandom.h"

QVNRandom::QVNRandom(uint32_t s) : generator(s) {}

double QVNRandom::uniform(double lo, double hi)
{
    // Two draws form one 64-bit fraction; the order of the steps fixes the exact result.
    const double y1 = static_cast<double>(generator());
    const double y2 = static_cast<double>(generator());
    return lo + (y1 + y2 * 4294967296.0) * 0x1p-64 * (hi - lo);
}

void QVNRandom::fill(double* out, uint32_t n, double lo, double hi)
{
    for (uint32_t i = 0; i < n; ++i)
        out[i] = uniform(lo, hi);
}

void QVNRandom::seed(uint32_t s)
{
    generator.seed(s);
}
