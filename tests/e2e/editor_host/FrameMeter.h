#pragma once

#include "base/AllocationCounter.h"
#include "base/TKQRenderTiming.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The figures of the frames and ticks of the window editor_host shows: per frame the wall time and the
// render thread's CPU time of the whole render callback, the part of its wall time spent inside OpenGL
// calls (the render code's driver scopes) and our work by phase, the interval since the previous frame
// and the operator new calls made on the render thread during the callback; per tick its wall time; the
// time from opening to the first completed frame. Frames are recorded on the render thread, ticks and the opening on the message
// thread; the summary is read on the message thread. Storage is reserved up front, so recording a frame
// does not allocate.
class FrameMeter
{
public:
    FrameMeter();

    // One render callback on the render thread, from construction to destruction; the render code's
    // timing scopes report to it meanwhile. pause() and resume() leave out a part (the GL driver's clear
    // in the stand-in).
    class Frame
    {
    public:
        explicit Frame(FrameMeter& meter);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

        void pause();
        void resume();
        // The frame completed the window's first frame (the stand-in's first, the editor's first with
        // its GL state complete): the time since opening is recorded once.
        void completesFirstFrame() { firstCompleted = true; }

    private:
        FrameMeter& meter;
        std::chrono::steady_clock::time_point start;
        std::chrono::steady_clock::duration excluded {};
        std::chrono::steady_clock::time_point pausedAt;
        double cpuStart = 0;
        double cpuExcluded = 0;
        double cpuPausedAt = 0;
        std::size_t allocations = 0;
        std::optional<AllocationCounter> counter;
        bool firstCompleted = false;
        TKQRenderTiming::FrameTimes times;
    };

    // Message thread: the window (or the editor in it) is being opened now.
    void markOpened();
    void recordTick(double milliseconds);
    void newContext() { contexts.fetch_add(1); }
    long contextCount() const { return contexts.load(); }

    // Starts a new measurement window (the opening and context count stay).
    void reset();
    // The figures since the last reset, as one line of JSON.
    std::string summaryJson();
    // The older one-line summary of the stand-in's steady frames (the first 60 left out), then a reset.
    std::string steadySummaryLine();

private:
    struct Record
    {
        double callbackMs;
        double cpuMs;
        // Wall time per TKQRenderTiming phase.
        std::array<float, TKQRenderTiming::phaseCount> phaseMs;
        double intervalMs;
        std::size_t allocations;
    };

    void record(const Record& r, std::chrono::steady_clock::time_point start, bool firstCompleted);

    std::mutex lock;
    std::vector<Record> frames;
    std::vector<double> ticks;
    std::optional<std::chrono::steady_clock::time_point> lastFrameStart;
    std::chrono::steady_clock::time_point openedAt;
    std::optional<double> firstFrameMs;
    std::atomic<long> contexts { 0 };
    static constexpr std::size_t capacity = 200000;
};
