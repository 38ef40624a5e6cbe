// The preset browser over 500 user presets in 20 sections: opening it (reading the files, building
// the list, laying out every open section and scrolling to the current preset), and one scroll step of
// one row with the repaint of the row it brings into view.
#include "ui/presets/TKQPresetView.h"

#include "plugin/PresetTestProcessor.h"
#include "ui/sk/SkSurface.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// JUCE would open display :0 without DISPLAY; these benchmarks need none.
const bool noDefaultDisplay = [] {
    if (std::getenv("DISPLAY") == nullptr)
        setenv("DISPLAY", ":none", 1);
    return true;
}();

constexpr int sectionCount = 20;
constexpr int presetsPerSection = 25;

// A home folder with the user preset file, HOME pointing at it while the object lives.
struct PresetHome
{
    PresetHome()
    {
        root = std::filesystem::temp_directory_path() / ("qvn_presets_bench_" + std::to_string(::getpid()));
        const auto folder = root / "Music" / "Quorvane";
        std::filesystem::create_directories(folder);
        std::string text = R"({"TS3X": {"sections": [)";
        for (int s = 0; s < sectionCount; ++s)
        {
            text += std::string(s ? "," : "") + R"({"section": "Section )" + std::to_string(s) + R"(", "presets": [)";
            for (int p = 0; p < presetsPerSection; ++p)
                text += std::string(p ? "," : "") + R"({"name": "Preset )" + std::to_string(p) + R"(", "note": "a note )"
                        + std::to_string(s) + R"(", "uuid": "u-)" + std::to_string(s) + "-" + std::to_string(p)
                        + R"(", "values": {"1": 2}})";
            text += "]}";
        }
        text += "]}}";
        std::ofstream(folder / "QvnUserPresets.json") << text;
        ::setenv("HOME", root.c_str(), 1);
    }
    ~PresetHome() { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

// Everything a browser needs, with every section open (as after a session of browsing).
struct Browser
{
    Browser()
    {
        controller->initialisePresetFiles();
        for (auto& section : controller->sections)
            section.expanded = true;
    }

    std::unique_ptr<TKQPresetView> open()
    {
        auto view = std::make_unique<TKQPresetView>(controller);
        view->setBounds(0, 0, 391, 260);
        view->setVisible(true);
        view->handleUpdateNowIfNeeded();
        return view;
    }

    juce::ScopedJuceInitialiser_GUI messageThread;
    PresetHome home;
    PresetTestProcessor processor;
    std::shared_ptr<TKQPresetController> controller =
        std::make_shared<TKQPresetController>(processor, processor.pluginState);
};

void BM_OpenBrowser(benchmark::State& state)
{
    Browser browser;
    for (auto _ : state)
    {
        auto view = browser.open();
        benchmark::DoNotOptimize(view->getPresetList()->getHeight());
    }
    state.counters["presets"] = double(browser.controller->presets.size());
}
BENCHMARK(BM_OpenBrowser)->Unit(benchmark::kMillisecond);

void BM_ScrollOneRow(benchmark::State& state)
{
    Browser browser;
    auto view = browser.open();
    TKQViewport& viewport = view->getViewport();
    auto list = view->getPresetList();
    TKQPresetElement& row = *list->getHeaders()[0]->findShownRow(12);
    const int rowHeight = row.getHeight();

    std::vector<uint32_t> pixels(size_t(391) * size_t(rowHeight));
    auto surface = SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(391, rowHeight), pixels.data(), 391 * 4);
    row.scaffold->bounds = row.getBounds();
    int step = 0;
    for (auto _ : state)
    {
        // One row down and back, alternately; the row that comes into view is painted.
        const int y = (step++ % 2) * rowHeight;
        list->setTopLeftPosition(viewport.viewportPosToCompPos({ 0, y }));
        surface->getCanvas()->clear(0);
        row.scaffold->loadPainter()->paint(surface->getCanvas());
        surface->flush();
    }
    benchmark::DoNotOptimize(viewport.getViewArea());
}
BENCHMARK(BM_ScrollOneRow)->Unit(benchmark::kMicrosecond);
} // namespace
