// What reading a store file of a given size costs, for a real one and for one of the same size filled with
// empty values: the user preset file read as the browser reads it at the start (read, parsed, listed), and
// the maker-wide preference file read as the first preference asked for reads it. Each iteration writes the
// file, then times its read alone; counters, in MB over what the process held before the read: the peak
// resident size during it. Run each case in a process of its own (--benchmark_filter=<name>/<MiB>), so that
// the peak is that case's own.
#include "plugin/PresetTestProcessor.h"
#include "plugin/TKQPreferenceStore.h"
#include "plugin/TKQPresetController.h"

#include "PresetLibrary.h"
#include "ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// JUCE would open display :0 without DISPLAY; these benchmarks need none.
const bool noDefaultDisplay = [] {
    if (std::getenv("DISPLAY") == nullptr)
        setenv("DISPLAY", ":none", 1);
    return true;
}();

constexpr size_t mebibyte = 1024 * 1024;

// A real library of at most `bytes` bytes, within a few percent: presets of a few hundred bytes, 1,000 to a
// section.
std::string realLibraryOf(size_t bytes)
{
    size_t count = bytes / (presetLibraryText(1000).size() / 1000);
    std::string text = presetLibraryText(count);
    while (text.size() > bytes)
        text = presetLibraryText(count = count * 97 / 100);
    return text;
}

// `bytes` bytes of text holding, at `prefix`, a list of empty objects.
std::string emptyValuesOf(size_t bytes, const std::string& prefix, const std::string& suffix)
{
    std::string text = prefix + "{}";
    const size_t values = (bytes - prefix.size() - suffix.size()) / 3;
    text.reserve(bytes);
    for (size_t i = 1; i < values; ++i)
        text += ",{}";
    return text + suffix;
}

// A fresh home (HOME and XDG_CONFIG_HOME in it) while the object lives.
struct ScratchHome
{
    ScratchHome()
    {
        root = fs::temp_directory_path() / ("qvn_store_file_read_bench_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
        fs::remove_all(root);
        fs::create_directories(root / "Music" / "Quorvane");
        fs::create_directories(root / ".config" / "Quorvane");
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
    }
    ~ScratchHome() { fs::remove_all(root); }

    fs::path root;
    static inline int made = 0;
};

void write(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// Times the read alone and records its peak.
template <typename Read>
void measure(benchmark::State& state, Read read)
{
    const double before = residentMb();
    resetPeakResident();
    const auto start = std::chrono::steady_clock::now();
    read();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["peak_MB"] = peakResidentMb() - before;
}

void readPresetFile(benchmark::State& state, bool emptyValues)
{
    const size_t bytes = static_cast<size_t>(state.range(0)) * mebibyte;
    const std::string text = emptyValues ? emptyValuesOf(bytes, R"({"TS3X": {"sections": [{"section": "S", "presets": [)", "]}]}}")
                                         : realLibraryOf(bytes);
    for (auto _ : state)
    {
        const juce::ScopedJuceInitialiser_GUI messageThread;
        const ScratchHome home;
        write(home.root / "Music" / "Quorvane" / "QvnUserPresets.json", text);
        PresetTestProcessor processor;
        auto controller = std::make_shared<TKQPresetController>(processor, processor.pluginState);
        measure(state, [&] { controller->initialisePresetFiles(); });
        state.counters["presets"] = double(controller->presets.size());
    }
    state.counters["file_MB"] = double(text.size()) / mebibyte;
}

void BM_ReadRealPresetLibrary(benchmark::State& state)
{
    readPresetFile(state, false);
}
BENCHMARK(BM_ReadRealPresetLibrary)->Arg(16)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadPresetFileOfEmptyValues(benchmark::State& state)
{
    readPresetFile(state, true);
}
BENCHMARK(BM_ReadPresetFileOfEmptyValues)->Arg(16)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A real preference file holds a few KiB: eleven keys and the window's place, several products' worth.
void readPreferenceFile(benchmark::State& state, bool emptyValues)
{
    const size_t bytes = static_cast<size_t>(state.range(0)) * 1024;
    std::string text;
    if (emptyValues)
        text = emptyValuesOf(bytes, R"({"com.other.Values": [)", "]}");
    else
    {
        text = R"({"UIScale": 140)";
        for (int i = 0; text.size() + 64 < bytes; ++i)
            text += ", \"com.other" + std::to_string(i) + ".Window\": {\"x\": 120, \"y\": 80}";
        text += "}";
    }
    for (auto _ : state)
    {
        const ScratchHome home;
        write(TKQPreferenceStore::fileFor("com.quorvane"), text);
        measure(state, [&] { benchmark::DoNotOptimize(TKQPreferenceStore::shared().copyValue("com.quorvane", "UIScale")); });
    }
    state.counters["file_MB"] = double(text.size()) / mebibyte;
}

void BM_ReadRealPreferenceFile(benchmark::State& state)
{
    readPreferenceFile(state, false);
}
BENCHMARK(BM_ReadRealPreferenceFile)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// In KiB: 1 MiB, the most a preference file may hold, and 16 MiB.
void BM_ReadPreferenceFileOfEmptyValues(benchmark::State& state)
{
    readPreferenceFile(state, true);
}
BENCHMARK(BM_ReadPreferenceFileOfEmptyValues)->Arg(1024)->Arg(16 * 1024)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
