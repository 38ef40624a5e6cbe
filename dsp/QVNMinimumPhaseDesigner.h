#pragma once

#include "vector/QVNArray.h"
#include "vector/vQVN_FFT.h"

#include <cstdint>
#include <memory>

/** Turns a magnitude curve in decibels into the minimum-phase impulse response with that
    magnitude, by the cepstrum method. Built with its owner; design runs on the audio thread and
    allocates nothing. */
class QVNMinimumPhaseDesigner
{
public:
    /** length is rounded up to a power of two; rate is the sample rate in Hz. */
    QVNMinimumPhaseDesigner(uint32_t length, double rate);

    /** Bin k gets the frequency k * rate / length, for the fftHalf design bins. */
    void refillBinFrequencies();

    /** Reads the decibel magnitudes in the first fftHalf elements of getDesignInput() and writes
        fftLength samples of the minimum-phase impulse response to out. */
    void design(double* out);

    double* getDesignInput() { return re; }
    const double* getBinFrequencies() const { return binFrequencies; }
    uint32_t getFftLength() const { return fftLength; }
    uint32_t getFftHalf() const { return fftHalf; }

private:
    uint32_t fftLength;
    uint32_t fftHalf;
    double sampleRate;
    QVNArray<double> binFrequencies;
    QVNArray<double> re;
    QVNArray<double> im;
    QVNArray<double> re2;
    QVNArray<double> im2;
    std::unique_ptr<vQVN_FFT::Fwd_CtoC<double>> forward;
    std::unique_ptr<vQVN_FFT::Inv_CtoC<double>> inverse;
    std::unique_ptr<vQVN_FFT::Inv_CtoR<double>> inverseReal;
};
