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

// What every transform owns: the data object of its length, made at construction.
template <DataType D, typename T>
class FFTTransform
{
public:
    FFTData<D, T>* getData() { return data.get(); }
    const FFTData<D, T>* getData() const { return data.get(); }

protected:
    explicit FFTTransform(unsigned n) : data(std::make_unique<FFTData<D, T>>(n)) {}

    std::unique_ptr<FFTData<D, T>> data;
};

template <typename T>
class Fwd_RtoC : public FFTTransform<Real, T>
{
public:
    explicit Fwd_RtoC(unsigned n) : FFTTransform<Real, T>(n) {}

    // n real samples in, n/2 re and n/2 im out.
    void execute(const T* in, T* re, T* im);
    void executeRaw(const T* in, T* re, T* im);
    void executeTrue(const T* in, T* re, T* im);
    // Leaves twice the packed spectrum in the data object's work pair (getData()->work).
    void execute(const T* in);

    T getScale(Scaling s) const;
};

template <typename T>
class Fwd_CtoC : public FFTTransform<Complex, T>
{
public:
    explicit Fwd_CtoC(unsigned n) : FFTTransform<Complex, T>(n) {}

    void execute(const T* inRe, const T* inIm, T* outRe, T* outIm);
    void executeRaw(const T* inRe, const T* inIm, T* outRe, T* outIm);
    void executeTrue(const T* inRe, const T* inIm, T* outRe, T* outIm);

    T getScale(Scaling s) const;
};

template <typename T>
class Inv_CtoC : public FFTTransform<Complex, T>
{
public:
    explicit Inv_CtoC(unsigned n) : FFTTransform<Complex, T>(n) {}

    void execute(const T* inRe, const T* inIm, T* outRe, T* outIm);
    void executeRaw(const T* inRe, const T* inIm, T* outRe, T* outIm);
    void executeTrue(const T* inRe, const T* inIm, T* outRe, T* outIm);

    T getScale(Scaling s) const;
};

template <typename T>
class Inv_CtoR : public FFTTransform<Real, T>
{
public:
    explicit Inv_CtoR(unsigned n) : FFTTransform<Real, T>(n) {}

    // n/2 re and n/2 im (packed spectrum) in, n real samples out.
    void execute(const T* re, const T* im, T* out);
    void executeRaw(const T* re, const T* im, T* out);
    void executeTrue(const T* re, const T* im, T* out);

    T getScale(Scaling s) const;
};

// The same transforms on a data object the caller owns: the forward one with the execute
// convention (X), the inverse one with the executeRaw convention (x, no 1/n).
template <typename T>
void Fwd_RtoC_execute(FFTData<Real, T>* data, const T* in, T* re, T* im);
template <typename T>
void Inv_CtoR_execute(FFTData<Real, T>* data, const T* re, const T* im, T* out);

} // namespace vQVN_FFT
