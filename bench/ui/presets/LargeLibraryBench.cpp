// The preset browser over large user libraries (no display needed): opening the browser (reading the
// files, building the list, laying out the open section and scrolling to the current preset) with 10,000
// and 45,000 presets, 1,000 to a section; opening a closed section of 10,000 presets; one tick's share of
// laying out the rows near the view that are not laid out yet; scrolling to a page never shown before;
// and one page of scrolling in it with the walk over the component tree that the editor's tick makes to
// describe a frame. All of that is message-thread time.
// Memory: the resident size a library of 100,000 presets in one open section costs once scrolled from end
// to end, and what the first save into a library of 45,000 adds. The process's resident size is that
// benchmark's own only when it runs alone: --benchmark_filter=ScrollEndToEnd/100000, then /0 for the
// empty library, and --benchmark_filter=FirstSave.
#include "ui/presets/TKQPresetView.h"

#include "PresetLibrary.h"
#include "ProcessMemory.h"
#include "plugin/PresetTestProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// A home folder with a user preset file, HOME pointing at it while the object lives.
struct LibraryHome
{
    LibraryHome(size_t count, size_t perSection)
    {
        root = std::filesystem::temp_directory_path() / ("qvn_large_library_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        const auto folder = root / "Music" / "Quorvane";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "QvnUserPresets.json") << presetLibraryText(count, perSection);
        ::setenv("HOME", root.c_str(), 1);
    }
    ~LibraryHome() { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

struct Library
{
    Library(size_t count, size_t perSection) : home(count, perSection) { controller->initialisePresetFiles(); }

    // The browser at the editor's size, shown and rebuilt as the next loop turn does.
    std::unique_ptr<TKQPresetView> open()
    {
        auto view = std::make_unique<TKQPresetView>(controller);
        view->setBounds(0, 0, 391, 260);
        view->setVisible(true);
        view->handleUpdateNowIfNeeded();
        return view;
    }

    juce::ScopedJuceInitialiser_GUI messageThread;
    LibraryHome home;
    PresetTestProcessor processor;
    std::shared_ptr<TKQPresetController> controller = std::make_shared<TKQPresetController>(processor, processor.pluginState);
};

void BM_OpenBrowser(benchmark::State& state)
{
    Library library(static_cast<size_t>(state.range(0)), 1000);
    for (auto _ : state)
    {
        auto view = library.open();
        benchmark::DoNotOptimize(view->getPresetList()->getHeight());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["presets"] = double(library.controller->presets.size());
}
BENCHMARK(BM_OpenBrowser)->Arg(10000)->Arg(45000)->Unit(benchmark::kMillisecond);

// The current preset's section stays open: the second section, closed, is the one opened.
void BM_OpenSectionOf10000(benchmark::State& state)
{
    Library library(20000, 10000);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto view = library.open();
        auto& section = *view->getPresetList()->getHeaders()[1];
        state.ResumeTiming();
        section.toggleOpen();
        benchmark::DoNotOptimize(view->getPresetList()->getHeight());
        state.PauseTiming();
        section.toggleOpen();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSectionOf10000)->Unit(benchmark::kMillisecond);

// One tick's share of laying out the rows near the view in an open section of 10,000; once they are laid
// out the list moves on by a page.
void BM_LayOutRowsOfOneTick(benchmark::State& state)
{
    Library library(10000, 10000);
    auto view = library.open();
    auto list = view->getPresetList();
    int y = 0;
    for (auto _ : state)
    {
        if (list->rowsNearViewLaidOut())
        {
            state.PauseTiming();
            const int page = view->getViewport().getViewArea().getHeight();
            y = y + 2 * page < list->getHeight() ? y + page : 0;
            list->setTopLeftPosition(view->getViewport().viewportPosToCompPos({ 0, y }));
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(list->layOutMoreRows(TKQPresetComponent::rowsLaidOutPerTick));
    }
}
BENCHMARK(BM_LayOutRowsOfOneTick)->Unit(benchmark::kMillisecond);

// A page further down each time: the rows that come into view are laid out and given components for the
// first time.
void BM_ScrollToANewPageOf10000(benchmark::State& state)
{
    Library library(10000, 10000);
    auto view = library.open();
    int y = 0;
    for (auto _ : state)
    {
        TKQViewport& viewport = view->getViewport();
        const int page = viewport.getViewArea().getHeight();
        y += page;
        if (y + page > view->getPresetList()->getHeight())
        {
            state.PauseTiming();
            view = library.open();
            y = page;
            state.ResumeTiming();
        }
        view->getPresetList()->setTopLeftPosition(view->getViewport().viewportPosToCompPos({ 0, y }));
    }
}
BENCHMARK(BM_ScrollToANewPageOf10000)->Unit(benchmark::kMicrosecond);

// A page down and back up, alternately, each followed by the tick's description of the view.
void BM_ScrollOnePageOf10000(benchmark::State& state)
{
    Library library(10000, 10000);
    auto view = library.open();
    TKQViewport& viewport = view->getViewport();
    auto list = view->getPresetList();
    std::vector<juce::TKQRenderNode> nodes;
    juce::refreshRenderNodes(nodes, *view, {});
    const int page = viewport.getViewArea().getHeight();
    int step = 0;
    for (auto _ : state)
    {
        const int y = 5000 + (step++ % 2) * page;
        list->setTopLeftPosition(viewport.viewportPosToCompPos({ 0, y }));
        benchmark::DoNotOptimize(juce::refreshRenderNodes(nodes, *view, {}));
    }
    state.counters["nodes"] = double(nodes.size());
}
BENCHMARK(BM_ScrollOnePageOf10000)->Unit(benchmark::kMicrosecond);

void tick(TKQPresetView& view, int ticks)
{
    for (int i = 0; i < ticks; ++i)
        view.getPresetList()->layOutMoreRows(TKQPresetComponent::rowsLaidOutPerTick);
}

// A library of N presets in one open section, from reading it to the browser scrolled from end to end a page
// at a time, with four ticks at each page as the frames of a scroll give, then 2,000 ticks (half a minute
// of frames) with the view still. Counters, in MB over what the process held before the library was read:
// resident with the browser at the end, its peak, and resident once the browser and the library are gone.
void BM_ScrollEndToEnd(benchmark::State& state)
{
    const auto count = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        const double before = residentMb();
        resetPeakResident();
        {
            Library library(count, std::max<size_t>(count, 1));
            auto view = library.open();
            TKQViewport& viewport = view->getViewport();
            const int page = viewport.getViewArea().getHeight();
            for (int y = 0; y < view->getPresetList()->getHeight(); y += page)
            {
                view->getPresetList()->setTopLeftPosition(viewport.viewportPosToCompPos({ 0, y }));
                tick(*view, 4);
            }
            tick(*view, 2000);
            state.counters["resident_MB"] = residentMb() - before;
            state.counters["peak_MB"] = peakResidentMb() - before;
        }
        state.counters["after_MB"] = residentMb() - before;
    }
}
BENCHMARK(BM_ScrollEndToEnd)->Arg(0)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first save into a library of 45,000 presets in one section, the browser open on it before and after
// as a user has it: hidden while the Save form shows, the preset saved, the browser shown again and left
// open for 2,000 ticks. Counters, in MB over what the process held with the browser open before the save:
// resident after the save and its peak; resident after the browser's ticks and its peak.
void BM_FirstSaveInto45000(benchmark::State& state)
{
    for (auto _ : state)
    {
        Library library(45000, 45000);
        auto view = library.open();
        tick(*view, 8);
        view->setVisible(false);
        const double before = residentMb();
        resetPeakResident();
        library.controller->saveNewPreset("Saved", "", "", { 1, 3, 2, 1, 0 });
        state.counters["save_MB"] = residentMb() - before;
        state.counters["save_peak_MB"] = peakResidentMb() - before;
        view->setVisible(true);
        view->handleUpdateNowIfNeeded();
        tick(*view, 2000);
        state.counters["browser_MB"] = residentMb() - before;
        state.counters["browser_peak_MB"] = peakResidentMb() - before;
    }
}
BENCHMARK(BM_FirstSaveInto45000)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
