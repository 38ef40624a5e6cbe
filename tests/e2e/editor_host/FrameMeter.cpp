/*
 * Times each render callback through a scoped Frame and turns the stored records into percentile
 * summaries. A Frame reads the clocks and starts an allocation count when built, collects phase
 * times while the callback runs, and hands one Record to record() when destroyed. Frames, ticks,
 * the opening time and the first-frame time share one mutex; the context count is atomic. reset()
 * empties the samples for a new window but keeps the opening, the first-frame time and the context
 * count.
 */
#include "FrameMeter.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{
// The clock belongs to the calling thread, so a Frame must be built, paused, resumed and destroyed
// on one thread for its differences to mean anything. 2 s and 500000 ns give 2000.5 ms.
double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

std::string distribution(const std::vector<double>& v)
{
    char text[160];
    std::snprintf(text, sizeof text, R"({"p50": %.4f, "p95": %.4f, "p99": %.4f, "max": %.4f})", percentile(v, 0.5),
                  percentile(v, 0.95), percentile(v, 0.99), v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()));
    return text;
}
}

FrameMeter::FrameMeter()
{
    // Both vectors are filled only up to this capacity, so push_back never reallocates them.
    frames.reserve(capacity);
    ticks.reserve(capacity);
    openedAt = std::chrono::steady_clock::now();
}

FrameMeter::Frame::Frame(FrameMeter& m) : meter(m), start(std::chrono::steady_clock::now()), cpuStart(threadCpuMs())
{
    counter.emplace();
    TKQRenderTiming::attach(&times);
}

void FrameMeter::Frame::pause()
{
    // Saved before the counter is destroyed; resume() starts a new one, and the frame's total is
    // the sum over the stretches between pauses.
    allocations += counter->count();
    counter.reset();
    pausedAt = std::chrono::steady_clock::now();
    cpuPausedAt = threadCpuMs();
}

void FrameMeter::Frame::resume()
{
    excluded += std::chrono::steady_clock::now() - pausedAt;
    cpuExcluded += threadCpuMs() - cpuPausedAt;
    counter.emplace();
}

FrameMeter::Frame::~Frame()
{
    // Detached first, so the pointer given to attach() does not outlive this Frame's times.
    TKQRenderTiming::detach();
    // The counter is empty when the frame ends while paused; pause() has then already added its
    // count.
    if (counter)
        allocations += counter->count();
    counter.reset();
    const auto end = std::chrono::steady_clock::now();
    const double cpu = threadCpuMs() - cpuStart - cpuExcluded;
    std::array<float, TKQRenderTiming::phaseCount> phases {};
    for (size_t i = 0; i < phases.size(); ++i)
        phases[i] = float(double(times.nanoseconds[i]) * 1e-6);
    // The 0.0 is a placeholder: record() works out the interval under the lock, where the previous
    // start is known.
    meter.record({ ms(end - start - excluded), cpu, phases, 0.0, allocations }, start, firstCompleted);
}

void FrameMeter::record(const Record& r, std::chrono::steady_clock::time_point start, bool firstCompleted)
{
    std::lock_guard<std::mutex> guard(lock);
    Record entry = r;
    entry.intervalMs = lastFrameStart ? ms(start - *lastFrameStart) : 0.0;
    // Moves on even when frames is full and the entry is dropped.
    lastFrameStart = start;
    if (frames.size() < capacity)
        frames.push_back(entry);
    // Only the first completed frame after markOpened() sets this, measured to the end of its
    // callback.
    if (firstCompleted && !firstFrameMs)
        firstFrameMs = ms(std::chrono::steady_clock::now() - openedAt);
}

void FrameMeter::markOpened()
{
    std::lock_guard<std::mutex> guard(lock);
    openedAt = std::chrono::steady_clock::now();
    firstFrameMs.reset();
}

void FrameMeter::recordTick(double milliseconds)
{
    std::lock_guard<std::mutex> guard(lock);
    if (ticks.size() < capacity)
        ticks.push_back(milliseconds);
}

void FrameMeter::reset()
{
    std::lock_guard<std::mutex> guard(lock);
    frames.clear();
    ticks.clear();
    // With no previous start, the next frame gets interval 0 instead of the gap across the reset.
    lastFrameStart.reset();
}

std::string FrameMeter::summaryJson()
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<double> callback, cpu, driver, ours, intervals;
    std::array<std::vector<double>, TKQRenderTiming::phaseCount> phases;
    std::vector<double> unattributed;
    std::size_t allocationTotal = 0, framesWithAllocations = 0, allocationMax = 0, slowIntervals = 0;
    for (const Record& r : frames)
    {
        callback.push_back(r.callbackMs);
        cpu.push_back(r.cpuMs);
        // Our work is everything in the callback that is not inside an OpenGL call.
        const double driverMs = r.phaseMs[TKQRenderTiming::driver];
        driver.push_back(driverMs);
        ours.push_back(r.callbackMs - driverMs);
        double attributed = 0;
        for (size_t i = 0; i < phases.size(); ++i)
        {
            phases[i].push_back(r.phaseMs[i]);
            // Driver time is subtracted separately below, so adding it here would take it off
            // twice.
            attributed += i == TKQRenderTiming::driver ? 0.0 : r.phaseMs[i];
        }
        // Our work outside the named phases: a 5 ms callback with 2 ms of driver and 2.5 ms in
        // other phases leaves 0.5 ms here, while ours gets 3 ms.
        unattributed.push_back(r.callbackMs - driverMs - attributed);
        allocationTotal += r.allocations;
        framesWithAllocations += r.allocations != 0 ? 1 : 0;
        allocationMax = std::max(allocationMax, r.allocations);
    }
    // A frame's interval counts from the frame before it within the window.
    for (std::size_t i = 1; i < frames.size(); ++i)
    {
        intervals.push_back(frames[i].intervalMs);
        slowIntervals += frames[i].intervalMs > 16.7 ? 1 : 0;
    }
    char firstFrame[32] = "null";
    if (firstFrameMs)
        std::snprintf(firstFrame, sizeof firstFrame, "%.2f", *firstFrameMs);
    std::string json = "{\"frames\": " + std::to_string(frames.size()) + ", \"ticks\": " + std::to_string(ticks.size());
    json += ", \"our_work_ms\": " + distribution(ours) + ", \"driver_ms\": " + distribution(driver);
    json += ", \"callback_ms\": " + distribution(callback) + ", \"callback_thread_cpu_ms\": " + distribution(cpu);
    json += ", \"our_work_by_phase_ms\": {\"meters\": " + distribution(phases[TKQRenderTiming::meters]);
    json += ", \"sketch\": " + distribution(phases[TKQRenderTiming::sketch]);
    json += ", \"layers\": " + distribution(phases[TKQRenderTiming::layers]);
    json += ", \"background\": " + distribution(phases[TKQRenderTiming::background]);
    json += ", \"rest\": " + distribution(unattributed) + "}";
    json += ", \"interval_ms\": " + distribution(intervals) + ", \"intervals_over_16_7_ms\": " + std::to_string(slowIntervals);
    json += ", \"tick_ms\": " + distribution(ticks);
    json += ", \"allocations\": {\"total\": " + std::to_string(allocationTotal) + ", \"frames_with\": " + std::to_string(framesWithAllocations) + ", \"max_per_frame\": " + std::to_string(allocationMax) + "}";
    json += ", \"first_frame_ms\": " + std::string(firstFrame) + ", \"contexts\": " + std::to_string(contexts.load()) + "}";
    return json;
}

std::string FrameMeter::steadySummaryLine()
{
    std::vector<double> steady;
    long steadyFramesWithAllocations = 0;
    std::size_t count = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        count = frames.size();
        // The first second (sketch build, first surfaces) is not steady state.
        for (std::size_t i = std::min<std::size_t>(60, frames.size()); i < frames.size(); ++i)
        {
            // Of 100 frames, indexes 60 to 99 count; with 40 the loop does not run and the
            // percentiles print as 0.
            steady.push_back(frames[i].callbackMs);
            steadyFramesWithAllocations += frames[i].allocations != 0 ? 1 : 0;
        }
    }
    char text[200];
    std::snprintf(text, sizeof text, "frames %zu p50 %.3f p95 %.3f p99 %.3f ms, frames with allocations %ld, contexts %ld",
                  count, percentile(steady, 0.5), percentile(steady, 0.95), percentile(steady, 0.99),
                  steadyFramesWithAllocations, contexts.load());
    // reset() locks the same non-recursive mutex, so the guard above must have gone out of scope
    // by now.
    reset();
    return text;
}
