// Speed of the polynomial, complex multiply-accumulate, convolution and table operations
// through the implementation chosen at load, beside a plain loop as the yardstick.
#include "vector/QVNDispatch.h"

#include "BenchBuffers.h"

namespace
{
// A cubic on a ramp, as the easing values shape theirs.
void vPolyCubic(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto ramp = benchBuffer<float>(n, 1);
    auto out = benchBuffer<float>(n, 2);
    // Highest power first: -2x^3 + 3x^2, with zero linear and constant terms, the same cubic the
    // plain loop writes out. The 4 passed below counts coefficients, not the degree.
    const float c[] = { -2.0f, 3.0f, 0.0f, 0.0f };
    for (auto _ : state)
    {
        gQVNSIMD->vPoly(ramp.data(), c, 4, out.data(), n);
        benchmark::ClobberMemory();
    }
    // One array read and one written; the coefficients are left out. For n = 4096 that is 2 * 4096
    // * 4 = 32768 bytes per pass.
    reportTraffic(state, 2.0 * n * sizeof(float));
}

void vPolyCubicPlainLoop(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto ramp = benchBuffer<float>(n, 1);
    auto out = benchBuffer<float>(n, 2);
    for (auto _ : state)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            const float x = ramp[i];
            // Horner form with the zero terms dropped, so x = 0.5 gives (-1 + 3) * 0.25 = 0.5. A
            // general four-coefficient evaluation has more steps to do.
            out[i] = (-2.0f * x + 3.0f) * x * x;
        }
        benchmark::ClobberMemory();
    }
    reportTraffic(state, 2.0 * n * sizeof(float));
}

void zvMulAdd(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto aRe = benchBuffer<float>(n, 1), aIm = benchBuffer<float>(n, 2);
    const auto bRe = benchBuffer<float>(n, 3), bIm = benchBuffer<float>(n, 4);
    // The outputs are also inputs: products are added to what they hold, and they are not reset
    // between passes.
    auto oRe = benchBuffer<float>(n, 5), oIm = benchBuffer<float>(n, 6);
    for (auto _ : state)
    {
        gQVNSIMD->zvMulAdd(aRe.data(), aIm.data(), bRe.data(), bIm.data(), oRe.data(), oIm.data(), n);
        benchmark::ClobberMemory();
    }
    // Eight transfers per element: four inputs read, and two outputs both read and written.
    reportTraffic(state, 8.0 * n * sizeof(float));
}

void zvMulAddPlainLoop(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto aRe = benchBuffer<float>(n, 1), aIm = benchBuffer<float>(n, 2);
    const auto bRe = benchBuffer<float>(n, 3), bIm = benchBuffer<float>(n, 4);
    auto oRe = benchBuffer<float>(n, 5), oIm = benchBuffer<float>(n, 6);
    for (auto _ : state)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            // Complex product in separate real and imaginary arrays: (1 + 2i)(3 + 4i) gives r = 3
            // - 8 = -5 and m = 4 + 6 = 10.
            const float r = aRe[i] * bRe[i] - aIm[i] * bIm[i];
            const float m = aRe[i] * bIm[i] + aIm[i] * bRe[i];
            oRe[i] += r;
            oIm[i] += m;
        }
        benchmark::ClobberMemory();
    }
    reportTraffic(state, 8.0 * n * sizeof(float));
}

// Shared by both convolution benchmarks, so that their tap rates compare like with like.
constexpr unsigned kTaps = 32;

void vConv(benchmark::State& state)
{
    // The last output, n - 1, reads up to a[n - 1 + 31], so the input needs kTaps - 1 extra
    // samples: 95 for n = 64.
    const auto n = unsigned(state.range(0));
    const auto a = benchBuffer<float>(n + kTaps - 1, 1), f = benchBuffer<float>(kTaps, 2);
    auto out = benchBuffer<float>(n, 3);
    for (auto _ : state)
    {
        gQVNSIMD->vConv(a.data(), 1, f.data(), 1, out.data(), 1, n, kTaps);
        benchmark::ClobberMemory();
    }
    // Reports multiply-adds per second instead of bytes: n = 64 adds 64 * 32 = 2048 per pass.
    // kIsRate divides by the elapsed time, and kIs1000 scales the printed prefix by 1000.
    state.counters["taps"] = benchmark::Counter(double(n) * kTaps * double(state.iterations()),
                                                benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
}

void vConvPlainLoop(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto a = benchBuffer<float>(n + kTaps - 1, 1), f = benchBuffer<float>(kTaps, 2);
    auto out = benchBuffer<float>(n, 3);
    for (auto _ : state)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            float sum = 0;
            // The filter runs forwards, f[0] meeting a[i], so it is not reversed as in the
            // mathematical definition of convolution.
            for (unsigned p = 0; p < kTaps; ++p)
                sum += a[i + p] * f[p];
            out[i] = sum;
        }
        benchmark::ClobberMemory();
    }
    state.counters["taps"] = benchmark::Counter(double(n) * kTaps * double(state.iterations()),
                                                benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
}

void vTabi(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    const auto a = benchBuffer<double>(n, 1), table = benchBuffer<double>(256, 2);
    auto out = benchBuffer<double>(n, 3);
    for (auto _ : state)
    {
        gQVNSIMD->vTabi(a.data(), 128.0, 128.0, table.data(), 256, out.data(), n);
        benchmark::ClobberMemory();
    }
    // Counts the input and output arrays, not the reads from the 256-entry table.
    reportTraffic(state, 2.0 * n * sizeof(double));
}
} // namespace

// Each plain loop takes the same sizes as its counterpart, so results pair up by argument. At 64
// the cost of the call itself weighs more than at 4096.
BENCHMARK(vPolyCubic)->Arg(64)->Arg(4096);
BENCHMARK(vPolyCubicPlainLoop)->Arg(64)->Arg(4096);
BENCHMARK(zvMulAdd)->Arg(64)->Arg(4096);
BENCHMARK(zvMulAddPlainLoop)->Arg(64)->Arg(4096);
BENCHMARK(vConv)->Arg(64)->Arg(4096);
BENCHMARK(vConvPlainLoop)->Arg(64)->Arg(4096);
BENCHMARK(vTabi)->Arg(64)->Arg(4096);
