// The processor, prepared at 48 kHz with 512-sample blocks and driven by a paced fake audio thread, and in
// a plain window at (0, 0) either the plug-in's editor (--editor; its size from the UIScale preference) or
// a stand-in around the public sketch with a minimal GL frame loop (--scale <factor>). Commands on
// standard input, one per line:
//   set <parameter index> <plain value> (with the editor: prints "seen <index> after <n> ticks" once the
//   editor's control holds the value)     signal silence|sine|fullscale     midi cc <ch> <cc> <value>
//   audio on|off (blocks flow or stop, as a host starting and stopping its device)
//   automate on|off (the host steps Bit Depth between 16 and 20 Bit on every tick)
//   stats (the render-thread figures in one line)     perf (the frame and tick figures since the last
//   perf reset, as JSON)     perf reset     editor close|open (with the editor: deletes it, or makes a new
//   one)     quit
// When the window is unmapped the editor area is hidden, which closes its GL context as a host that hides
// the editor does; mapping it again opens a new context.
// The host's own 16 ms step (automation, the map state, the stand-in's tick) runs right after each tick of
// an open editor instead of on a second timer, and the map state comes from X events rather than a round
// trip per tick (its connection is read only when the server sends something): the idle process's CPU is then
// the editor's and JUCE's, not the harness's.
#include "ui/render/BareXServer.h"
#include "FakeAudioThread.h"
#include "FrameMeter.h"
#include "MeasuredEditor.h"
#include "plugin/TKQAudioParameter.h"
#include "plugin/TKQAudioProcessor.h"
#include "product/ProductDSPDefinition.h"
#include "ui/sketch/TKQSketchPublic.h"

#include <X11/Xlib.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
uint64_t pack(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return uint64_t { bits } | (uint64_t { bits } << 32);
}

class EditorArea : public juce::Component, private juce::OpenGLRenderer
{
public:
    EditorArea(juce::TKQAudioProcessor& p, float scale_, FrameMeter& m)
        : meter(m), processor(p), host(p, 0), scale(scale_)
    {
        setOpaque(true);
        addAndMakeVisible(host);
        host.setTransform(juce::AffineTransform::scale(scale));
        host.setBounds(0, 0, 453, 312);
        host.uiScale.store(scale);
        host.metering.set(true);
        context.setRenderer(this);
        context.setOpenGLVersionRequired(juce::OpenGLContext::openGL3_2);
        context.setComponentPaintingEnabled(false);
        meter.markOpened();
        context.attachTo(*this);
        for (size_t i = 0; i < 5; ++i)
            last[i] = -1;
    }

    ~EditorArea() override { context.detach(); }

    // Message thread, every 16 ms as the editor's timer: the parameter poll, then a frame.
    void tick()
    {
        const auto start = std::chrono::steady_clock::now();
        pollParameters();
        context.triggerRepaint();
        meter.recordTick(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

    void pollParameters()
    {
        bool changed = false;
        for (size_t i = 0; i < 5; ++i)
        {
            auto* parameter = host.parameters[i];
            if (parameter == nullptr)
                continue;
            const float v = parameter->getValue();
            if (v == last[i])
                continue;
            last[i] = v;
            host.parameterValues[i].exchange(pack(v));
            changed = true;
        }
        if (changed)
            host.parameterValuesChanged.exchange(true);
    }

    FrameMeter& meter;

private:
    void newOpenGLContextCreated() override { meter.newContext(); }

    void renderOpenGL() override
    {
        using namespace juce::gl;
        FrameMeter::Frame frame(meter);
        frame.completesFirstFrame();
        if (auto* fresh = processor.renderSnapshots.takeFresh())
            host.updateSketch(fresh->meterHub, fresh->configuration());
        if (auto hub = host.getMeterHub())
            hub->dispatch();

        // The driver's clear is not our work.
        frame.pause();
        const auto scaleGL = static_cast<float>(context.getRenderingScale());
        glViewport(0, 0, juce::roundToInt(float(getWidth()) * scaleGL), juce::roundToInt(float(getHeight()) * scaleGL));
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        frame.resume();

        host.applyPendingState(&context);
        host.renderSketch(&context);
    }

    void openGLContextClosing() override { host.releaseGPUResources(); }

    juce::TKQAudioProcessor& processor;
    TKQSketchPublic host;
    float scale;
    juce::OpenGLContext context;
    float last[5] {};
};

class HostWindow : public juce::Component, private juce::Timer
{
public:
    HostWindow(juce::TKQAudioProcessor& p, float scale, bool withEditor) : processor(p)
    {
        setName("Qvn editor host");
        setOpaque(true);
        if (withEditor)
            openEditor();
        else
        {
            standIn = std::make_unique<EditorArea>(p, scale, meter);
            addAndMakeVisible(*standIn);
            standIn->setBounds(0, 0, juce::roundToInt(453 * scale), juce::roundToInt(312 * scale));
            childBoundsChanged(standIn.get());
        }
        // Native decorations: there is no window manager under Xvfb, so the window sits at (0, 0) as it is.
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar);
        setVisible(true);
        watchMapState();
        if (editor == nullptr)
            startTimer(16);
    }

    ~HostWindow() override
    {
        stopTimer();
        editor.reset();
        standIn.reset();
        if (display != nullptr)
        {
            juce::LinuxEventLoop::unregisterFdCallback(ConnectionNumber(display));
            XCloseDisplay(display);
        }
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    // The window takes the size of what it shows.
    void childBoundsChanged(juce::Component* child) override
    {
        if (child != nullptr)
            setSize(child->getWidth(), child->getHeight());
    }

    void openEditor()
    {
        if (editor != nullptr)
            return;
        stopTimer();
        meter.markOpened();
        editor = std::make_unique<MeasuredEditor>(
            processor, meter,
            [](uint32_t index, int ticks) {
                std::printf("seen %u after %d ticks\n", index, ticks);
                std::fflush(stdout);
            },
            [this] { hostStep(); });
        editor->setTopLeftPosition(0, 0);
        addAndMakeVisible(*editor);
        childBoundsChanged(editor.get());
    }

    void closeEditor()
    {
        if (editor == nullptr)
            return;
        editor.reset();
        startTimer(16);
    }

    FrameMeter meter;
    std::unique_ptr<EditorArea> standIn;
    std::unique_ptr<MeasuredEditor> editor;
    // Host automation: Bit Depth steps between 16 and 20 Bit on every tick.
    bool automating = false;

private:
    void timerCallback() override { hostStep(); }

    // Every 16 ms: after the editor's tick while one is open, else on this window's timer.
    void hostStep()
    {
        if (automating)
            if (auto* bitDepth = processor.getParameters()[1])
            {
                automatedHigh = !automatedHigh;
                bitDepth->setValueNotifyingHost((automatedHigh ? 3.0f : 2.0f) / paramSpecs[1].maxValue);
            }
        if (standIn != nullptr)
            standIn->tick();
        showMapState();
    }

    // A host hiding the editor: what the window shows follows its X map state.
    void showMapState()
    {
        juce::Component* content = editor != nullptr ? static_cast<juce::Component*>(editor.get()) : standIn.get();
        if (content != nullptr && mapped != content->isVisible())
            content->setVisible(mapped);
    }

    // The map and unmap events of this window on a connection of our own, and the state they start from. The
    // connection is read when the server sends something, so an idle window costs the process nothing here.
    void watchMapState()
    {
        auto* peer = getPeer();
        display = XOpenDisplay(nullptr);
        if (display == nullptr || peer == nullptr)
            return;
        const auto window = (::Window)peer->getNativeHandle();
        XSelectInput(display, window, StructureNotifyMask);
        XWindowAttributes attributes {};
        if (XGetWindowAttributes(display, window, &attributes) != 0)
            mapped = attributes.map_state != IsUnmapped;
        juce::LinuxEventLoop::registerFdCallback(ConnectionNumber(display), [this](int) { readMapEvents(); });
        readMapEvents();
    }

    void readMapEvents()
    {
        while (XPending(display) > 0)
        {
            XEvent event {};
            XNextEvent(display, &event);
            if (event.type == MapNotify)
                mapped = true;
            else if (event.type == UnmapNotify)
                mapped = false;
        }
        showMapState();
    }

    juce::TKQAudioProcessor& processor;
    bool automatedHigh = false;
    Display* display = nullptr;
    bool mapped = true;
};

void handleCommand(const std::string& line, juce::TKQAudioProcessor& processor, FakeAudioThread& audio, HostWindow& window)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "set")
    {
        size_t index = 0;
        float plain = 0;
        in >> index >> plain;
        auto* parameter = dynamic_cast<juce::TKQAudioParameter*>(processor.getParameters()[int(index)]);
        if (index < 5 && parameter != nullptr)
        {
            parameter->setValueNotifyingHost(plain / paramSpecs[index].maxValue);
            if (window.editor != nullptr)
                window.editor->followParameter(static_cast<uint32_t>(index));
        }
    }
    else if (word == "signal")
    {
        in >> word;
        audio.setSignal(word == "silence" ? FakeAudioThread::Signal::silence
                                          : (word == "fullscale" ? FakeAudioThread::Signal::fullScale
                                                                 : FakeAudioThread::Signal::sine));
    }
    else if (word == "midi")
    {
        int channel = 1, controller = 0, value = 0;
        in >> word >> channel >> controller >> value;
        audio.queueMidi(juce::MidiMessage::controllerEvent(channel, controller, value));
    }
    else if (word == "audio")
    {
        in >> word;
        audio.setFlowing(word == "on");
    }
    else if (word == "automate")
    {
        in >> word;
        window.automating = word == "on";
    }
    else if (word == "stats")
    {
        std::printf("%s\n", window.meter.steadySummaryLine().c_str());
        std::fflush(stdout);
    }
    else if (word == "perf")
    {
        FrameMeter& meter = window.meter;
        if (in >> word && word == "reset")
            meter.reset();
        else
        {
            std::printf("%s\n", meter.summaryJson().c_str());
            std::fflush(stdout);
        }
    }
    else if (word == "editor")
    {
        in >> word;
        if (word == "close")
            window.closeEditor();
        else if (word == "open")
            window.openEditor();
    }
    else if (word == "heap")
    {
        // Unlike the resident size, this does not move when the allocator maps or keeps free memory.
        const struct mallinfo2 info = mallinfo2();
        std::printf("%zu\n", info.uordblks + info.hblkhd);
        std::fflush(stdout);
    }
    else if (word == "quit")
        juce::MessageManager::getInstance()->stopDispatchLoop();
}

}

int main(int argc, char** argv)
{
    // No window manager under Xvfb: the atoms JUCE expects one to have made.
    prepareBareXServerForJuceWindows();
    float scale = 1;
    bool withEditor = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            scale = std::stof(argv[i + 1]);
        withEditor = withEditor || std::strcmp(argv[i], "--editor") == 0;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    auto processor = std::make_unique<juce::TKQAudioProcessor>();
    processor->setRateAndBufferSizeDetails(FakeAudioThread::sampleRate, FakeAudioThread::blockSize);
    processor->prepareToPlay(FakeAudioThread::sampleRate, FakeAudioThread::blockSize);
    auto window = std::make_unique<HostWindow>(*processor, scale, withEditor);
    auto audio = std::make_unique<FakeAudioThread>(*processor);

    // Commands arrive on a reader thread and run on the message thread; end of input quits.
    std::thread reader([&] {
        std::string line;
        while (std::getline(std::cin, line))
            juce::MessageManager::callAsync([line, &processor, &audio, &window] {
                handleCommand(line, *processor, *audio, *window);
            });
        juce::MessageManager::callAsync([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    });
    reader.detach();

    std::printf("ready\n");
    std::fflush(stdout);
    juce::MessageManager::getInstance()->runDispatchLoop();
    audio.reset();
    window.reset();
    processor->releaseResources();
    processor.reset();
    return 0;
}
