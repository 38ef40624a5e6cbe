/*
 * Fills the falling half of a Kaiser window by evaluating I0(beta * sqrt(1 - x * x)) / I0(beta) in
 * long double, with x running from 0 to 1 across the output.
 */
#include "dsp/KaiserWindow.h"

#include <algorithm>
#include <cmath>

namespace QVNDither
{
namespace
{
// Modified Bessel function of the first kind, order 0, from 33 terms of its power series.
long double besselI0(long double z)
{
    const long double half = z / 2.0L;
    long double term = 1.0L;
    long double sum = 1.0L;
    for (int j = 1; j <= 32; ++j)
    {
        // The squared term is the series' j-th summand: for z = 2 the sum goes 1, 2, 2.25.
        term *= half / static_cast<long double>(j);
        sum += term * term;
    }
    return sum;
}
}

void kaiserWindow(double* out, uint32_t count, double beta)
{
    if (count == 0)
        return;
    // A single point would make last zero and x the undefined 0 / 0.
    if (count == 1)
    {
        out[0] = 1.0;
        return;
    }
    const long double denominator = besselI0(beta);
    const long double last = static_cast<long double>(count - 1);
    for (uint32_t k = 0; k < count; ++k)
    {
        const long double x = static_cast<long double>(k) / last;
        const long double root = std::sqrt(std::max(0.0L, 1.0L - x * x));
        out[k] = static_cast<double>(besselI0(static_cast<long double>(beta) * root) / denominator);
    }
}
}
