#include "dsp/QVNMinimumPhaseDesigner.h"

#include <algorithm>
#include <bit>
#include <cmath>

QVNMinimumPhaseDesigner::QVNMinimumPhaseDesigner(uint32_t length, double rate)
    : fftLength(std::bit_ceil(std::max(length, 2u))),
      fftHalf(fftLength / 2),
      sampleRate(rate),
      binFrequencies(fftHalf, true),
      re(fftLength, true),
      im(fftLength, true),
      re2(fftLength, true),
      im2(fftLength, true),
      forward(std::make_unique<vQVN_FFT::Fwd_CtoC<double>>(fftLength)),
      inverse(std::make_unique<vQVN_FFT::Inv_CtoC<double>>(fftLength)),
      inverseReal(std::make_unique<vQVN_FFT::Inv_CtoR<double>>(fftLength))
{
}

void QVNMinimumPhaseDesigner::refillBinFrequencies()
{
    const double step = sampleRate / fftLength;
    for (uint32_t k = 0; k < fftHalf; ++k)
        binFrequencies[k] = k * step;
}

void QVNMinimumPhaseDesigner::design(double* out)
{
    const uint32_t n = fftLength;
    const uint32_t h = fftHalf;

    // Log magnitude, mirrored into an even spectrum.
    for (uint32_t k = 0; k < h; ++k)
        re[k] = re[k] * 0.11512925464970229;
    for (uint32_t k = 1; k < h; ++k)
        re[n - k] = re[k];
    re[h] = re[h - 1];

    // Real cepstrum. The imaginary part is cleared each time, so that whatever rounding residue
    // the previous design's inverse transform left there cannot reach this one.
    im.clear();
    inverse->execute(re, im, re, im);

    // Fold the cepstrum onto its causal half: that makes the phase minimal.
    re2.clear();
    std::copy(re.data() + 1, re.data() + h, re2.data());
    for (uint32_t k = 0; k < h; ++k)
        re2[k] = re2[k] * 2.0;
    std::fill(re.data() + 1, re.data() + n, 0.0);
    std::copy(re2.data(), re2.data() + h, re.data() + 1);

    forward->execute(re, im, re2, im2);
    // The folded cepstrum is real, so the spectrum is conjugate-symmetric: the packed inverse
    // below reads bins 0 .. h only, and only those are turned into magnitude and phase.
    for (uint32_t k = 0; k <= h; ++k)
    {
        const double magnitude = std::exp(re2[k]);
        const double phase = im2[k];
        re2[k] = magnitude * std::cos(phase);
        im2[k] = magnitude * std::sin(phase);
    }

    // Packed layout of a real spectrum: the Nyquist value rides in the first imaginary element.
    im2[0] = re2[h];
    inverseReal->execute(re2, im2, out);
}
