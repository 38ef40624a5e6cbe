// The Standalone's settings file with many entries, as each start and exit meets it: JUCE's PropertiesFile
// loading the file and saving it again, which grows with the square of the entries (each is looked up among
// the ones before it), beside the shape check over the same bytes, which grows linearly. At the Standalone's
// bound of 4,000 entries the load and save should stay within a few tenths of a second (0.1 to 0.3 s here);
// 30,000 entries take many seconds, the check over them a few milliseconds.
#include "base/XmlShape.h"

#include <juce_data_structures/juce_data_structures.h>

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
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
} // namespace
