// The open Save form idling in a window on the display, with the caret in its name field and with the focus
// on its "Make Default" check box, taken in turn in one process so that the machine's load moves both alike:
// the process's CPU (the editor's tick, the render thread, the GL driver's threads) in percent of one core
// over a few caret blinks of each, the frames each drew per second, and the ratio of the two CPUs. The
// arguments are the UI scale (percent) and the seconds of each idle window. Run under
// tests/e2e/with-xvfb.sh.
#include "ui/editor/TKQAudioProcessorEditor.h"

#include "ui/editor/forms/TKQPresetModalKinds.h"
#include "ui/render/BareXServer.h"
#include "base/MessageLoopPoll.h"
#include "base/SandboxedHome.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{
// Before JUCE opens the display.
const bool displayReady = prepareBareXServerForJuceWindows();

using Clock = std::chrono::steady_clock;

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct IdleFigures
{
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
    long frames = 0;

    IdleFigures& operator+=(const IdleFigures& other)
    {
        cpuSeconds += other.cpuSeconds;
        wallSeconds += other.wallSeconds;
        frames += other.frames;
        return *this;
    }
};

// Runs the message loop for the given time with nobody touching the window, counting the frames the render
// thread began (one at most per tick, so one look after each message sees each).
IdleFigures idleFor(const TKQAudioProcessorEditor& editor, std::chrono::duration<double> length)
{
    IdleFigures figures;
    const double cpuBefore = processCpuSeconds();
    const auto start = Clock::now();
    int64_t lastFrame = editor.lastFrameStartNs();
    while (Clock::now() - start < length)
    {
        juce::dispatchNextMessageOnSystemQueue(false);
        if (const int64_t frame = editor.lastFrameStartNs(); frame != lastFrame)
        {
            lastFrame = frame;
            ++figures.frames;
        }
    }
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.cpuSeconds = processCpuSeconds() - cpuBefore;
    return figures;
}

bool focus(juce::Component& component)
{
    return waitUntil([&] {
        component.grabKeyboardFocus();
        return component.hasKeyboardFocus(false);
    });
}

void BM_FocusedFormIdle(benchmark::State& state)
{
    if (!displayReady)
    {
        state.SkipWithError("no display: run under tests/e2e/with-xvfb.sh");
        return;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    SandboxedHome home("qvn-focused-form-idle-bench");
    TKQUserPrefs().uiScale.set(static_cast<int>(state.range(0)));
    const std::chrono::duration<double> idleLength(static_cast<double>(state.range(1)));
    auto processor = std::make_unique<juce::TKQAudioProcessor>();
    auto editor = std::make_unique<TKQAudioProcessorEditor>(*processor);
    editor->addToDesktop(0);
    editor->setVisible(true);
    // Without a window manager the window has the X focus only once it asked for it.
    if (!waitUntil([&] {
            editor->grabKeyboardFocus();
            return editor->openGLState() == 2 && editor->getPeer() != nullptr && editor->getPeer()->isFocused();
        }))
    {
        state.SkipWithError("no focused window with a frame within a minute");
        return;
    }
    editor->setModalState(TKQAudioProcessorEditor::PresetForm, true, { true, { { 0, 0 } } });
    auto* form = dynamic_cast<TKQPresetSaveModal*>(editor->parts().modalViewer->content.get());
    if (form == nullptr)
    {
        state.SkipWithError("the Save form did not open");
        return;
    }
    juce::Component& field = *form->nameField->editor;
    juce::Component& checkBox = *form->makeDefaultToggle->component;

    // The form's opening and each focus change settle before the idle window starts.
    const std::chrono::duration<double> settle(1.0);
    IdleFigures inField, onCheckBox;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        if (!focus(field))
        {
            state.SkipWithError("the name field never took the keyboard");
            break;
        }
        idleFor(*editor, settle);
        const IdleFigures a = idleFor(*editor, idleLength);
        if (!focus(checkBox))
        {
            state.SkipWithError("the check box never took the keyboard");
            break;
        }
        idleFor(*editor, settle);
        const IdleFigures b = idleFor(*editor, idleLength);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        inField += a;
        onCheckBox += b;
    }
    const auto percent = [](const IdleFigures& f) { return f.wallSeconds > 0.0 ? 100.0 * f.cpuSeconds / f.wallSeconds : 0.0; };
    const auto perSecond = [](const IdleFigures& f) { return f.wallSeconds > 0.0 ? double(f.frames) / f.wallSeconds : 0.0; };
    state.counters["field_cpu_pct"] = percent(inField);
    state.counters["checkbox_cpu_pct"] = percent(onCheckBox);
    state.counters["ratio"] = percent(inField) / std::max(percent(onCheckBox), 1e-6);
    state.counters["field_fps"] = perSecond(inField);
    state.counters["checkbox_fps"] = perSecond(onCheckBox);
    editor->setModalState(TKQAudioProcessorEditor::Closed, false, {});
    // Deleted while still on the desktop, as a host deletes its editor (see EditorOpenBench).
    editor.reset();
}
BENCHMARK(BM_FocusedFormIdle)
    ->Args({ 100, 6 })
    ->Args({ 200, 6 })
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
} // namespace
