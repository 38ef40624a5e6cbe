// The Standalone's settings file with many entries, as each start and exit meets it: JUCE's PropertiesFile
// loading the file and saving it again, which grows with the square of the entries (each is looked up among
// the ones before it), beside the shape check over the same bytes, which grows linearly. At the Standalone's
// bound of 4,000 entries the load and save should stay within a few tenths of a second (0.1 to 0.3 s here);
// 30,000 entries take many seconds, the check over them a few milliseconds.
//
// Then JUCE's load and save of the largest file of each slow shape the Standalone's check passes (found by
// the check itself, the size in the row's "n"): values holding references, each copied whole per reference;
// distinct attribute names, each inserted into JUCE's sorted pool; entries with long keys, each compared with
// the keys before it; and entries whose values are elements. Each should stay well within a second.
#include "base/XmlShape.h"

#include <juce_data_structures/juce_data_structures.h>

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

namespace
{
std::string settingsWithEntries(int64_t entries)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
    for (int64_t i = 0; i < entries; ++i)
        text += "  <VALUE name=\"entry" + std::to_string(i) + "\" val=\"1\"/>\n";
    return text + "</PROPERTIES>\n";
}

void BM_PropertiesFileLoadAndSave(benchmark::State& state)
{
    const juce::TemporaryFile file(".settings");
    file.getFile().replaceWithText(settingsWithEntries(state.range(0)));
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 0; // saved at once on a change, as at exit
    int change = 0;
    for (auto _ : state)
    {
        juce::PropertiesFile settings(file.getFile(), options);
        settings.setValue("shouldMuteInput", ++change % 2);
    }
}
BENCHMARK(BM_PropertiesFileLoadAndSave)->Arg(10)->Arg(1000)->Arg(4000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_ShapeCheck(benchmark::State& state)
{
    const std::string text = settingsWithEntries(state.range(0));
    const XmlShapeLimits unbounded { SIZE_MAX, INT_MAX, SIZE_MAX, SIZE_MAX };
    for (auto _ : state)
        benchmark::DoNotOptimize(xmlShapeProblem(text, unbounded));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ShapeCheck)->Arg(10)->Arg(1000)->Arg(4000)->Arg(30000)->Unit(benchmark::kMillisecond);

// The Standalone's limits (target/settings/StandaloneSettingsFile.h).
constexpr XmlShapeLimits standaloneLimits { 1u << 20, 64, 10000, 4000, 64u << 10, 10000, 64u << 10 };

std::string repeated(const std::string& unit, int64_t count)
{
    std::string text;
    for (int64_t i = 0; i < count; ++i)
        text += unit;
    return text;
}

std::string settingsHolding(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + entries + "</PROPERTIES>\n";
}

// The text of the shape at the largest size the check passes, and that size.
std::pair<std::string, int64_t> largestPassing(const std::function<std::string(int64_t)>& shape)
{
    int64_t passes = 0, fails = 1;
    while (xmlShapeProblem(shape(fails), standaloneLimits).empty())
        fails *= 2;
    while (fails - passes > 1)
    {
        const int64_t middle = (passes + fails) / 2;
        (xmlShapeProblem(shape(middle), standaloneLimits).empty() ? passes : fails) = middle;
    }
    return { shape(passes), passes };
}

void loadAndSave(benchmark::State& state, const std::function<std::string(int64_t)>& shape)
{
    const auto [text, size] = largestPassing(shape);
    const juce::TemporaryFile file(".settings");
    file.getFile().replaceWithText(text);
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 0;
    int change = 0;
    for (auto _ : state)
    {
        juce::PropertiesFile settings(file.getFile(), options);
        if (settings.getAllProperties().size() == 0)
            state.SkipWithError("JUCE read nothing");
        settings.setValue("shouldMuteInput", ++change % 2);
    }
    state.counters["n"] = static_cast<double>(size);
    state.counters["bytes"] = static_cast<double>(text.size());
}

// n values each about as long as a value holding references may be, with 625 references at its end, where
// each costs JUCE a copy of all of it.
void BM_LargestPassing_ValuesHoldingReferences(benchmark::State& state)
{
    loadAndSave(state, [](int64_t n) {
        const std::string value = std::string(62000, 'x') + repeated("&amp;", 625);
        return settingsHolding(repeated("  <VALUE name=\"v\" val=\"" + value + "\"/>\n", n));
    });
}
BENCHMARK(BM_LargestPassing_ValuesHoldingReferences)->Unit(benchmark::kMillisecond);

// One element with n distinct attribute names.
void BM_LargestPassing_DistinctNames(benchmark::State& state)
{
    loadAndSave(state, [](int64_t n) {
        std::string names;
        for (int64_t i = 0; i < n; ++i)
            names += " name" + std::to_string(i) + "=\"\"";
        return settingsHolding("  <VALUE name=\"v\">\n    <a" + names + "/>\n  </VALUE>\n");
    });
}
BENCHMARK(BM_LargestPassing_DistinctNames)->Unit(benchmark::kMillisecond);

// 3,999 entries with keys of n bytes sharing all but their last digits.
void BM_LargestPassing_LongKeys(benchmark::State& state)
{
    loadAndSave(state, [](int64_t n) {
        std::string entries;
        for (int i = 0; i < 3999; ++i)
        {
            const std::string number = std::to_string(10000 + i);
            entries += "  <VALUE name=\"" + std::string(size_t(std::max<int64_t>(n - 5, 0)), 'k') + number + "\" val=\"1\"/>\n";
        }
        return settingsHolding(entries);
    });
}
BENCHMARK(BM_LargestPassing_LongKeys)->Unit(benchmark::kMillisecond);

// Entries whose values are elements, 60 levels deep, n elements in all.
void BM_LargestPassing_ElementValues(benchmark::State& state)
{
    loadAndSave(state, [](int64_t n) {
        return settingsHolding(repeated("  <VALUE name=\"v\">" + repeated("<a>", 60) + "<b x=\"&amp;\"/>" + repeated("</a>", 60) + "</VALUE>\n", n));
    });
}
BENCHMARK(BM_LargestPassing_ElementValues)->Unit(benchmark::kMillisecond);
} // namespace
