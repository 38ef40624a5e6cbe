// Connecting many receivers to one long-lived signal and destroying them again, as a preset list of n rows
// does with the preset controller's signals on every rebuild: the cost per receiver should not grow with n.
#include "base/TKQSignals.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
struct Row : TKQSignals::Trackable
{
    void onIndex(unsigned int index) { last = index; }
    void onEvent() { ++events; }
    unsigned int last = 0;
    int events = 0;
};

void BM_ConnectAndDestroyRows(benchmark::State& state)
{
    const auto count = static_cast<size_t>(state.range(0));
    TKQSignals::Signal<void(unsigned int)> currentChanged;
    TKQSignals::Signal<void()> favouriteChanged;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<Row>> rows;
        rows.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            rows.push_back(std::make_unique<Row>());
            currentChanged.connect(&Row::onIndex, rows.back().get());
            favouriteChanged.connect(&Row::onEvent, rows.back().get());
        }
        benchmark::DoNotOptimize(rows.back()->last);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
BENCHMARK(BM_ConnectAndDestroyRows)->Arg(1000)->Arg(10000)->Arg(45000)->Unit(benchmark::kMillisecond);
} // namespace
