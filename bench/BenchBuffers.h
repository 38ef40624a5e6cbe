#pragma once

#include "vector/QVNArray.h"

#include <benchmark/benchmark.h>

#include <random>

// Aligned buffers of deterministic values in [-1, 1], shared by the benchmarks.
template <typename T>
QVNArray<T> benchBuffer(unsigned n, unsigned seed)
{
    QVNArray<T> a(n, false);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<T> dist(T(-1), T(1));
    for (auto& x : a)
        x = dist(gen);
    return a;
}

// Memory traffic of one call, reported as a rate.
inline void reportTraffic(benchmark::State& state, double bytesPerCall)
{
    state.counters["bytes"] = benchmark::Counter(bytesPerCall * double(state.iterations()),
                                                 benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
}
