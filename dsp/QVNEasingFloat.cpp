/*
 * Eases a raw value along a cubic and passes the result through a chain of steps. setTarget fixes
 * the ramp's length and coefficients, processBlock evaluates them into output, and computeOutput
 * then runs the chain. While this value or an operand moves, the chain works on the samples in
 * output; at rest it works on the single number in value, which then fills output. current keeps
 * the raw value without the chain, so the next ramp starts from it. Operands must have processed
 * the same block before the value that uses them.
 */
#include "dsp/QVNEasingFloat.h"

#include "vector/QVNVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float decibelsToNepers = 0.115129255f; // ln 10 / 20
constexpr float lnTwo = 0.6931472f;
constexpr float oneThird = 0.33333334f;
constexpr float halfPi = 1.5707964f;

// Ramp lengths are whole samples; a length the count cannot hold is capped instead of
// being undefined.
uint32_t toSampleCount(float samples)
{
    // Written as a negation so that NaN also gives 0.
    if (!(samples > 0.0f))
        return 0;
    // This is the largest float below 2^32, so anything above it no longer fits the count.
    if (samples >= 4294967040.0f)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(samples);
}
}

template <typename T>
QVNEasingFloat<T>::QVNEasingFloat(const QVNStreamConfig& config)
    : QVNAudioBase(config),
      output(std::max(blockSize, 1u), true),
      maxStep(static_cast<T>(10.0 / sampleRate))
{
    computeOutput(1);
}

template <typename T>
void QVNEasingFloat<T>::reset()
{
    // No value moves yet. The next processBlock clears the flag, so the jump applies only to a
    // setTarget made before it.
    resetPending = true;
    QVNAudioBase::reset();
}

// ramping has to be cleared before computeOutput, which would otherwise take output for a freshly
// written ramp. Only the first output value is produced here; processBlock provides a whole block.
template <typename T>
void QVNEasingFloat<T>::jumpTo(T v)
{
    previousSample = current = target = value = v;
    ramping = false;
    computeOutput(1);
    floorActive = false;
    ceilingActive = false;
}

template <typename T>
void QVNEasingFloat<T>::setTarget(T x, T relativeTime)
{
    // The negated comparison makes a NaN step jump as well as an infinite one.
    if (resetPending || !(maxStep < std::numeric_limits<T>::infinity()))
    {
        jumpTo(x);
        return;
    }

    // A retarget never lets the rest of the old ramp overshoot the side it was heading to.
    const bool wasRamping = ramping;
    floorActive = false;
    ceilingActive = false;
    if (wasRamping)
    {
        if (current > target)
        {
            // The carried-over slope keeps the value falling for a while. Falling from 0.6 to 0.2
            // and sent to 0.9, it may dip on the way, but not below 0.2.
            floor = std::min(target, x);
            floorActive = true;
        }
        else if (target > current)
        {
            ceiling = std::max(target, x);
            ceilingActive = true;
        }
    }

    if (current == x)
    {
        ramping = false;
        return;
    }

    const uint32_t requested = toSampleCount(std::ceil(rampRange / maxStep * relativeTime));
    // Progress of the interrupted ramp, read before its length and position are overwritten below.
    // The value 1 stands for no ramp to continue, and so no slope to carry over.
    const double p0 = wasRamping && rampLength != 0 && rampPosition < rampLength
                          ? static_cast<double>(rampPosition) / static_cast<double>(rampLength)
                          : 1.0;
    const T d = x - current;
    // The quotient is the distance in steps of maxStep, with the signs cancelling: -0.5 at a step
    // of 0.001 gives 500. A distance within one step gives 1, so a ramp has at least one sample.
    const uint32_t shortest = toSampleCount(std::ceil(d / std::clamp(d, -maxStep, maxStep)));
    rampLength = std::max(requested, shortest);
    rampPosition = 0;
    target = x;

    // The new ramp starts with the slope the interrupted one had, per unit of progress.
    const double slope = wasRamping && p0 != 1.0 ? (3.0 * a * p0 + 2.0 * b) * p0 + c : 0.0;
    const double c0 = current;
    const double x0 = x;
    // With progress p from 0 to 1, a·p³ + b·p² + c·p + rampStart begins at the current value with
    // the given slope and ends at x with slope 0. From rest, 0 to 1 gives a = -2 and b = 3, which
    // is 0.5 halfway.
    a = static_cast<T>(2.0 * c0 - 2.0 * x0 + slope);
    b = static_cast<T>(3.0 * x0 - 3.0 * c0 - 2.0 * slope);
    c = static_cast<T>(slope);
    rampStart = static_cast<T>(c0);
    ramping = true;
}

template <typename T>
void QVNEasingFloat<T>::processBlock(unsigned n)
{
    if (n == 0)
    {
        resetPending = false;
        return;
    }
    // A ramp ends one block after it reaches its target, so that isRamping still reports true
    // while output holds the ramp's last samples.
    if (ramping && rampPosition >= rampLength)
        ramping = false;

    if (!ramping)
    {
        previousSample = current;
    }
    else
    {
        outputIsFilled = false;
        T* out = output.data();
        const T step = T(1) / static_cast<T>(rampLength);
        // Progress starts one step in, because the previous block already delivered the starting
        // value. A ramp of 4 samples runs 0.25, 0.5, 0.75, 1 and so lands on the target with its
        // last sample.
        vQVN_vRamp(static_cast<T>(rampPosition + 1) / static_cast<T>(rampLength), step, out, n);
        if (static_cast<T>(rampLength) > static_cast<T>(n + rampPosition))
        {
            rampPosition += n;
        }
        else
        {
            // Past the end, progress stays at 1, where the cubic equals the target. With length
            // 10, position 8 and a block of 4, two samples finish the ramp and two hold.
            const uint32_t remaining = rampLength - rampPosition;
            vQVN_vFill(out + remaining, T(1), n - remaining);
            rampPosition = rampLength;
        }

        const T coefficients[4] = { a, b, c, rampStart };
        vQVN_vPoly(out, coefficients, 4, out, n);

        const Bounds bounds = currentBounds();
        if (bounds.hasLower && bounds.hasUpper)
            vQVN_vClip(out, bounds.lower, bounds.upper, out, n);
        else if (bounds.hasLower)
            vQVN_vThreshold(out, bounds.lower, out, n, false);
        else if (bounds.hasUpper)
            vQVN_vsMin(out, bounds.upper, out, n);

        const T previousCurrent = current;
        if (rampPosition == rampLength)
        {
            // Takes the target itself instead of the cubic's rounded result, so that a later
            // setTarget to the same value finds nothing to do.
            current = bounds.apply(target);
            out[n - 1] = current;
        }
        else
        {
            current = out[n - 1];
        }
        // In a block of one sample the one before it belongs to the previous block, hence the
        // saved value.
        previousSample = bounds.apply(n >= 2 ? out[n - 2] : previousCurrent);
    }

    // The chain changes value in place, so each block has to start it again from the raw value;
    // otherwise the steps would be applied on top of their earlier result.
    value = current;
    computeOutput(n);
    resetPending = false;
}

// A value at rest also counts as ramping while an operand moves, because its output then differs
// from sample to sample. The check goes on through the operands' own operands.
template <typename T>
bool QVNEasingFloat<T>::isRamping() const
{
    if (ramping)
        return true;
    return std::any_of(operandSteps.begin(), operandSteps.end(),
                       [](const OperandStep& step) { return step.operand->isRamping(); });
}

template <typename T>
void QVNEasingFloat<T>::computeOutput(unsigned n)
{
    const bool onOutput = isRamping();
    // Only an operand is moving, so output has no ramp from this value yet. The constant is spread
    // over the block to let the chain run sample by sample.
    if (onOutput && !ramping)
    {
        vQVN_vFill(output.data(), value, n);
        outputIsFilled = false;
    }

    for (const Step& step : steps)
    {
        if (step.hasOperand)
            applyOperand(operandSteps[step.index], n, onOutput);
        else
            applyUnary(unaryKinds[step.index], n, onOutput);
        if (onOutput)
            outputIsFilled = false;
    }

    if (onOutput)
    {
        value = output[n - 1];
        return;
    }
    // A resting value refills its output only when the value or the length changed.
    if (outputIsFilled && filledValue == value && filledCount >= n)
        return;
    fillOutput(value, n);
}

// Remembers what output holds, so that a resting value can skip the fill: after 512 samples of
// 0.5, a block of 64 at 0.5 reuses them, while one of 1024 fills again.
template <typename T>
void QVNEasingFloat<T>::fillOutput(T v, unsigned n)
{
    vQVN_vFill(output.data(), v, n);
    filledValue = v;
    filledCount = n;
    outputIsFilled = true;
}

// Both halves do the same conversions, one on value and one on the block, and have to be changed
// together. For example, -20 dB becomes exp(-2.3026) = 0.1 either way.
template <typename T>
void QVNEasingFloat<T>::applyUnary(uint32_t kind, unsigned n, bool onOutput)
{
    if (!onOutput)
    {
        switch (kind)
        {
        case decibelsToGain: value = std::exp(value * decibelsToNepers); break;
        case exponential: value = std::exp(value); break;
        case powerOfTwo: value = std::exp2(value); break;
        case magnitude: value = std::fabs(value); break;
        case square: value = value * value; break;
        case squareRoot: value = std::sqrt(value); break;
        case cubeRoot: value = std::pow(value, oneThird); break;
        case fourthRoot: value = std::pow(value, 0.25f); break;
        case oneMinus: value = 1 - value; break;
        case naturalLog: value = std::log(value); break;
        default: break;
        }
        return;
    }

    T* out = output.data();
    switch (kind)
    {
    case decibelsToGain:
        vQVN_vsMul(out, decibelsToNepers, out, n);
        vQVN_vExp(out, out, n);
        break;
    case exponential: vQVN_vExp(out, out, n); break;
    case powerOfTwo:
        vQVN_vsMul(out, lnTwo, out, n);
        vQVN_vExp(out, out, n);
        break;
    case magnitude: vQVN_vAbs(out, out, n); break;
    case square: vQVN_vSq(out, n); break;
    case squareRoot: vQVN_vSqrt(out, out, n); break;
    // Uses x^(1/3) = exp(ln x / 3), which holds for positive x: 8 gives 2. The fourth root works
    // the same way.
    case cubeRoot:
        vQVN_vLog(out, out, n);
        vQVN_vsMul(out, oneThird, out, n);
        vQVN_vExp(out, out, n);
        break;
    case fourthRoot:
        vQVN_vLog(out, out, n);
        vQVN_vsMul(out, T(0.25), out, n);
        vQVN_vExp(out, out, n);
        break;
    case oneMinus: vQVN_vsMulsAdd(out, T(-1), T(1), out, n); break;
    case naturalLog: vQVN_vLog(out, out, n); break;
    default: break;
    }
}

// Reads the operand's result after its own chain: value when everything rests, output while
// something moves. A resting operand works in the second case too, since its processBlock keeps
// output filled for the block.
template <typename T>
void QVNEasingFloat<T>::applyOperand(const OperandStep& step, unsigned n, bool onOutput)
{
    if (!onOutput)
    {
        const T u = step.operand->value;
        switch (step.kind)
        {
        case multiply: value = value * u; break;
        case divide: value = value / u; break;
        case power: value = std::pow(value, u); break;
        case reversedPower: value = std::pow(u, value); break;
        default: break;
        }
        return;
    }

    T* out = output.data();
    const T* u = step.operand->output.data();
    switch (step.kind)
    {
    case multiply: vQVN_vMul(u, out, n); break;
    case divide: vQVN_vDiv(out, u, out, n); break;
    case power: vQVN_vPow(out, u, out, n); break;
    case reversedPower: vQVN_vPow(u, out, out, n); break;
    default: break;
    }
}

// A fixed minimum or maximum takes the place of the temporary floor or ceiling on its side; the
// two are not combined.
template <typename T>
typename QVNEasingFloat<T>::Bounds QVNEasingFloat<T>::currentBounds() const
{
    Bounds bounds { false, 0, false, 0 };
    if (minimumEnabled)
        bounds = { true, minimum, false, 0 };
    else if (floorActive)
        bounds = { true, floor, false, 0 };
    if (maximumEnabled)
    {
        bounds.hasUpper = true;
        bounds.upper = maximum;
    }
    else if (ceilingActive)
    {
        bounds.hasUpper = true;
        bounds.upper = ceiling;
    }
    return bounds;
}

template <typename T>
T QVNEasingFloat<T>::Bounds::apply(T v) const
{
    if (hasLower && v < lower)
        v = lower;
    // Checked last, so the upper bound wins if the two ever cross.
    if (hasUpper && v > upper)
        v = upper;
    return v;
}

// The squares of the two gains add up to 1, so F = 0.5 gives both signals about 0.707. This reads
// output, so processBlock must have run for at least n samples.
template <typename T>
void QVNEasingFloat<T>::equalPowerMix(T* scratch, const T* onSignal, const T* offSignal, T* out, unsigned n) const
{
    if (isRamping())
    {
        // Angles into scratch; sines and cosines a chunk at a time on the stack, so out may
        // be either input: each chunk reads its inputs before it writes.
        vQVN_vsMul(output.data(), halfPi, scratch, n);
        constexpr unsigned chunk = 64;
        alignas(64) T sines[chunk];
        alignas(64) T cosines[chunk];
        for (unsigned start = 0; start < n; start += chunk)
        {
            const unsigned count = std::min(chunk, n - start);
            vQVN_vSinCos(scratch + start, sines, cosines, count);
            vQVN_vMulMulAdd(onSignal + start, sines, offSignal + start, cosines, out + start, count);
        }
        return;
    }

    const T g = output[0];
    // When out already is the wanted input, the call goes on to the formula below, whose gains of
    // sin 0 = 0 and cos 0 = 1 leave the samples as they are.
    if (g == 0 && out != offSignal)
    {
        vQVN_vCopy(offSignal, out, n);
        return;
    }
    if (g == 1 && out != onSignal)
    {
        vQVN_vCopy(onSignal, out, n);
        return;
    }
    const T angle = g * halfPi;
    vQVN_vsMulsMulAdd(onSignal, std::sin(angle), offSignal, std::cos(angle), out, n);
}

// steps keeps the order in which both kinds were appended, and each entry holds an index into the
// list of its kind. The index is the list's size before the push, so the two lines must stay in
// this order.
template <typename T>
void QVNEasingFloat<T>::appendUnaryStep(uint32_t kind)
{
    steps.push_back({ false, static_cast<uint32_t>(unaryKinds.size()) });
    unaryKinds.push_back(kind);
}

template <typename T>
void QVNEasingFloat<T>::appendOperandStep(uint32_t kind, QVNEasingFloat* operand)
{
    steps.push_back({ true, static_cast<uint32_t>(operandSteps.size()) });
    operandSteps.push_back({ kind, operand });
}

// The member bodies are in this source file and the header declares the instantiation extern, so
// another sample type needs its own line here.
template class QVNEasingFloat<float>;
