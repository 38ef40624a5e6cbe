/*
 * Runs one tempo record through a table of notices and acknowledgements and compares all five of
 * its fields after each step. The record lives through the whole table, so each expected row
 * builds on the rows above it, and inserting or moving a step changes what later ones must expect.
 */
#include "ui/editor/TKQHostTempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct Seen
{
    double current;
    double previous;
    bool changed;
    bool increased;
    bool decreased;

    bool operator==(const Seen& other) const
    {
        // NaN is unequal to itself, so without the second test the rows that expect no tempo could
        // never match.
        const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        return same(current, other.current) && same(previous, other.previous) && changed == other.changed
               && increased == other.increased && decreased == other.decreased;
    }
};

Seen seen(const TKQHostTempo& record)
{
    return { record.current, record.previous, record.changed, record.increased, record.decreased };
}
} // namespace

TEST(HostTempo, NoticesMoveTheTempoOnAndTheTimerAcknowledges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Step
    {
        const char* what;
        double tempo; // a notice; NaN steps marked acknowledge run the timer instead
        // When set, the step's tempo is not used.
        bool acknowledge;
        Seen expected;
    };
    // The flags add up until an acknowledgement: 120 to 128 to 100 expects both increased and
    // decreased, with 128 as the previous tempo.
    const std::vector<Step> steps {
        { "first tempo", 120.0, false, { 120.0, 120.0, true, false, false } },
        { "timer reads it", 0.0, true, { 120.0, 120.0, false, false, false } },
        { "same tempo", 120.0, false, { 120.0, 120.0, false, false, false } },
        { "faster", 128.0, false, { 128.0, 120.0, true, true, false } },
        { "slower before the timer ran", 100.0, false, { 100.0, 128.0, true, true, true } },
        { "timer reads it", 0.0, true, { 100.0, 100.0, false, false, false } },
        { "no tempo", nan, false, { nan, 100.0, true, false, false } },
        { "still none", nan, false, { nan, nan, true, false, false } },
        { "timer reads it", 0.0, true, { nan, nan, false, false, false } },
        { "back", 90.0, false, { 90.0, nan, true, false, false } },
    };
    TKQHostTempo record;
    for (const auto& step : steps)
    {
        if (step.acknowledge)
            record.acknowledge();
        else
            record.noteTempo(step.tempo);
        EXPECT_EQ(seen(record), step.expected) << step.what;
    }
}
