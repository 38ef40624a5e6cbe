// The processor's clock, estimated from a loop of independent 512-bit fused multiply-adds:
// with two FMA units each retiring one vector FMA per cycle, cycles = FMAs / 2. The yardstick
// for the dot products' peak. Compiled with the AVX-512 flags; registered only where AVX-512
// is usable.
#include "vector/QVNCPUDetect.h"

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int kChains = 16;   // enough independent accumulators to cover the FMA latency
constexpr int kRounds = 1024; // FMAs per chain per iteration

// V is __m512d or __m256d: a processor with one 512-bit FMA unit shows half the ymm rate here.
template <typename V, V (*Broadcast)(double), V (*Fma)(V, V, V)>
void independentFmas(benchmark::State& state)
{
    V acc[kChains];
    for (int c = 0; c < kChains; ++c)
        acc[c] = Broadcast(1.0 + c * 1e-3);
    const V factor = Broadcast(0.999999), addend = Broadcast(1e-9);
    for (auto _ : state)
    {
        for (int r = 0; r < kRounds; ++r)
            for (int c = 0; c < kChains; ++c)
                acc[c] = Fma(acc[c], factor, addend);
        for (int c = 0; c < kChains; ++c)
            benchmark::DoNotOptimize(acc[c]);
    }
    const double fmas = double(state.iterations()) * kRounds * kChains;
    // Vector FMAs per second, and the clock that two per cycle implies.
    state.counters["vectorFMAs"] = benchmark::Counter(fmas, benchmark::Counter::kIsRate);
    state.counters["clockHz"] = benchmark::Counter(fmas / 2, benchmark::Counter::kIsRate);
}

__m512d broadcast512(double v) { return _mm512_set1_pd(v); }
__m512d fma512(__m512d a, __m512d b, __m512d c) { return _mm512_fmadd_pd(a, b, c); }
__m256d broadcast256(double v) { return _mm256_set1_pd(v); }
__m256d fma256(__m256d a, __m256d b, __m256d c) { return _mm256_fmadd_pd(a, b, c); }

double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

const bool registered = [] {
    if (QVNCPUDetect::instrset_detect() >= 9)
    {
        benchmark::RegisterBenchmark("independentFmas<zmm double>", independentFmas<__m512d, broadcast512, fma512>)
            ->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark("independentFmas<ymm double>", independentFmas<__m256d, broadcast256, fma256>)
            ->ComputeStatistics("min", fastest);
    }
    return true;
}();
} // namespace
