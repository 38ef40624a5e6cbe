/*
 * Computes where a value lands when a control moves one step on a parameter's grid, whose step
 * size may depend on the value. The two step helpers snap x to the mode's step and return that if
 * it already lies beyond x; otherwise they walk the fine grid, with nextSteppedValue choosing each
 * fine step, until the mode's snapped value changes. constrainedStep repeats such moves past
 * rejected values. In coarse mode a non-empty list of snap points replaces the walk, and the
 * binary searches need that list in ascending order.
 */
#include "ui/controls/input/TKQStepGrid.h"

#include "product/ProductDSPDefinition.h"
#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"
#include "ui/controls/input/keys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
double stepSize(StepRatio step)
{
    return static_cast<double>(step.numerator) / static_cast<double>(step.denominator);
}

float moved(float x, int direction, StepRatio step)
{
    return static_cast<float>(static_cast<double>(x) + direction * stepSize(step));
}

// A wrapping search that finds nothing acceptable gives up after this many steps, in case the cycle
// never returns to its first value.
constexpr int maximumSearchSteps = 1 << 16;
} // namespace

TKStepMode stepModeFor(juce::ModifierKeys modifiers, bool coarseGranularity)
{
    if (TKQKeys::isCommandAlone(modifiers))
        return TKStepMode::fine;
    if (TKQKeys::isShiftAlone(modifiers))
        return coarseGranularity ? TKStepMode::standard : TKStepMode::coarse;
    return coarseGranularity ? TKStepMode::coarse : TKStepMode::standard;
}

float snapToStep(float x, StepRatio step)
{
    if (step.numerator == 0 || step.denominator == 0 || !std::isfinite(x))
        return x;
    // The quotient is a whole number of steps: x = 0.3 with step 1/4 gives round(1.2) = 1, and so
    // 0.25.
    const float quotient = std::round(x * static_cast<float>(step.denominator) / static_cast<float>(step.numerator));
    const double product = static_cast<double>(quotient) * step.numerator;
    constexpr double int32Min = std::numeric_limits<int32_t>::min();
    constexpr double int32Max = std::numeric_limits<int32_t>::max();
    // Converting a double outside the int32 range is undefined, so such products are divided as
    // doubles instead. Inside the range the integer conversion also turns -0 into 0.
    if (product >= int32Min && product <= int32Max)
        return static_cast<float>(static_cast<int32_t>(product)) / static_cast<float>(step.denominator);
    return static_cast<float>(product / step.denominator);
}

TKQStepGrid TKQStepGrid::forParameter(unsigned int index, bool wrap)
{
    const TKParamSpec& definition = paramDefinitions.at(index);
    return TKQStepGrid(paramSpecs.at(index), definition.snapPoints, definition.maxValue, wrap);
}

TKQStepGrid::TKQStepGrid(const QVNParamSpec& paramSpecToUse, std::vector<float> coarseSnapPoints, float maximum,
                         bool wrapAround)
    : paramSpec(paramSpecToUse), snapPoints(std::move(coarseSnapPoints)), maxValue(maximum), wrap(wrapAround)
{
}

StepRatio TKQStepGrid::stepForValue(TKStepMode mode, float x) const { return ::stepForValue(paramSpec, mode, x); }

float TKQStepGrid::snapParameterValueForMode(TKStepMode mode, float x) const
{
    return ::snapParameterValueForMode(paramSpec, mode, x);
}

float TKQStepGrid::snapFine(float x) const
{
    return snapParameterValueForMode(TKStepMode::fine, std::clamp(x, 0.0f, maxValue));
}

float TKQStepGrid::snapNormalisedValue(TKStepMode mode, float normalised) const
{
    float p = snapParameterValueForMode(mode, normalised * maxValue);
    if (mode == TKStepMode::coarse && !snapPoints.empty())
    {
        // A value outside the snap points takes the end point on its side. Between points 4 and
        // 12, p = 8 is 4 away from both, and the strict comparison keeps 4.
        const auto above = std::upper_bound(snapPoints.begin(), snapPoints.end(), p);
        if (above == snapPoints.end())
            p = snapPoints.back();
        else if (above == snapPoints.begin())
            p = *above;
        else
        {
            const float below = *(above - 1);
            p = (*above - p < p - below) ? *above : below;
        }
    }
    // Adding 0.0f turns -0 into +0 and changes no other value.
    return (p + 0.0f) / maxValue;
}

StepRatio TKQStepGrid::nextSteppedValue(bool up, float x) const
{
    const int m = up ? 1 : -1;
    const float e = snapParameterValueForMode(TKStepMode::fine, x);
    const StepRatio s = stepForValue(TKStepMode::fine, e);
    const float f = snapFine(moved(e, m, s));
    const StepRatio s1 = stepForValue(TKStepMode::fine, f);

    float candidate = 0.0f;
    StepRatio taken = s;
    // The grid is finer at the landing point, so the full step might jump over a value. With a
    // step of 1 at e = 10 and 0.5 above it, f is 11, the candidate becomes 10.5 and the step taken
    // is 0.5.
    if (stepSize(s1) < stepSize(s))
    {
        candidate = moved(e, m, s1);
        taken = s1;
    }
    else
    {
        // At the end of the range the clamp brings f back to e. The candidate then lands on e too,
        // the walk below has nothing to do, and s is returned.
        if (f != e)
            return s;
        candidate = moved(e, m, s);
    }
    const float n = snapFine(candidate);
    // The step is accepted only if it leaves e and the grid where it lands is not finer still.
    if (n != e && stepSize(stepForValue(TKStepMode::fine, n)) >= stepSize(taken))
        return taken;

    // The grid changes between e and the next value: walk back from one coarse move until the
    // landing point no longer passes e, and take the step found there.
    StepRatio last = s;
    float a = snapFine(moved(e, m, s));
    while (up ? a > e : a < e)
    {
        last = stepForValue(TKStepMode::fine, a);
        const float next = snapFine(moved(a, -m, last));
        // Snapping can give the same point again, and without this check the walk would not end.
        if (next == a)
            break;
        a = next;
    }
    return last;
}

float TKQStepGrid::stepHelperUp(TKStepMode mode, float x) const
{
    if (wrap && x == maxValue)
        return 0.0f;
    if (mode == TKStepMode::coarse && !snapPoints.empty())
    {
        // The search is for a point strictly above x, so a value that sits on a snap point moves
        // on to the next one.
        const auto above = std::upper_bound(snapPoints.begin(), snapPoints.end(), x);
        return above == snapPoints.end() ? snapPoints.back() : *above;
    }
    const float r = snapToStep(x, stepForValue(mode, x));
    if (r > x)
        return r;
    // h is the top value of this mode's grid; once r has reached it there is nothing higher to
    // look for.
    const float h = snapToStep(maxValue, stepForValue(mode, maxValue));
    if (std::isnan(r) || r == h)
        return r;
    float m = r;
    for (;;)
    {
        // The walk goes in fine steps because the mode's step may change on the way. With a mode
        // step of 1, a fine step of 0.25 and x = 2.3, r is 2; 2.25 still snaps to 2, then 2.5
        // snaps to 3, which is returned.
        const float next = snapParameterValueForMode(TKStepMode::fine, moved(m, 1, nextSteppedValue(true, m)));
        const float r2 = snapToStep(next, stepForValue(mode, next));
        if (r2 > r || r2 == h || next == m)
            return r2;
        m = next;
    }
}

float TKQStepGrid::stepHelperDown(TKStepMode mode, float x) const
{
    if (wrap && x == 0.0f)
        return maxValue;
    if (mode == TKStepMode::coarse && !snapPoints.empty())
    {
        const auto below = std::lower_bound(snapPoints.begin(), snapPoints.end(), x);
        return below == snapPoints.begin() ? snapPoints.front() : *(below - 1);
    }
    const float r = snapToStep(x, stepForValue(mode, x));
    if (r < x)
        return r;
    const float h = snapToStep(0.0f, stepForValue(mode, 0.0f));
    if (std::isnan(r) || r == h)
        return r;
    float m = r;
    for (;;)
    {
        const float next = snapParameterValueForMode(TKStepMode::fine, moved(m, -1, nextSteppedValue(false, m)));
        const float r2 = snapToStep(next, stepForValue(mode, next));
        // The negated comparison also ends the walk when r2 is not a number. Going down from 3
        // with steps of 1 and 0.25, 2.75 and 2.5 still snap to 3, and 2.25 gives 2.
        if (!(r2 >= r) || r2 == h || next == m)
            return r2;
        m = next;
    }
}

QVNChecked<float> TKQStepGrid::constrainedStep(bool up, TKStepMode mode, float e,
                                               const std::function<bool(float)>& accepts) const
{
    const auto step = [&](float from) { return up ? stepHelperUp(mode, from) : stepHelperDown(mode, from); };
    float g = step(e);
    const float first = g;
    // With wrap the search can come back to e and return it. On whole values 0 to 3, going up from
    // 1 tests 2, 3, 0 and then 1 itself; if all are rejected, it meets 2 again and gives up.
    for (int steps = 0; !accepts(g); ++steps)
    {
        if (std::isnan(g) || steps == maximumSearchSteps)
            return {};
        // Checked after accepts, so that the end value itself can still be taken.
        if (!wrap && (up ? g >= maxValue : g <= 0.0f))
            return {};
        g = step(g);
        if (g == first)
            return {};
    }
    return g;
}

bool isStepAllowedByDefinition(const TKParamSpec& definition, TKStepMode mode, float from, float to)
{
    if (mode != TKStepMode::coarse || definition.unitCode != TKUnitCode::ratio || definition.controlKind != TKControlKind::steppingToggle
        || definition.index != QVNParameter::bitDepth)
        return true;
    const auto whole = [](float v) { return static_cast<long>(std::trunc(v)); };
    const long f = whole(from), t = whole(to);
    if (f < 0 || f > 6)
        return true;
    // A coarse step from 1 to 4 is allowed, as both leave remainder 1 when divided by 3; 1 to 2 is
    // not, nor is 5 to 8, which leaves the block. Starting values outside the block are not
    // restricted.
    return !(t < 0 || t > 6 || f % 3 != t % 3);
}
