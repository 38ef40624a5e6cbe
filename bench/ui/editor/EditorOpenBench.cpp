// Opening the editor over user preset libraries of 0, 1,000, 10,000 and 45,000 presets (1,000 to a
// section): from the editor's construction to its first completed frame, in a window on the display,
// with the processor made beforehand as a host has it. Counters: the heap in use and the process's resident
// size with the editor open (the resident size is the process's own only when one size runs alone:
// --benchmark_filter=EditorOpen/45000). Then the idle editor's tick. Run under tests/e2e/with-xvfb.sh.
#include "ui/editor/TKQAudioProcessorEditor.h"

#include "PresetLibrary.h"
#include "ProcessMemory.h"
#include "ui/render/BareXServer.h"
#include "base/MessageLoopPoll.h"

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
// Before JUCE opens the display.
const bool displayReady = prepareBareXServerForJuceWindows();

// A home of its own with the user preset file of `count` presets; HOME and XDG_CONFIG_HOME point into it.
struct LibraryHome
{
    explicit LibraryHome(size_t count)
    {
        root = std::filesystem::temp_directory_path() / ("qvn_editor_open_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Music" / "Quorvane");
        if (count > 0)
            std::ofstream(root / "Music" / "Quorvane" / "QvnUserPresets.json") << presetLibraryText(count);
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
    }
    ~LibraryHome() { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

void BM_EditorOpen(benchmark::State& state)
{
    if (!displayReady)
    {
        state.SkipWithError("no display: run under tests/e2e/with-xvfb.sh");
        return;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    LibraryHome home(static_cast<size_t>(state.range(0)));
    auto processor = std::make_unique<juce::TKQAudioProcessor>();
    juce::Component window;
    window.setSize(453, 312);
    window.addToDesktop(0);
    window.setVisible(true);

    double heap = 0, resident = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto editor = std::make_unique<TKQAudioProcessorEditor>(*processor);
        window.addAndMakeVisible(*editor);
        if (!waitUntil([&] { return editor->openGLState() == 2; }, std::chrono::seconds(120)))
        {
            state.SkipWithError("no frame within two minutes");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        heap = heapInUseMb();
        resident = residentMb();
        // Deleted while still in the window, as a host deletes its editor: JUCE 7.0.5's OpenGL context
        // unregisters from the window's peer only while it can reach it, so an editor taken out first would
        // leave the peer a freed listener that the next expose event calls.
        editor.reset();
    }
    state.counters["presets"] = double(processor->presetController->presets.size());
    state.counters["heap_mb"] = heap;
    state.counters["resident_mb"] = resident;
    window.removeFromDesktop();
}
BENCHMARK(BM_EditorOpen)->Arg(0)->Arg(1000)->Arg(10000)->Arg(45000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The editor's 16 ms tick on the message thread while the editor sits idle at a scale (percent): open, its
// first frame shown, its opening settled, no audio and no input. It runs sixty times a second for as long as
// the window is open, so it is most of what an idle editor costs beyond JUCE's own window and timer.
void BM_EditorIdleTick(benchmark::State& state)
{
    if (!displayReady)
    {
        state.SkipWithError("no display: run under tests/e2e/with-xvfb.sh");
        return;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    LibraryHome home(0);
    TKQUserPrefs().uiScale.set(static_cast<int>(state.range(0)));
    auto processor = std::make_unique<juce::TKQAudioProcessor>();
    juce::Component window;
    window.addToDesktop(0);
    window.setVisible(true);
    auto editor = std::make_unique<TKQAudioProcessorEditor>(*processor);
    window.setSize(editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible(*editor);
    if (!waitUntil([&] { return editor->openGLState() == 2; }, std::chrono::seconds(120)))
    {
        state.SkipWithError("no frame within two minutes");
        return;
    }
    // The opening's animations run out on the editor's own timer, which then stops: only these calls tick.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    waitUntil([&] { return std::chrono::steady_clock::now() > settled; });
    juce::Timer& tick = *editor;
    tick.stopTimer();
    for (auto _ : state)
        tick.timerCallback();
    editor.reset();
    window.removeFromDesktop();
}
BENCHMARK(BM_EditorIdleTick)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
} // namespace
