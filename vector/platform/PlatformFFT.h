#pragma once

// Our stand-in for the platform's split-complex FFT routines: a radix-4 Stockham
// FFT on separate real and imaginary arrays, with the platform's conventions
// (forward real transform scaled by 2, everything else unnormalised).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvnplatform
{

enum class FFTDirection : int
{
    Forward = 1, // exp(-2*pi*i*j*k/n)
    Inverse = -1 // exp(+2*pi*i*j*k/n)
};

// Twiddle tables for every power-of-two length up to 2^log2MaxLength, built once;
// the transforms only read them, so one set-up may serve any number of threads.
// T is float or double.
template <typename T>
class PlatformFFTSetup
{
public:
    // Throws std::bad_alloc when the tables cannot be allocated.
    explicit PlatformFFTSetup(unsigned log2MaxLength);

    unsigned getLog2MaxLength() const { return log2MaxLength; }

    // Out-of-place complex DFT of 2^log2n points, unnormalised. The input may be the
    // output; temp needs 2^log2n elements per half and must not overlap either.
    void complexOutOfPlace(const T* inRe, const T* inIm, T* outRe, T* outIm,
                           T* tempRe, T* tempIm, unsigned log2n, FFTDirection direction) const;

    // In-place forward real DFT of 2^log2n points held as even samples in re and odd
    // samples in im (2^(log2n-1) each). Leaves twice the DFT, packed: re[0] = 2*X[0],
    // im[0] = 2*X[n/2], re[k] + i*im[k] = 2*X[k]. temp needs 2^(log2n-1) elements per half.
    void realForwardInPlace(T* re, T* im, T* tempRe, T* tempIm, unsigned log2n) const;

    // Unnormalised inverse DFT of a packed real spectrum of 2^log2n points: even samples
    // to outRe, odd samples to outIm. The input may be the output; temp as above.
    void realInverseOutOfPlace(const T* inRe, const T* inIm, T* outRe, T* outIm,
                               T* tempRe, T* tempIm, unsigned log2n) const;

private:
    struct SplitPointers
    {
        T* re;
        T* im;
    };

    // The six split twiddle rows (w^p, w^2p, w^3p for p < L/4) of one radix-4 pass of
    // length L = 2^log2L, w = exp(-2*pi*i/L).
    const T* passTwiddles(unsigned log2L) const { return twiddles.data() + passOffsets[log2L]; }

    // Runs the passes of a forward complex DFT of 2^log2n points from src, ping-ponging
    // between a and b (src may be b, never a); returns the buffer that holds the result.
    SplitPointers forwardPasses(const T* srcRe, const T* srcIm, SplitPointers a, SplitPointers b,
                                unsigned log2n) const;

    unsigned log2MaxLength;
    std::vector<T> twiddles;
    std::vector<std::size_t> passOffsets;
    // exp(-2*pi*i*k/N) for k <= N/4, N = 2^log2MaxLength: the real-transform twiddles.
    std::vector<T> realTwiddleRe;
    std::vector<T> realTwiddleIm;
};

// Interleaved pairs to split {re, im}: re[k] = interleaved[2k], im[k] = interleaved[2k+1].
// The way back is ztoc (QVNPlatformVector.h).
template <typename T>
void ctoz(const T* interleaved, T* re, T* im, unsigned numPairs);

} // namespace qvnplatform
