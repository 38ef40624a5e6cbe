/*
 * Times one activity between a begin and an end call and folds its share of the budget into a
 * running mean. The two calls belong on the same thread, as the start time and the measuring flag
 * are not atomic.
 */
#include "plugin/TKQCPUUsage.h"

namespace juce
{
void TKQCPUUsage::beginMeasurement() noexcept
{
    if (!enabled.load(std::memory_order_relaxed))
        return;
    // Zeroing the count makes the next measurement the whole mean again.
    if (mean.load(std::memory_order_relaxed) == -1.0f)
        count = 0;
    start = std::chrono::steady_clock::now();
    measuring = true;
}

void TKQCPUUsage::endMeasurement(double budgetSeconds) noexcept
{
    if (!measuring)
        return;
    measuring = false;
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    addMeasurement(elapsed / budgetSeconds * 100.0);
}

void TKQCPUUsage::addMeasurement(double percent) noexcept
{
    ++count;
    if (count == 1)
    {
        oldMean = newMean = percent;
        oldS = 0.0;
    }
    else
    {
        // With a mean of 20 and a second value of 40, the mean becomes 30 and newS 200.
        newMean = oldMean + (percent - oldMean) / static_cast<double>(count);
        newS = oldS + (percent - oldMean) * (percent - newMean);
        oldMean = newMean;
        oldS = newS;
    }
    mean.store(static_cast<float>(newMean), std::memory_order_relaxed);
}
} // namespace juce
