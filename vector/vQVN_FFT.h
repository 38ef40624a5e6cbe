#pragma once

// Power-of-two FFTs, float and double: forward real-to-complex (packed spectrum: re[0] holds
// the DC value, im[0] the Nyquist value), forward and inverse complex, inverse complex-to-real.
// Each transform object allocates everything for its length at construction and then
// transforms without allocating, so it may run on the audio thread; one object must not be
// used by two threads at once. Results, X the forward and x the inverse unnormalised DFT:
//   execute: forward X, inverse x/n;  executeRaw: X and x;  executeTrue: X/n and x.

#include "vector/vQVN_FFTData.h"

#include <memory>

namespace vQVN_FFT
{

template <typename T>
class Fwd_RtoC
{
public:
    explicit Fwd_RtoC(unsigned n);

    // n real samples in, n/2 re and n/2 im out.
    void execute(const T* in, T* re, T* im);
    void executeRaw(const T* in, T* re, T* im);
    void executeTrue(const T* in, T* re, T* im);
    // Leaves twice the packed spectrum in the data object's work pair (getData()->work).
    void execute(const T* in);

    T getScale(Scaling s) const;
    FFTData<Real, T>* getData() { return data.get(); }
    const FFTData<Real, T>* getData() const { return data.get(); }

private:
    std::unique_ptr<FFTData<Real, T>> data;
};

template <typename T>
class Fwd_CtoC
{
public:
    explicit Fwd_CtoC(unsigned n);

    void execute(const T* inRe, const T* inIm, T* outRe, T* outIm);
    void executeRaw(const T* inRe, const T* inIm, T* outRe, T* outIm);
    void executeTrue(const T* inRe, const T* inIm, T* outRe, T* outIm);

    T getScale(Scaling s) const;
    FFTData<Complex, T>* getData() { return data.get(); }
    const FFTData<Complex, T>* getData() const { return data.get(); }

private:
    std::unique_ptr<FFTData<Complex, T>> data;
};

template <typename T>
class Inv_CtoC
{
public:
    explicit Inv_CtoC(unsigned n);

    void execute(const T* inRe, const T* inIm, T* outRe, T* outIm);
    void executeRaw(const T* inRe, const T* inIm, T* outRe, T* outIm);
    void executeTrue(const T* inRe, const T* inIm, T* outRe, T* outIm);

    T getScale(Scaling s) const;
    FFTData<Complex, T>* getData() { return data.get(); }
    const FFTData<Complex, T>* getData() const { return data.get(); }

private:
    std::unique_ptr<FFTData<Complex, T>> data;
};

template <typename T>
class Inv_CtoR
{
public:
    explicit Inv_CtoR(unsigned n);

    // n/2 re and n/2 im (packed spectrum) in, n real samples out.
    void execute(const T* re, const T* im, T* out);
    void executeRaw(const T* re, const T* im, T* out);
    void executeTrue(const T* re, const T* im, T* out);

    T getScale(Scaling s) const;
    FFTData<Real, T>* getData() { return data.get(); }
    const FFTData<Real, T>* getData() const { return data.get(); }

private:
    std::unique_ptr<FFTData<Real, T>> data;
};

// The same transforms on a data object the caller owns: the forward one with the execute
// convention (X), the inverse one with the executeRaw convention (x, no 1/n).
template <typename T>
void Fwd_RtoC_execute(FFTData<Real, T>* data, const T* in, T* re, T* im);
template <typename T>
void Inv_CtoR_execute(FFTData<Real, T>* data, const T* re, const T* im, T* out);

} // namespace vQVN_FFT
