// Parsing a large user preset file: the JSON library's own parse as the yardstick, then the one parser
// every store uses (nesting limit, a member named twice, numbers beyond a double kept or refused).
// Every figure should stay a small multiple of the yardstick and grow linearly with the presets.
#include "PresetLibrary.h"

#include "base/NestingLimitedJson.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_LibraryParse(benchmark::State& state)
{
    const std::string text = presetLibraryText(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text, nullptr, false, false));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LibraryParse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ParseNestingLimited(benchmark::State& state)
{
    const std::string text = presetLibraryText(static_cast<size_t>(state.range(0)));
    const auto numbers = state.range(1) != 0 ? NumbersBeyondDouble::keepAsText : NumbersBeyondDouble::damage;
    for (auto _ : state)
        benchmark::DoNotOptimize(parseNestingLimitedJson(text, numbers));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseNestingLimited)->ArgsProduct({ { 1000, 10000 }, { 0, 1 } })->Unit(benchmark::kMillisecond);
} // namespace
