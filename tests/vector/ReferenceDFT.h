#pragma once

// Direct DFT in long double: the yardstick the FFTs are compared against.

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace ReferenceDFT
{

using Complex = std::complex<long double>;

// exp(sign * 2*pi*i*m/n) for m < n.
inline std::vector<Complex> unitRoots(std::size_t n, int sign)
{
    std::vector<Complex> roots(n);
    for (std::size_t m = 0; m < n; ++m)
    {
        const long double angle = 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(m)
                                  / static_cast<long double>(n);
        roots[m] = Complex(std::cos(angle), sign * std::sin(angle));
    }
    return roots;
}

// Bin k of the unnormalised DFT; sign -1 forward, +1 inverse.
inline Complex bin(const std::vector<Complex>& x, const std::vector<Complex>& roots, std::size_t k)
{
    const std::size_t n = x.size();
    Complex sum = 0;
    std::size_t m = 0;
    for (std::size_t j = 0; j < n; ++j)
    {
        sum += x[j] * roots[m];
        m += k;
        if (m >= n)
            m %= n;
    }
    return sum;
}

// The bins worth checking: all of them for short lengths; for long ones the first and
// last few, the middle, and an evenly spread sample, so a long test stays fast.
inline std::vector<std::size_t> binsToCheck(std::size_t n)
{
    std::vector<std::size_t> bins;
    if (n <= 2048)
    {
        for (std::size_t k = 0; k < n; ++k)
            bins.push_back(k);
        return bins;
    }
    for (std::size_t k = 0; k < 8; ++k)
    {
        bins.push_back(k);
        bins.push_back(n - 1 - k);
        bins.push_back(n / 2 - 4 + k);
    }
    for (std::size_t k = 37; k < n; k += n / 61)
        bins.push_back(k);
    std::sort(bins.begin(), bins.end());
    bins.erase(std::unique(bins.begin(), bins.end()), bins.end());
    return bins;
}

inline long double rms(const std::vector<Complex>& values)
{
    long double sum = 0;
    for (const auto& v : values)
        sum += std::norm(v);
    return values.empty() ? 0 : std::sqrt(sum / static_cast<long double>(values.size()));
}

// Largest error an FFT of n points may show against the exact DFT, relative to the
// size of the exact values: a few units of rounding per pass.
template <typename T>
long double tolerance(std::size_t n, long double scale)
{
    const long double eps = std::numeric_limits<T>::epsilon();
    return 4.0L * eps * (std::log2(static_cast<long double>(n)) + 1.0L) * std::max(scale, 1.0L);
}

template <typename T>
std::vector<T> randomSignal(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<T> values(n);
    for (auto& v : values)
        v = static_cast<T>(dist(rng));
    return values;
}

} // namespace ReferenceDFT
