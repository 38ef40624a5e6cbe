// Real FFTs of the lengths the noise-shaping design uses, forward and inverse, double.
// Yardstick: a textbook iterative radix-2 FFT on std::complex of the same length.

#include "BenchBuffers.h"
#include "vector/vQVN_FFT.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{

// The transform object and the buffers are set up outside the loop, so only execution is timed. n
// real values give n/2 real and n/2 imaginary parts: 2048 in, 1024 of each out.
void forwardReal(benchmark::State& state)
{
    const auto n = static_cast<unsigned>(state.range(0));
    vQVN_FFT::Fwd_RtoC<double> fft(n);
    const auto signal = benchBuffer<double>(n, 1);
    std::vector<double> re(n / 2), im(n / 2);
    for (auto _ : state)
    {
        fft.execute(signal.data(), re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
        benchmark::ClobberMemory();
    }
}

// The two input halves are filled directly, not by a forward transform, so the output is no round
// trip of a known signal.
void inverseReal(benchmark::State& state)
{
    const auto n = static_cast<unsigned>(state.range(0));
    vQVN_FFT::Inv_CtoR<double> fft(n);
    const auto re = benchBuffer<double>(n / 2, 2);
    const auto im = benchBuffer<double>(n / 2, 3);
    std::vector<double> out(n);
    for (auto _ : state)
    {
        fft.execute(re.data(), im.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// Works in place and unscaled: reorder by bit reversal, then combine in growing blocks. The size
// must be a power of two, and roots must hold the n/2 factors exp(-2 pi i k / n).
void textbookComplexFFT(std::vector<std::complex<double>>& x, const std::vector<std::complex<double>>& roots)
{
    const std::size_t n = x.size();
    // j follows i with its bits mirrored, by adding one from the top bit down. For n = 8 it runs
    // 4, 2, 6, 1, 5, 3, 7.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Swapping on one side of the pair only; otherwise the later visit would undo it. For n =
        // 8 this swaps 1 with 4 and 3 with 6.
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1)
        for (std::size_t i = 0; i < n; i += len)
            for (std::size_t k = 0; k < len / 2; ++k)
            {
                // The stride n / len lets one table serve every stage: n = 2048, len = 8, k = 3
                // reads roots[768].
                const auto t = roots[k * (n / len)] * x[i + k + len / 2];
                // Must come before the next line, since it needs the old x[i + k].
                x[i + k + len / 2] = x[i + k] - t;
                x[i + k] += t;
            }
}

// A real transform of n points done the plain way: a complex FFT of n points.
void textbookReal(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::complex<double>> roots(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
        roots[k] = std::polar(1.0, -2.0 * std::numbers::pi * double(k) / double(n));
    const auto signal = benchBuffer<double>(static_cast<unsigned>(n), 1);
    std::vector<std::complex<double>> x(n);
    for (auto _ : state)
    {
        // The transform overwrites x, so the signal is restored in each pass, and this copy is
        // part of the measured time.
        for (std::size_t j = 0; j < n; ++j)
            x[j] = signal[j];
        textbookComplexFFT(x, roots);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

// Runs 2048, 4096, 8192 and 16384, all powers of two as the textbook version requires.
BENCHMARK(forwardReal)->RangeMultiplier(2)->Range(2048, 16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(inverseReal)->RangeMultiplier(2)->Range(2048, 16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(textbookReal)->RangeMultiplier(2)->Range(2048, 16384)->Unit(benchmark::kMicrosecond);
