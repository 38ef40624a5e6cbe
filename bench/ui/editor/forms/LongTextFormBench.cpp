// The preset forms over one user preset with a long note or name: the Edit form opened (built and laid
// out as the modal viewer shows it), a typed key in its note field until the frame that shows it is
// painted, a frame of the focused note field, Cancel (the note field losing the focus and the form released), and the Delete form of a
// preset named with a million characters. Arguments are the text's length in bytes.
#include "ui/editor/forms/TKQPresetModalKinds.h"

#include "PresetLibrary.h"
#include "plugin/PresetTestProcessor.h"
#include "ui/render/TKQLookAndFeel.h"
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
constexpr int formWidth = 453;
constexpr int formHeight = 312;

// A home whose user preset file holds one preset "u-1" with the given name and note; HOME points at it.
struct PresetHome
{
    PresetHome(const std::string& name, const std::string& note)
    {
        root = std::filesystem::temp_directory_path() / ("qvn_forms_bench_" + std::to_string(::getpid()));
        const auto folder = root / "Music" / "Quorvane";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "QvnUserPresets.json")
            << R"({"TS3X": {"sections": [{"section": "Long", "presets": [{"name": ")" << name << R"(", "note": ")" << note
            << R"(", "uuid": "u-1", "values": {"1": 2}}]}]}})";
        ::setenv("HOME", root.c_str(), 1);
    }
    ~PresetHome() { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

struct Forms
{
    Forms(const std::string& name, const std::string& note) : home(name, note)
    {
        controller->initialisePresetFiles();
    }

    std::shared_ptr<TKQPresetModal> open(int kind)
    {
        TKQModalSettings settings { true, { { 0, kind }, { 3, juce::String("u-1") } } };
        auto form = buildPresetModal(controller, "https://www.quorvane.com/tessaline?v=1", settings, { 1, 2, 1, 0, 3 });
        form->setBounds(0, 0, formWidth, formHeight);
        return form;
    }

    juce::ScopedJuceInitialiser_GUI messageThread;
    std::shared_ptr<juce::TKQLookAndFeel> lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    PresetHome home;
    PresetTestProcessor processor;
    std::shared_ptr<TKQPresetController> controller = std::make_shared<TKQPresetController>(processor, processor.pluginState);
};

constexpr int editKind = 2;
constexpr int deleteKind = 3;

TKQTextEditor& noteFieldOf(TKQPresetModal& editForm) { return *dynamic_cast<TKQPresetEditModal&>(editForm).notesField->editor; }

// A raster surface the size of one component, its painter drawn into it as a frame would.
struct Frame
{
    explicit Frame(juce::TKQSkiaComponent& component)
        : layer(component), pixels(size_t(component.getWidth()) * size_t(component.getHeight())),
          surface(SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(component.getWidth(), component.getHeight()),
                                              pixels.data(), size_t(component.getWidth()) * 4))
    {
        layer.scaffold->bounds = { 0, 0, component.getWidth(), component.getHeight() };
    }

    void paint()
    {
        surface->getCanvas()->clear(0);
        layer.scaffold->loadPainter()->paint(surface->getCanvas());
        surface->flush();
    }

    juce::TKQSkiaComponent& layer;
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;
};

enum class LongText
{
    name,
    note
};

// A form of the given kind opened over the preset whose name or note is that long.
void BM_OpenFormOverLongText(benchmark::State& state, int kind, LongText longText)
{
    const std::string text = loremText(size_t(state.range(0)));
    Forms forms(longText == LongText::name ? text : "Long", longText == LongText::note ? text : "a note");
    for (auto _ : state)
    {
        auto form = forms.open(kind);
        benchmark::DoNotOptimize(form.get());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_OpenFormOverLongText, EditWithLongNote, editKind, LongText::note)->Arg(1000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
// The Delete form's title quotes the name.
BENCHMARK_CAPTURE(BM_OpenFormOverLongText, DeleteWithLongName, deleteKind, LongText::name)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A letter typed in the middle of the note, and the note field's next frame.
void BM_KeyInLongNote(benchmark::State& state)
{
    Forms forms("Long", loremText(size_t(state.range(0))));
    auto form = forms.open(editKind);
    TKQTextEditor& note = noteFieldOf(*form);
    note.moveCaretTo(note.getTotalNumChars() / 2, false);
    Frame frame(note);
    for (auto _ : state)
    {
        note.keyPressed(juce::KeyPress('x', juce::ModifierKeys(), 'x'));
        note.updateAnimations(true);
        frame.paint();
    }
}
BENCHMARK(BM_KeyInLongNote)->Arg(1000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// One frame of the focused note field with its caret in the middle of the note: what the render thread
// draws each time the caret shows or hides.
void BM_FocusedNoteFrame(benchmark::State& state)
{
    Forms forms("Long", loremText(size_t(state.range(0))));
    auto form = forms.open(editKind);
    TKQTextEditor& note = noteFieldOf(*form);
    note.moveCaretTo(note.getTotalNumChars() / 2, false);
    note.scaffold->focusState = 1;
    Frame frame(note);
    for (auto _ : state)
    {
        note.updateAnimations(true);
        frame.paint();
    }
}
BENCHMARK(BM_FocusedNoteFrame)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Cancel: the note field loses the focus as the form goes, then the form is released.
void BM_CancelEditFormWithLongNote(benchmark::State& state)
{
    Forms forms("Long", loremText(size_t(state.range(0))));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto form = forms.open(editKind);
        TKQTextEditor& note = noteFieldOf(*form);
        state.ResumeTiming();
        note.focusLost(juce::Component::focusChangedDirectly);
        form->cancel();
        form.reset();
    }
}
BENCHMARK(BM_CancelEditFormWithLongNote)->Arg(1000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
} // namespace
