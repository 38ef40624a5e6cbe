#pragma once

// Tap tempo of a control: the interval between taps, smoothed over the run, turned into the value the
// taps stand for. Message thread.

#include "product/TKParamSpec.h"
#include "vector/QVNChecked.h"

#include <cstdint>

class TKQTapTempo
{
public:
    // Taps further apart than the maximum interval start a new run: min(1.2 x L, 5 s), L the longest
    // interval the parameter's range can show (5 s for units without a tempo).
    explicit TKQTapTempo(const TKParamSpec& definition);

    // One tap from a source (1 keyboard, 2 click) at timeMs. The value the run stands for (plain, not
    // yet snapped): tapFactor / interval for unit kinds 5 and 6, interval x tapFactor for 8; invalid for
    // the first tap of a run and for other units.
    QVNChecked<double> tap(int32_t source, double timeMs);

    // Ends the run (focus lost).
    void reset();

    double getMaximumInterval() const { return maximumInterval; }

private:
    void restart(double t);

    int32_t unitKind;
    double tapFactor;
    double maximumInterval;
    bool runActive = false;
    double smoothedInterval = 0.0;
    bool smoothedValid = false;
    double firstTapTime = 0.0;
    double lastTapTime = 0.0;
    int32_t lastSource = 0;
};
