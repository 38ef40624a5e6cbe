#pragma once

#include "base/TKQSignals.h"

#include <atomic>
#include <cstdint>

// The exponential of the animation curves, summed as a series in single precision (exp(-5) is the
// curve of every animated value).
float seriesExp(float x);

// A per-frame animation clock. The message thread starts it and ticks its owner; the render thread
// advances it once per painted frame and smooths a displayed quantity with its coefficient.
// A run lasts 1 / increment frames of movement plus the frame in which it ends (9 with the defaults).
class TKQAnimatedValue
{
public:
    TKQAnimatedValue();
    TKQAnimatedValue(const TKQAnimatedValue&) = delete;
    TKQAnimatedValue& operator=(const TKQAnimatedValue&) = delete;

    // Message thread. Recomputes increment and coefficient only when the duration changes.
    void setDuration(float milliseconds);
    // Message thread. Starts a run, or puts the value at rest at once while starts are suppressed.
    void start();
    // Message thread: ends the run at the next frame.
    void requestStop() { stopRequest.store(true); }

    // Render thread: one frame step.
    void advance();
    // Render thread: the displayed quantity for this frame.
    float smooth(float previous, float target) const;

    // Message thread, the owner's per-frame tick: emits finished for a run that ended and clears the
    // start suppression and the restart request. True while the value is running.
    bool tick();

    bool isRunning() const { return running.load(); }
    float getProgress() const { return progress.load(); }
    float getCoefficient() const { return coefficient.load(); }
    float getIncrement() const { return increment; }
    float getDuration() const { return duration.load(); }
    bool hasFinishedNotice() const { return finishedNotice.load(); }
    // Message thread: whether tick would do anything, so that an owner at rest can skip its tick.
    bool needsTick() const
    {
        return running.load() || finishedNotice.load() || suppressNextStart.load() || restartRequest.load();
    }

    // Message thread, before the first frame.
    void setAnimate(bool enabled) { animate.store(enabled); }
    void setRepeats(int32_t count, int32_t step = 1)
    {
        repeats = count;
        repeatStep = step;
    }

    TKQSignals::Signal<void()> finished;

private:
    std::atomic<bool> running { false };
    std::atomic<float> progress { 1.0f };
    std::atomic<float> duration { 150.0f };
    float increment = 1.0f / 9.0f;
    std::atomic<float> curve;
    std::atomic<bool> suppressNextStart { true };
    std::atomic<bool> animate { true };
    float fps = 60.0f;
    std::atomic<float> coefficient;
    int32_t repeats = 0;
    int32_t repeatStep = 1;
    std::atomic<bool> stopRequest { false };
    int32_t passCounter = 0;
    std::atomic<bool> restartRequest { false };
    std::atomic<bool> finishedNotice { false };
};
