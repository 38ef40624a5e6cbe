#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace juce
{
// The running load of one activity in percent of its real-time budget, shared with the
// diagnostics view. The view writes enabled and mean (-1 restarts the statistics) and reads
// mean; everything else belongs to the measuring thread. The processor knows it as
// TKQAudioProcessor::CPUUsage.
struct TKQCPUUsage
{
    std::atomic<bool> enabled { false };
    std::atomic<float> mean { -1.0f };
    bool measuring = false;
    std::chrono::steady_clock::time_point start {};
    int64_t count = 0;
    double oldMean = 0.0;
    double newMean = 0.0;
    double oldS = 0.0;
    double newS = 0.0;

    // Measuring thread.
    void beginMeasurement() noexcept;
    // The elapsed time as a share of budgetSeconds, in percent, joins the running mean (Welford).
    void endMeasurement(double budgetSeconds) noexcept;
    void addMeasurement(double percent) noexcept;
};
} // namespace juce
