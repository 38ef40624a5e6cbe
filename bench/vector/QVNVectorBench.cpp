// Speed of the operations on the audio path, through the implementation chosen at load,
// beside a plain loop as the yardstick.
#include "vector/QVNDispatch.h"

#include "BenchBuffers.h"

namespace
{
// The result is a single scalar, so keeping that value alive is enough to keep the work; no array
// is written.
void dotProduct(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto a = benchBuffer<double>(n, 1), b = benchBuffer<double>(n, 2);
    double out = 0;
    for (auto _ : state)
    {
        gQVNSIMD->dotProduct(a.data(), b.data(), &out, n);
        benchmark::DoNotOptimize(out);
    }
    // Two arrays read, the result not counted: n = 2399 gives 2 * 2399 * 8 = 38384 bytes per pass.
    reportTraffic(state, 2.0 * n * sizeof(double));
}

void dotProductPlainLoop(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto a = benchBuffer<double>(n, 1), b = benchBuffer<double>(n, 2);
    for (auto _ : state)
    {
        // Starts from zero in every pass. Unless the build permits reordering of floating-point
        // sums, the compiler must add the products in sequence, which limits how far it can
        // vectorise this loop.
        double sum = 0;
        for (unsigned i = 0; i < n; ++i)
            sum += a[i] * b[i];
        benchmark::DoNotOptimize(sum);
    }
    reportTraffic(state, 2.0 * n * sizeof(double));
}

// Produces two results from three input arrays in one call, where two separate dotProduct calls
// would read four. Hence the factor 3 in the traffic.
void dotProduct2(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto a = benchBuffer<double>(n, 1), b = benchBuffer<double>(n, 2), c = benchBuffer<double>(n, 3);
    double out1 = 0, out2 = 0;
    for (auto _ : state)
    {
        gQVNSIMD->dotProduct2(a.data(), b.data(), c.data(), &out1, &out2, n);
        benchmark::DoNotOptimize(out1);
        benchmark::DoNotOptimize(out2);
    }
    reportTraffic(state, 3.0 * n * sizeof(double));
}

void vsMul(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto a = benchBuffer<float>(n, 1);
    auto out = benchBuffer<float>(n, 2);
    for (auto _ : state)
    {
        // Uses the same 0.7f as the plain loop; change both together. The input stays untouched,
        // so passes do not shrink the values.
        gQVNSIMD->vsMul(a.data(), 0.7f, out.data(), n);
        benchmark::ClobberMemory();
    }
    reportTraffic(state, 2.0 * n * sizeof(float));
}

void vsMulPlainLoop(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto a = benchBuffer<float>(n, 1);
    auto out = benchBuffer<float>(n, 2);
    for (auto _ : state)
    {
        // Plain pointers taken before the inner loop keep vector access out of the per-element
        // work.
        float* o = out.data();
        const float* in = a.data();
        for (unsigned i = 0; i < n; ++i)
            o[i] = in[i] * 0.7f;
        benchmark::ClobberMemory();
    }
    reportTraffic(state, 2.0 * n * sizeof(float));
}

void vAdd(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto a = benchBuffer<float>(n, 1), b = benchBuffer<float>(n, 2);
    auto out = benchBuffer<float>(n, 3);
    for (auto _ : state)
    {
        gQVNSIMD->vAdd(a.data(), b.data(), out.data(), n);
        benchmark::ClobberMemory();
    }
    reportTraffic(state, 3.0 * n * sizeof(float));
}

// The sum goes to a separate output, so c keeps its values and nothing accumulates between passes,
// unlike zvMulAdd. Three arrays read and one written make the factor 4.
void vMulAdd(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto a = benchBuffer<float>(n, 1), b = benchBuffer<float>(n, 2), c = benchBuffer<float>(n, 3);
    auto out = benchBuffer<float>(n, 4);
    for (auto _ : state)
    {
        gQVNSIMD->vMulAdd(a.data(), b.data(), c.data(), out.data(), n);
        benchmark::ClobberMemory();
    }
    reportTraffic(state, 4.0 * n * sizeof(float));
}

// Filter lengths the dither engine uses, and block sizes of the audio thread.
void filterLengths(benchmark::internal::Benchmark* b)
{
    // All four lengths leave a remainder of 7 when divided by 8, so loops over whole vectors of 2,
    // 4 or 8 doubles have leftover elements to handle, and that cost is measured too.
    for (int n : { 303, 599, 1199, 2399 })
        b->Arg(n);
}

// Gives 64, 256, 1024 and 4096, which divide evenly into vectors of 4, 8 or 16 floats, so these
// runs do not exercise leftover elements at those widths.
void blockSizes(benchmark::internal::Benchmark* b) { b->RangeMultiplier(4)->Range(64, 4096); }
} // namespace

// The plain loop gets the same lengths, so the two can be compared line by line; dotProduct2 has
// no plain twin here.
BENCHMARK(dotProduct)->Apply(filterLengths);
BENCHMARK(dotProductPlainLoop)->Apply(filterLengths);
BENCHMARK(dotProduct2)->Apply(filterLengths);
BENCHMARK(vsMul)->Apply(blockSizes);
BENCHMARK(vsMulPlainLoop)->Apply(blockSizes);
BENCHMARK(vAdd)->Apply(blockSizes);
BENCHMARK(vMulAdd)->Apply(blockSizes);
