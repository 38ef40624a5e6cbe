/*
 * Runs a progress value from 0 to 1 in equal frame steps and derives from the same step a factor
 * for exponential smoothing. The two sides meet in atomic flags: start and requestStop leave
 * requests that advance acts on, and advance leaves a notice that tick turns into the finished
 * signal.
 */
#include "ui/render/TKQAnimatedValue.h"

#include <cmath>

namespace
{
constexpr float epsilon = 1.0f / 8388608.0f; // 2^-23
constexpr float nearestFloatToE = 2.7182817f;
}

float seriesExp(float x)
{
    // Negative arguments step up to zero and divide by e each time, so -5 takes five divisions of
    // seriesExp(0) = 1, giving about 0.0067.
    if (x < 0)
        return seriesExp(x + 1) / nearestFloatToE;
    float sum = 1 + x;
    if (std::fabs(x) <= epsilon)
        return 1;
    float term = x;
    for (int k = 2;; ++k)
    {
        term = term * x / float(k);
        const float next = sum + term;
        if (std::fabs(sum - next) <= epsilon)
            return sum;
        sum = next;
    }
}

TKQAnimatedValue::TKQAnimatedValue() : curve(seriesExp(-5)), coefficient(std::pow(seriesExp(-5), 1.0f / 9.0f)) {}

void TKQAnimatedValue::setDuration(float milliseconds)
{
    if (duration.exchange(milliseconds) == milliseconds)
        return;
    increment = 1.0f / (fps * (milliseconds * 0.001f));
    // At 60 frames a second, 150 ms gives an increment of 1/9 and a coefficient of about 0.574;
    // nine such frames leave curve, about 0.7%, of the distance.
    coefficient.store(std::pow(curve.load(), increment));
}

void TKQAnimatedValue::start()
{
    running.store(true);
    restartRequest.store(true);
    progress.store(suppressNextStart.load() || !animate.load() ? 1.0f : 0.0f);
}

void TKQAnimatedValue::advance()
{
    if (!running.load())
        return;
    float p = progress.load();
    if (p != 1.0f)
    {
        if (stopRequest.load())
            p = 1.0f;
        else
            p = p + increment < 1.0f ? p + increment : 1.0f;
        progress.store(p);
    }
    if (p != 1.0f)
        return;
    // With repeats 2 and step 1 a run makes three passes; with step 0 it repeats until a stop is
    // requested.
    if (passCounter < repeats && !stopRequest.load())
    {
        passCounter += repeatStep;
        progress.store(0.0f);
        return;
    }
    // A start that tick has not yet cleared keeps the value running.
    running.store(restartRequest.exchange(false));
    passCounter = 0;
    finishedNotice.store(true);
    stopRequest.store(false);
}

float TKQAnimatedValue::smooth(float previous, float target) const
{
    if (running.load() && progress.load() != 1.0f)
        return target + coefficient.load() * (previous - target);
    return target;
}

bool TKQAnimatedValue::tick()
{
    if (finishedNotice.exchange(false))
        finished.emit();
    suppressNextStart.store(false);
    restartRequest.store(false);
    return running.load();
}
