#pragma once

#include "dsp/QVNAudioBase.h"
#include "vector/QVNArray.h"

#include <cstdint>
#include <vector>

// A smoothed control value. setTarget starts a cubic ease from the current value to the target,
// never faster than maxStep per sample and continuous in slope when a ramp is retargeted; each
// processBlock writes the next block of values into `output`. The value can be passed through a
// chain of unit conversions and combinations with other easing values.
//
// Built where its DSP is built (allocates then); everything else runs on the audio thread and
// allocates nothing. Instantiated for float.
template <typename T>
class QVNEasingFloat : public QVNAudioBase
{
public:
    // Kinds of the one-value steps of the chain; any other kind leaves the value unchanged.
    enum UnaryKind : uint32_t
    {
        decibelsToGain = 0,
        exponential = 1,
        powerOfTwo = 2,
        magnitude = 3,
        square = 4,
        squareRoot = 5,
        cubeRoot = 6,
        fourthRoot = 7,
        oneMinus = 8,
        naturalLog = 9,
    };

    // Kinds of the steps that combine with another easing value u.
    enum OperandKind : uint32_t
    {
        multiply = 0,      // v · u
        divide = 1,        // v / u
        power = 2,         // v^u
        reversedPower = 3, // u^v
    };

    explicit QVNEasingFloat(const QVNStreamConfig& config);

    // Arms a jump: the next setTarget goes straight to its target.
    void reset() override;

    // Moves towards newTarget; relativeTime 1 takes rampRange / maxStep samples.
    void setTarget(T newTarget, T relativeTime);
    void jumpTo(T v);
    // Produces the next n (at most the block size) values into output.
    void processBlock(unsigned n);
    void computeOutput(unsigned n);
    bool isRamping() const;

    // out = onSignal · sin(F·π/2) + offSignal · cos(F·π/2) over the latest block of values F.
    // out may be onSignal or offSignal; scratch holds at least n values.
    void equalPowerMix(T* scratch, const T* onSignal, const T* offSignal, T* out, unsigned n) const;

    // Chain building, where the value is built. The operand must outlive this value.
    void appendUnaryStep(uint32_t kind);
    void appendOperandStep(uint32_t kind, QVNEasingFloat* operand);

    QVNArray<T> output;
    T value = 0;
    T current = 0;
    T previousSample = 0;
    T target = 0;
    T rampRange = 1;
    T maxStep;
    T minimum = 0;
    bool minimumEnabled = false;
    T maximum = 0;
    bool maximumEnabled = false;
    bool resetPending = false;

    uint32_t getRampLength() const { return rampLength; }
    uint32_t getRampPosition() const { return rampPosition; }
    bool isFloorActive() const { return floorActive; }
    T getFloor() const { return floor; }
    bool isCeilingActive() const { return ceilingActive; }
    T getCeiling() const { return ceiling; }

private:
    struct OperandStep
    {
        uint32_t kind;
        QVNEasingFloat* operand;
    };

    struct Step
    {
        bool hasOperand;
        uint32_t index;
    };

    struct Bounds
    {
        bool hasLower;
        T lower;
        bool hasUpper;
        T upper;
        T apply(T v) const;
    };

    Bounds currentBounds() const;
    void applyUnary(uint32_t kind, unsigned n, bool onOutput);
    void applyOperand(const OperandStep& step, unsigned n, bool onOutput);
    void fillOutput(T v, unsigned n);

    T filledValue = 0;
    uint32_t filledCount = 0;
    bool outputIsFilled = false;
    bool ramping = false;
    uint32_t rampLength = 0;
    uint32_t rampPosition = 0;
    T a = 0;
    T b = 0;
    T c = 0;
    T rampStart = 0;
    T floor = 0;
    bool floorActive = false;
    T ceiling = 0;
    bool ceilingActive = false;
    std::vector<uint32_t> unaryKinds;
    std::vector<OperandStep> operandSteps;
    std::vector<Step> steps;
};

extern template class QVNEasingFloat<float>;
