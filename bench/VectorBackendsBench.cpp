// Every vector backend this processor runs, side by side: each benchmark is registered once
// per backend, and a plain copy of the same arrays gives the bandwidth yardstick.
#include "vector/QVNCPUDetect.h"
#include "vector/QVNDispatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
// Asks GetSIMDFor for each level from 5 to the detected one, at most 9, first without and then
// with fma, and keeps the first object of each dynamic class. Two requests may yield the same
// class; without the check on names it would be measured twice under one name.
std::vector<std::shared_ptr<QVNSIMD>> supportedBackends()
{
    std::vector<std::shared_ptr<QVNSIMD>> result;
    std::vector<std::string> names;
    const int level = QVNCPUDetect::instrset_detect();
    for (int candidate = 5; candidate <= level && candidate <= 9; ++candidate)
        for (bool fma : { false, true })
        {
            // Without FMA3 only the unfused request is made, since fused instructions would fault
            // there.
            if (fma && !QVNCPUDetect::hasFMA3())
                continue;
            std::shared_ptr<QVNSIMD> simd = GetSIMDFor(candidate, fma);
            const std::string name = typeid(*simd).name();
            bool seen = false;
            for (const auto& n : names)
                seen = seen || n == name;
            if (!seen)
            {
                names.push_back(name);
                result.push_back(simd);
            }
        }
    return result;
}

// The class name as typeid gives it under the Itanium ABI of GCC and Clang, less its leading
// length: "7QVNSIMD" becomes "QVNSIMD". A name inside a namespace starts with 'N' and stays
// mangled.
std::string className(const QVNSIMD& simd)
{
    std::string name = typeid(simd).name();
    while (!name.empty() && name.front() >= '0' && name.front() <= '9')
        name.erase(name.begin());
    return name;
}

// 64-byte aligned arrays of random values in [-1, 1].
template <typename T>
struct Operands
{
    // Each array carries its own deleter: memory from aligned_alloc has to go back through free,
    // not delete[].
    std::vector<std::unique_ptr<T[], void (*)(T*)>> arrays;

    Operands(unsigned count, unsigned n)
    {
        // The fixed seed gives every backend the same operands.
        std::mt19937 gen(42);
        std::uniform_real_distribution<double> dist(-1.0, 1.0);
        for (unsigned k = 0; k < count; ++k)
        {
            // aligned_alloc wants a size that is a multiple of the alignment, so the bytes are
            // rounded up to whole 64-byte blocks: 303 doubles take 2424 bytes and get 2432.
            T* p = static_cast<T*>(std::aligned_alloc(64, ((n * sizeof(T) + 63) / 64) * 64));
            for (unsigned i = 0; i < n; ++i)
                p[i] = T(dist(gen));
            arrays.emplace_back(p, [](T* q) { std::free(q); });
        }
    }
    T* operator[](unsigned k) const { return arrays[k].get(); }
};

// With --benchmark_repetitions, the fastest repetition: on a machine shared with other work
// the least disturbed run is the closest to what the code costs.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Counts every array passed to a call, so the rate compares with the copy's: 512 floats in 4
// arrays are 8192 bytes an iteration, in the copy's 2 arrays 4096.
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
                // Nothing reads the copy, so without this barrier the compiler could drop the
                // memcpy.
                benchmark::ClobberMemory();
            }
            setThroughput(state, n, 2, sizeof(float));
        })->ComputeStatistics("min", fastest);
    }
    // The lambdas run after this function has returned, so they capture simd and n by value, and
    // the shared_ptr copy keeps the backend alive until then. Each calls its object directly,
    // whatever backend is installed.
    for (const auto& simd : supportedBackends())
    {
        const std::string name = className(*simd);
        // Neither length is a multiple of 8: 303 is 37 * 8 + 7 and 2399 is 299 * 8 + 7, so the
        // terms left after the last whole vector are timed too.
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
                                         })->ComputeStatistics("min", fastest);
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
            })->ComputeStatistics("min", fastest);
            benchmark::RegisterBenchmark(("vsMul<float>" + suffix).c_str(), [simd, n](benchmark::State& state) {
                Operands<float> x(2, n);
                for (auto _ : state)
                {
                    simd->vsMul(x[0], 0.999f, x[1], n);
                    benchmark::ClobberMemory();
                }
                setThroughput(state, n, 2, sizeof(float));
            })->ComputeStatistics("min", fastest);
            benchmark::RegisterBenchmark(("vCrossfade<float>" + suffix).c_str(), [simd, n](benchmark::State& state) {
                Operands<float> x(4, n);
                for (auto _ : state)
                {
                    simd->vCrossfade(x[0], x[1], x[2], x[3], n);
                    benchmark::ClobberMemory();
                }
                setThroughput(state, n, 4, sizeof(float));
            })->ComputeStatistics("min", fastest);
        }
    }
}

// Initialising this constant registers the benchmarks before main can run them; the comma operator
// discards the void call and yields true.
const bool registered = (registerAll(), true);
} // namespace
