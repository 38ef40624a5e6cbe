#include "product/ParameterSnapping.h"

#include "product/ProductDSPDefinition.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
constexpr double int32Min = std::numeric_limits<int32_t>::min();
constexpr double int32Max = std::numeric_limits<int32_t>::max();

double ratioValue(StepRatio step)
{
    return static_cast<double>(step.numerator) / static_cast<double>(step.denominator);
}

int32_t saturatedInt32(double value)
{
    return static_cast<int32_t>(std::clamp(value, int32Min, int32Max));
}

// Keeps a step at the third significant digit of the value: 1234 scales it by 10.
// The logarithm is of the value itself, so zero, negative and NaN values keep the step.
int32_t scaledToThreeDigits(int32_t numerator, float value)
{
    if (numerator == 0 || !(value >= 1000.0f))
        return numerator;
    const double exponent = std::floor(std::log10(static_cast<double>(value))) - 2.0;
    const double factor = std::round(std::pow(10.0, exponent));
    return saturatedInt32(static_cast<double>(numerator) * factor);
}

// The power of two nearest to the value, as (2^r, 1) or (1, 2^-r). Only positive,
// finite values have one; the exponent stays where both halves fit an int32.
StepRatio octaveStepFor(float value, StepRatio unitStep)
{
    if (!(value > 0.0f) || !std::isfinite(value))
        return unitStep;
    const float exponent = std::clamp(std::round(std::log2(value)), -30.0f, 30.0f);
    const auto power = static_cast<int32_t>(std::pow(2.0f, std::fabs(exponent)));
    return exponent < 0.0f ? StepRatio { 1, power } : StepRatio { power, 1 };
}
} // namespace

StepRatio stepForValue(const QVNParamSpec& paramSpec, TKStepMode mode, float value)
{
    StepRatio step = mode == TKStepMode::fine ? paramSpec.gridStep
                     : mode == TKStepMode::coarse ? paramSpec.coarseStep
                                                  : paramSpec.standardStep;
    const float magnitude = std::fabs(value);
    const double gridValue = ratioValue(paramSpec.gridStep);
    const auto tenTimesFinerStaysOnGrid = [&] {
        return static_cast<double>(step.numerator) / (10.0 * step.denominator) >= gridValue;
    };

    if (paramSpec.threeDigitGrid || paramSpec.threeDigitStepping)
    {
        bool scaleDigits = true;
        if (mode == TKStepMode::coarse && ratioValue(step) > magnitude)
        {
            scaleDigits = false;
            if (tenTimesFinerStaysOnGrid())
                step.denominator *= 10;
        }
        else if (mode == TKStepMode::fine)
        {
            scaleDigits = !paramSpec.threeDigitStepping;
        }
        if (scaleDigits)
            step.numerator = scaledToThreeDigits(step.numerator, value);
        if (paramSpec.finerBelowTen && paramSpec.threeDigitStepping && magnitude < 10.0f)
            step.denominator *= 10;
    }
    else if (paramSpec.finerBelowTen)
    {
        if (magnitude < 10.0f)
            step.denominator *= 10;
    }
    else if (paramSpec.finerBelowOne || paramSpec.finerBelowOneAlt)
    {
        if (mode != TKStepMode::fine && magnitude < 1.0f && tenTimesFinerStaysOnGrid())
            step.denominator *= 10;
    }
    else if (paramSpec.octaveSteps && mode != TKStepMode::fine && step.numerator == step.denominator && step.numerator != 0)
    {
        step = octaveStepFor(value, step);
    }
    return step;
}

StepRatio stepForValue(unsigned int index, TKStepMode mode, float value)
{
    assert(index < paramSpecs.size());
    return stepForValue(paramSpecs[index], mode, value);
}

float snapParameterValueForMode(const QVNParamSpec& paramSpec, TKStepMode mode, float value)
{
    float lo = paramSpec.minValue;
    float hi = paramSpec.maxValue;
    if (paramSpec.rangeDivisor > 0.0f)
    {
        const float dividedMin = paramSpec.minValue / paramSpec.rangeDivisor;
        const float dividedMax = paramSpec.maxValue / paramSpec.rangeDivisor;
        lo = dividedMin < paramSpec.minValue ? paramSpec.minValue : dividedMin;
        hi = dividedMax > paramSpec.maxValue ? paramSpec.maxValue : dividedMax;
    }
    const float lower = std::min(lo, hi);
    const float upper = std::max(lo, hi);

    // Whole steps on the value grid (every parameter of the product) need no step arithmetic.
    // The audio thread snaps on every parameter change; this gives what the general path below
    // gives for a 1/1 step, a zero of either sign included.
    if (mode == TKStepMode::fine && paramSpec.gridStep == StepRatio { 1, 1 } && !paramSpec.threeDigitGrid
        && !paramSpec.threeDigitStepping && !paramSpec.finerBelowTen)
    {
        const float whole = std::round(value) + 0.0f;
        if (std::isnan(whole) || whole <= lower)
            return lower;
        return whole >= upper ? upper : whole;
    }

    const StepRatio step = stepForValue(paramSpec, mode, value);
    float snapped = value;
    if (step.numerator != 0 && step.denominator != 0) // a zero step has no grid to round to
    {
        const float quotient =
            std::round(value * static_cast<float>(step.denominator) / static_cast<float>(step.numerator));
        // The grid is counted in int32 steps; a multiple beyond them (a huge typed number,
        // an infinity) is taken in double instead of overflowing, then clamped.
        const double product = static_cast<double>(quotient) * step.numerator;
        if (quotient >= int32Min && quotient <= int32Max && product >= int32Min && product <= int32Max)
            snapped = static_cast<float>(static_cast<int32_t>(quotient) * step.numerator)
                      / static_cast<float>(step.denominator);
        else
            snapped = static_cast<float>(
                std::clamp(product / step.denominator, static_cast<double>(lower), static_cast<double>(upper)));
    }
    if (std::isnan(snapped))
        return lower;
    if (snapped <= lower)
        return lower;
    if (snapped >= upper)
        return upper;
    return snapped;
}

float snapParameterValueForMode(unsigned int index, TKStepMode mode, float value)
{
    assert(index < paramSpecs.size());
    return snapParameterValueForMode(paramSpecs[index], mode, value);
}

float snapParameterValue(unsigned int index, float value)
{
    return snapParameterValueForMode(index, TKStepMode::fine, value);
}

float plainFromNormalised(unsigned int index, float normalised)
{
    assert(index < paramSpecs.size());
    const QVNParamSpec& paramSpec = paramSpecs[index];
    return paramSpec.minValue + normalised * (paramSpec.maxValue - paramSpec.minValue);
}

float normalisedFromPlain(unsigned int index, float plainValue)
{
    assert(index < paramSpecs.size());
    const QVNParamSpec& paramSpec = paramSpecs[index];
    return (plainValue - paramSpec.minValue) / (paramSpec.maxValue - paramSpec.minValue);
}

float snappedPlainValue(unsigned int index, float normalised)
{
    return snapParameterValue(index, plainFromNormalised(index, normalised));
}
