#pragma once

#include "vector/QVNArray.h"
#include "vector/QVNBiquadStages.h"
#include "vector/QVNDispatch.h"

#include <algorithm>

// Cascades of biquad stages that own their coefficients and state. Construction and
// assignment allocate (message thread); process, processSample, setCoefficients, clear,
// copyDelays and getDelays do not and may run on the audio thread. One thread at a time.
namespace vQVN_biquad
{
template <typename T>
class Biquad
{
public:
    Biquad() = default;

    // Every stage starts as a pass-through (b0 = a0 = 1), none of them in use.
    explicit Biquad(unsigned maxStages) : maxStages(maxStages), coefficients(6 * maxStages), delays(2 * maxStages)
    {
        for (unsigned s = 0; s < maxStages; ++s)
        {
            coefficients[6 * s] = T(1);
            coefficients[6 * s + 3] = T(1);
        }
    }

    Biquad(const Biquad& other)
        : maxStages(other.maxStages), numStages(other.numStages), coefficients(other.coefficients),
          delays(2 * other.maxStages)
    {
        other.getDelays(delays.data());
    }

    Biquad& operator=(const Biquad& other)
    {
        if (this == &other)
            return *this;
        if (other.maxStages != maxStages)
        {
            maxStages = other.maxStages;
            delays = QVNArray<T>(2 * maxStages);
        }
        numStages = other.numStages;
        coefficients = other.coefficients;
        other.getDelays(delays.data());
        return *this;
    }

    virtual ~Biquad() = default;

    virtual void clear() { vQVN_vClr(delays.data(), delays.size()); }

    // Takes over the state of another filter. From a filter of larger capacity only the
    // stages this one can hold are taken.
    virtual void copyDelays(const Biquad& other)
    {
        clear();
        if (&other == this)
            return;
        if (other.getMaxDelayLength() <= getMaxDelayLength())
            other.getDelays(delays.data());
        else
            vQVN_vCopy(other.delays.data(), delays.data(), std::min(other.getDelayLength(), getMaxDelayLength()));
    }

    // The state of the stages in use; with none in use, getMaxDelayLength() zeros.
    virtual void getDelays(T* dst) const
    {
        if (numStages == 0)
            vQVN_vClr(dst, getMaxDelayLength());
        else
            vQVN_vCopy(delays.data(), dst, getDelayLength());
    }

    virtual void process(T* x, unsigned n)
    {
        if (numStages > 0)
            gQVNSIMD->vBiquadProcess(x, n, coefficients.data(), delays.data(), numStages);
    }

    // n stages from 5n values b0, b1, b2, a1, a2 each, taken as they are. A new stage count
    // clears the state of the stages falling out of use; the same count keeps all state so
    // new coefficients take effect without a click. More stages than the capacity are
    // refused and the filter stays as it was.
    virtual void setCoefficients(unsigned n, double* c)
    {
        if (n > maxStages)
            return;
        if (n != numStages)
        {
            numStages = n;
            vQVN_vClr(delays.data() + 2 * n, 2 * (maxStages - n));
        }
        for (unsigned s = 0; s < n; ++s)
        {
            T* stage = coefficients.data() + 6 * s;
            const double* values = c + 5 * s;
            stage[0] = static_cast<T>(values[0]);
            stage[1] = static_cast<T>(values[1]);
            stage[2] = static_cast<T>(values[2]);
            stage[3] = T(1);
            stage[4] = static_cast<T>(values[3]);
            stage[5] = static_cast<T>(values[4]);
        }
    }

    virtual void processSample(T* x) { *x = qvnRunBiquadStages(*x, coefficients.data(), delays.data(), numStages); }

    unsigned getMaxDelayLength() const { return 2 * maxStages; }
    unsigned getDelayLength() const { return 2 * numStages; }

protected:
    unsigned maxStages = 0;
    unsigned numStages = 0;
    QVNArray<T> coefficients;
    QVNArray<T> delays;
};

// A filter whose single samples run through plain scalar code.
template <typename T>
class Scalar : public Biquad<T>
{
public:
    using Biquad<T>::Biquad;
};

// A filter whose blocks run through the current vector implementation.
template <typename T>
class Vectorized : public Biquad<T>
{
public:
    using Biquad<T>::Biquad;
};
} // namespace vQVN_biquad
