/*
 * Measures the time between taps and turns the smoothed interval into a parameter value. A first
 * tap, a change of source or an interval outside the accepted range starts a new run and gives no
 * value; later taps are blended into the smoothed interval.
 */
#include "ui/controls/input/TKQTapTempo.h"

#include "product/TKParamCodes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double longestInterval = 5.0;

double longestShownInterval(const TKParamSpec& definition)
{
    const double factor = definition.referenceValue;
    // For these units the value is the factor divided by the interval, so the smallest value
    // belongs to the longest interval.
    if (definition.unitCode == TKUnitCode::hertz || definition.unitCode == TKUnitCode::rate)
        return factor / definition.minValue;
    if (definition.unitCode == TKUnitCode::milliseconds)
        return definition.maxValue / factor;
    return longestInterval;
}
} // namespace

TKQTapTempo::TKQTapTempo(const TKParamSpec& definition)
    : unitKind(definition.unitCode),
      tapFactor(definition.referenceValue),
      maximumInterval(std::min(1.2 * longestShownInterval(definition), longestInterval))
{
}

void TKQTapTempo::restart(double t)
{
    runActive = true;
    lastTapTime = firstTapTime = t;
    smoothedValid = false;
    smoothedInterval = 0.0;
}

void TKQTapTempo::reset()
{
    runActive = false;
    smoothedInterval = 0.0;
    smoothedValid = false;
    firstTapTime = lastTapTime = 0.0;
    lastSource = 0;
}

QVNChecked<double> TKQTapTempo::tap(int32_t source, double timeMs)
{
    const double t = timeMs / 1000.0;
    if (source != lastSource || !runActive)
    {
        lastSource = source;
        restart(t);
        return {};
    }
    double interval = t - lastTapTime;
    lastTapTime = t;
    if (interval <= 0.0 || interval > maximumInterval)
    {
        restart(t);
        return {};
    }
    if (smoothedValid)
    {
        // The old interval weighs more as the run grows, up to 4 s. Taps at 0, 500 and 1100 ms
        // give n = 1.1 / 0.5 = 2.2 and k of about 0.58, so the new 0.6 s interval is smoothed to
        // about 0.54 s.
        const double n = std::min(t - firstTapTime, 4.0) / smoothedInterval;
        const double k = std::exp(-1.2039728043259357 / n);
        interval = interval + (smoothedInterval - interval) * k;
    }
    smoothedInterval = interval;
    smoothedValid = true;

    if (unitKind == TKUnitCode::hertz || unitKind == TKUnitCode::rate)
        return tapFactor / interval;
    if (unitKind == TKUnitCode::milliseconds)
        return interval * tapFactor;
    return {};
}
