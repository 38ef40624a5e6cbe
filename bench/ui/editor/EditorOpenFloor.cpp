// What opening a window with the editor's OpenGL set-up costs in JUCE and the GL driver alone, with none of
// the editor's own work: the floor under the editor's open-to-first-frame time and idle CPU. A plain
// window at (0, 0) holds a component of 453 x 312 points times --scale with an OpenGL context set up as the
// editor's (3.2 core, 4x multisampling, 8-bit stencil, 16-bit depth, no component painting) whose renderer
// only clears. Prints one line of JSON: the times from the start of the window to its peer, to the
// context's creation on the render thread and to the end of the first frame, then the process's CPU over
// --idle-seconds while nothing is asked of the window.
//
// Options: --scale <factor>   --idle-seconds <s> (default 10)   --timer (a no-op 16 ms juce::Timer on the
// message thread, as the editor's tick)
// --tooltips (a TooltipWindow, as the editor has while the pointer is over a window of the process)
// --dark-mode (asks the desktop for its dark-mode setting first, as the editor's constructor does).
// Run under tests/e2e/with-xvfb.sh.
#include "ui/render/BareXServer.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Options
{
    float scale = 1.0f;
    double idleSeconds = 10.0;
    bool timer = false;
    bool tooltips = false;
    bool darkMode = false;
};

// The GL area: context events are stamped on the render thread, read on the message thread.
class ClearingArea : public juce::Component, private juce::OpenGLRenderer
{
public:
    ClearingArea(Clock::time_point start_, float scale) : start(start_)
    {
        setOpaque(true);
        setSize(juce::roundToInt(453 * scale), juce::roundToInt(312 * scale));
        context.setOpenGLVersionRequired(juce::OpenGLContext::openGL3_2);
        context.setRenderer(this);
        context.setComponentPaintingEnabled(false);
        context.setMultisamplingEnabled(true);
        juce::OpenGLPixelFormat format(8, 8, 16, 0);
        format.multisamplingLevel = 4;
        context.setPixelFormat(format);
        context.attachTo(*this);
    }

    ~ClearingArea() override { context.detach(); }

    std::atomic<double> contextCreatedMs { -1.0 };
    std::atomic<double> firstFrameMs { -1.0 };
    std::atomic<long> frames { 0 };

private:
    void newOpenGLContextCreated() override { contextCreatedMs.store(millisecondsSince(start)); }

    void renderOpenGL() override
    {
        using namespace juce::gl;
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (frames.fetch_add(1) == 0)
            firstFrameMs.store(millisecondsSince(start));
    }

    void openGLContextClosing() override {}

    Clock::time_point start;
    juce::OpenGLContext context;
};

// The refresh rate JUCE found for the main display; 0 when it found none. A window's peer runs its vblank
// timer at this rate, at 100 Hz without one: under Xvfb without a window manager JUCE does not ask, and with
// one Xvfb's mode has no pixel clock, which JUCE turns into not a number.
double displayRefreshHz()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const double hz = display != nullptr ? display->verticalFrequencyHz.value_or(0.0) : 0.0;
    return std::isfinite(hz) ? hz : 0.0;
}

class NoOpTimer : public juce::Timer
{
public:
    void timerCallback() override {}
};

class FloorWindow : public juce::Component, private juce::Timer
{
public:
    explicit FloorWindow(const Options& o) : options(o), start(Clock::now())
    {
        if (options.darkMode)
        {
            darkModeActive = juce::Desktop::getInstance().isDarkModeActive();
            darkModeMs = millisecondsSince(start);
        }
        if (options.tooltips)
            tooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr, 700);
        setName("Qvn open floor");
        setOpaque(true);
        area = std::make_unique<ClearingArea>(start, options.scale);
        addAndMakeVisible(*area);
        setSize(area->getWidth(), area->getHeight());
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar);
        peerMs = millisecondsSince(start);
        setVisible(true);
        visibleMs = millisecondsSince(start);
        if (options.timer)
            editorLikeTick.startTimer(16);
        startTimer(5);
    }

    ~FloorWindow() override
    {
        editorLikeTick.stopTimer();
        area.reset();
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

private:
    // Polls for the first frame, then measures the idle window once, then quits. Stopped during the idle
    // window itself, so that the measurement has no timer of its own.
    void timerCallback() override
    {
        if (area->firstFrameMs.load() < 0.0)
        {
            if (millisecondsSince(start) > 60000.0)
                finish();
            return;
        }
        stopTimer();
        framesBeforeIdle = area->frames.load();
        cpuBeforeIdle = processCpuSeconds();
        idleStart = Clock::now();
        juce::Timer::callAfterDelay(juce::roundToInt(options.idleSeconds * 1000.0), [this] { finish(); });
    }

    void finish()
    {
        const double wall = std::chrono::duration<double>(Clock::now() - idleStart).count();
        const double cpu = processCpuSeconds() - cpuBeforeIdle;
        std::printf("{\"scale\": %g, \"timer\": %s, \"tooltips\": %s, \"dark_mode_query_ms\": %.1f, "
                    "\"dark_mode\": %s, \"peer_ms\": %.1f, \"visible_ms\": %.1f, \"context_created_ms\": %.1f, "
                    "\"first_frame_ms\": %.1f, \"idle_seconds\": %.2f, \"idle_frames\": %ld, "
                    "\"idle_cpu_percent_of_one_core\": %.2f, \"display_refresh_hz\": %.2f}\n",
                    double(options.scale), options.timer ? "true" : "false", options.tooltips ? "true" : "false",
                    darkModeMs, darkModeActive ? "true" : "false", peerMs, visibleMs, area->contextCreatedMs.load(),
                    area->firstFrameMs.load(), wall, area->frames.load() - framesBeforeIdle,
                    wall > 0.0 ? 100.0 * cpu / wall : 0.0, displayRefreshHz());
        std::fflush(stdout);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    Options options;
    Clock::time_point start;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<ClearingArea> area;
    NoOpTimer editorLikeTick;
    bool darkModeActive = false;
    double darkModeMs = 0.0;
    double peerMs = 0.0;
    double visibleMs = 0.0;
    long framesBeforeIdle = 0;
    double cpuBeforeIdle = 0.0;
    Clock::time_point idleStart;
};
} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc)
            options.scale = std::stof(argv[++i]);
        else if (arg == "--idle-seconds" && i + 1 < argc)
            options.idleSeconds = std::stod(argv[++i]);
        else if (arg == "--timer")
            options.timer = true;
        else if (arg == "--tooltips")
            options.tooltips = true;
        else if (arg == "--dark-mode")
            options.darkMode = true;
    }
    if (!prepareBareXServerForJuceWindows())
    {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    auto window = std::make_unique<FloorWindow>(options);
    juce::MessageManager::getInstance()->runDispatchLoop();
    window.reset();
    return 0;
}
