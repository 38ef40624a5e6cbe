// Every vector backend this processor runs, side by side: each benchmark is registered once
// per backend, and plain copies of the same arrays (the C library's, and one of 32-byte
// moves) give the bandwidth yardstick. Bytes count every array read or written.
#include "BenchBackends.h"

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// 64-byte aligned arrays of random values in [-1, 1], in one allocation, each starting a
// different number of cache lines past a 4 KiB boundary so that loads and stores of
// different arrays never alias in the low address bits.
template <typename T>
struct Operands
{
    std::unique_ptr<unsigned char[], void (*)(unsigned char*)> storage;
    std::vector<T*> arrays;

    Operands(unsigned count, unsigned n)
        : storage(static_cast<unsigned char*>(std::aligned_alloc(4096, stride(n) * count)),
                  [](unsigned char* p) { std::free(p); })
    {
        std::mt19937 gen(42);
        std::uniform_real_distribution<double> dist(-1.0, 1.0);
        for (unsigned k = 0; k < count; ++k)
        {
            T* p = reinterpret_cast<T*>(storage.get() + k * stride(n) + 64 * 5 * k);
            for (unsigned i = 0; i < n; ++i)
                p[i] = T(dist(gen));
            arrays.push_back(p);
        }
    }
    static size_t stride(unsigned n) { return (n * sizeof(T) + 4096 + 4095) / 4096 * 4096; }
    T* operator[](unsigned k) const { return arrays[k]; }
};

// The yardstick at the width of the AVX classes: 32-byte loads and stores, four per pass
// like the widest blocks of the backends, nothing else (n a multiple of 32).
__attribute__((target("avx"))) void copyWith256BitMoves(const float* from, float* to, unsigned n)
{
    for (unsigned i = 0; i < n; i += 32)
    {
        const __m256 v0 = _mm256_load_ps(from + i), v1 = _mm256_load_ps(from + i + 8);
        const __m256 v2 = _mm256_load_ps(from + i + 16), v3 = _mm256_load_ps(from + i + 24);
        _mm256_store_ps(to + i, v0);
        _mm256_store_ps(to + i + 8, v1);
        _mm256_store_ps(to + i + 16, v2);
        _mm256_store_ps(to + i + 24, v3);
    }
}

void setThroughput(benchmark::State& state, unsigned n, unsigned arrays, size_t elementSize)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetBytesProcessed(int64_t(state.iterations()) * n * arrays * int64_t(elementSize));
}

void registerAll()
{
    for (unsigned n : { 512u, 4096u })
    {
        benchmark::RegisterBenchmark(("copy<float>/" + std::to_string(n)).c_str(), [n](benchmark::State& state) {
            Operands<float> x(2, n);
            for (auto _ : state)
            {
                std::memcpy(x[1], x[0], n * sizeof(float));
                benchmark::ClobberMemory();
            }
            setThroughput(state, n, 2, sizeof(float));
        });
        if (QVNCPUDetect::instrset_detect() >= 7)
            benchmark::RegisterBenchmark(("copy256<float>/" + std::to_string(n)).c_str(),
                                         [n](benchmark::State& state) {
                                             Operands<float> x(2, n);
                                             for (auto _ : state)
                                             {
                                                 copyWith256BitMoves(x[0], x[1], n);
                                                 benchmark::ClobberMemory();
                                             }
                                             setThroughput(state, n, 2, sizeof(float));
                                         });
    }
    for (const auto& backend : benchBackends())
    {
        const std::shared_ptr<QVNSIMD> simd = backend.simd;
        const std::string& name = backend.name;
        for (unsigned n : { 303u, 2399u })
            benchmark::RegisterBenchmark(("dotProduct2<double>/" + name + "/" + std::to_string(n)).c_str(),
                                         [simd, n](benchmark::State& state) {
                                             Operands<double> x(3, n);
                                             double r1 = 0, r2 = 0;
                                             for (auto _ : state)
                                             {
                                                 simd->dotProduct2(x[0], x[1], x[2], &r1, &r2, n);
                                                 benchmark::DoNotOptimize(r1);
                                                 benchmark::DoNotOptimize(r2);
                                             }
                                             setThroughput(state, n, 3, sizeof(double));
                                         });
        for (unsigned n : { 512u, 4096u })
        {
            const std::string suffix = "/" + name + "/" + std::to_string(n);
            benchmark::RegisterBenchmark(("vMulAdd<float>" + suffix).c_str(), [simd, n](benchmark::State& state) {
                Operands<float> x(4, n);
                for (auto _ : state)
                {
                    simd->vMulAdd(x[0], x[1], x[2], x[3], n);
                    benchmark::ClobberMemory();
                }
                setThroughput(state, n, 4, sizeof(float));
            });
            benchmark::RegisterBenchmark(("vsMul<float>" + suffix).c_str(), [simd, n](benchmark::State& state) {
                Operands<float> x(2, n);
                for (auto _ : state)
                {
                    simd->vsMul(x[0], 0.999f, x[1], n);
                    benchmark::ClobberMemory();
                }
                setThroughput(state, n, 2, sizeof(float));
            });
            benchmark::RegisterBenchmark(("vCrossfade<float>" + suffix).c_str(), [simd, n](benchmark::State& state) {
                Operands<float> x(4, n);
                for (auto _ : state)
                {
                    simd->vCrossfade(x[0], x[1], x[2], x[3], n);
                    benchmark::ClobberMemory();
                }
                setThroughput(state, n, 4, sizeof(float));
            });
        }
    }
}

const bool registered = (registerAll(), true);
} // namespace
