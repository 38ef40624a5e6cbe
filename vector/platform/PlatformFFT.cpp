#include "vector/platform/PlatformFFT.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace qvnplatform
{

namespace
{

// exp(-2*pi*i*k/length), computed in long double so that every table entry is the
// exact value rounded once to T.
template <typename T>
void twiddle(std::uint64_t k, std::uint64_t length, T& re, T& im)
{
    const long double angle = 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(k % length)
                            / static_cast<long double>(length);
    re = static_cast<T>(std::cos(angle));
    im = static_cast<T>(-std::sin(angle));
}

// One radix-4 decimation-in-frequency Stockham pass over n = L * s points: for each of
// the s interleaved sub-sequences of length L, splits into quarters and writes the four
// twiddled butterflies at stride s, so that the output is already in order after the last pass.
template <typename T>
void radix4Pass(const T* __restrict xr, const T* __restrict xi, T* __restrict yr, T* __restrict yi,
                std::size_t L, std::size_t s, const T* __restrict tw)
{
    const std::size_t quarter = L / 4;
    const T* w1r = tw;
    const T* w1i = tw + quarter;
    const T* w2r = tw + 2 * quarter;
    const T* w2i = tw + 3 * quarter;
    const T* w3r = tw + 4 * quarter;
    const T* w3i = tw + 5 * quarter;
    const std::size_t qs = quarter * s;

    for (std::size_t p = 0; p < quarter; ++p)
    {
        const T c1r = w1r[p], c1i = w1i[p], c2r = w2r[p], c2i = w2i[p], c3r = w3r[p], c3i = w3i[p];
        const T* ar = xr + s * p;
        const T* ai = xi + s * p;
        T* y0r = yr + 4 * s * p;
        T* y0i = yi + 4 * s * p;
        for (std::size_t q = 0; q < s; ++q)
        {
            const T aR = ar[q], aI = ai[q];
            const T bR = ar[q + qs], bI = ai[q + qs];
            const T cR = ar[q + 2 * qs], cI = ai[q + 2 * qs];
            const T dR = ar[q + 3 * qs], dI = ai[q + 3 * qs];

            const T apcR = aR + cR, apcI = aI + cI;
            const T amcR = aR - cR, amcI = aI - cI;
            const T bpdR = bR + dR, bpdI = bI + dI;
            const T bmdR = bR - dR, bmdI = bI - dI;

            y0r[q] = apcR + bpdR;
            y0i[q] = apcI + bpdI;

            // (a - c) - i(b - d), times w^p
            const T u1R = amcR + bmdI, u1I = amcI - bmdR;
            y0r[q + s] = u1R * c1r - u1I * c1i;
            y0i[q + s] = u1R * c1i + u1I * c1r;

            const T u2R = apcR - bpdR, u2I = apcI - bpdI;
            y0r[q + 2 * s] = u2R * c2r - u2I * c2i;
            y0i[q + 2 * s] = u2R * c2i + u2I * c2r;

            // (a - c) + i(b - d), times w^3p
            const T u3R = amcR - bmdI, u3I = amcI + bmdR;
            y0r[q + 3 * s] = u3R * c3r - u3I * c3i;
            y0i[q + 3 * s] = u3R * c3i + u3I * c3r;
        }
    }
}

// The last pass when log2(n) is odd: s two-point butterflies, no twiddles.
template <typename T>
void radix2Pass(const T* __restrict xr, const T* __restrict xi, T* __restrict yr, T* __restrict yi,
                std::size_t s)
{
    for (std::size_t q = 0; q < s; ++q)
    {
        const T aR = xr[q], aI = xi[q], bR = xr[q + s], bI = xi[q + s];
        yr[q] = aR + bR;
        yi[q] = aI + bI;
        yr[q + s] = aR - bR;
        yi[q + s] = aI - bI;
    }
}

unsigned passCount(unsigned log2n)
{
    return log2n / 2 + log2n % 2;
}

} // namespace

template <typename T>
PlatformFFTSetup<T>::PlatformFFTSetup(unsigned log2MaxLength_)
    : log2MaxLength(log2MaxLength_)
{
    passOffsets.assign(log2MaxLength + 1, 0);
    std::size_t total = 0;
    for (unsigned log2L = 2; log2L <= log2MaxLength; ++log2L)
    {
        passOffsets[log2L] = total;
        total += 6 * ((std::size_t{1} << log2L) / 4);
    }
    twiddles.resize(total);
    for (unsigned log2L = 2; log2L <= log2MaxLength; ++log2L)
    {
        const std::uint64_t L = std::uint64_t{1} << log2L;
        const std::size_t quarter = L / 4;
        T* rows = twiddles.data() + passOffsets[log2L];
        for (std::size_t p = 0; p < quarter; ++p)
            for (unsigned r = 1; r <= 3; ++r)
                twiddle(p * r, L, rows[(2 * r - 2) * quarter + p], rows[(2 * r - 1) * quarter + p]);
    }

    const std::uint64_t N = std::uint64_t{1} << log2MaxLength;
    const std::size_t realCount = N / 4 + 1;
    realTwiddleRe.resize(realCount);
    realTwiddleIm.resize(realCount);
    for (std::size_t k = 0; k < realCount; ++k)
        twiddle(k, N, realTwiddleRe[k], realTwiddleIm[k]);
}

template <typename T>
typename PlatformFFTSetup<T>::SplitPointers
PlatformFFTSetup<T>::forwardPasses(const T* srcRe, const T* srcIm, SplitPointers a, SplitPointers b,
                                   unsigned log2n) const
{
    const unsigned passes = passCount(log2n);
    if (passes == 0)
    {
        if (srcRe != b.re)
        {
            b.re[0] = srcRe[0];
            b.im[0] = srcIm[0];
        }
        return b;
    }

    const std::size_t n = std::size_t{1} << log2n;
    const T* xr = srcRe;
    const T* xi = srcIm;
    SplitPointers dst = a;
    SplitPointers other = b;
    unsigned log2L = log2n;
    std::size_t s = 1;
    for (; log2L >= 2; log2L -= 2, s *= 4)
    {
        radix4Pass(xr, xi, dst.re, dst.im, std::size_t{1} << log2L, s, passTwiddles(log2L));
        xr = dst.re;
        xi = dst.im;
        std::swap(dst, other);
    }
    if (log2L == 1)
    {
        radix2Pass(xr, xi, dst.re, dst.im, n / 2);
        std::swap(dst, other);
    }
    return other;
}

template <typename T>
void PlatformFFTSetup<T>::complexOutOfPlace(const T* inRe, const T* inIm, T* outRe, T* outIm,
                                            T* tempRe, T* tempIm, unsigned log2n,
                                            FFTDirection direction) const
{
    // The inverse DFT is the forward DFT with real and imaginary parts exchanged on
    // the way in and on the way out.
    if (direction == FFTDirection::Inverse)
    {
        std::swap(inRe, inIm);
        std::swap(outRe, outIm);
        std::swap(tempRe, tempIm);
    }

    const SplitPointers out{outRe, outIm};
    const SplitPointers temp{tempRe, tempIm};
    if (passCount(log2n) % 2 == 0)
    {
        forwardPasses(inRe, inIm, temp, out, log2n);
        return;
    }
    if (inRe == outRe)
    {
        const std::size_t n = std::size_t{1} << log2n;
        std::memcpy(tempRe, inRe, n * sizeof(T));
        std::memcpy(tempIm, inIm, n * sizeof(T));
        inRe = tempRe;
        inIm = tempIm;
    }
    forwardPasses(inRe, inIm, out, temp, log2n);
}

template <typename T>
void PlatformFFTSetup<T>::realForwardInPlace(T* re, T* im, T* tempRe, T* tempIm, unsigned log2n) const
{
    if (log2n == 0)
        return;

    // The even and odd samples form one complex signal of n/2 points, z = even + i*odd;
    // its DFT Z gives X[k] = (Z[k] + conj(Z[M-k])) / 2 - i w^k (Z[k] - conj(Z[M-k])) / 2.
    const unsigned log2M = log2n - 1;
    const std::size_t M = std::size_t{1} << log2M;
    const SplitPointers z = forwardPasses(re, im, SplitPointers{tempRe, tempIm}, SplitPointers{re, im}, log2M);
    const T* zr = z.re;
    const T* zi = z.im;

    const T z0r = zr[0], z0i = zi[0];
    re[0] = T(2) * (z0r + z0i);
    im[0] = T(2) * (z0r - z0i);

    const std::size_t twiddleStride = std::size_t{1} << (log2MaxLength - log2n);
    for (std::size_t k = 1; k <= M / 2; ++k)
    {
        const std::size_t j = M - k;
        const T aR = zr[k], aI = zi[k];
        const T bR = zr[j], bI = -zi[j];
        const T sR = aR + bR, sI = aI + bI;
        const T dR = aR - bR, dI = aI - bI;
        const T wR = realTwiddleRe[k * twiddleStride], wI = realTwiddleIm[k * twiddleStride];
        const T tR = wR * dR - wI * dI;
        const T tI = wR * dI + wI * dR;
        re[k] = sR + tI;
        im[k] = sI - tR;
        re[j] = sR - tI;
        im[j] = -sI - tR;
    }
}

template <typename T>
void PlatformFFTSetup<T>::realInverseOutOfPlace(const T* inRe, const T* inIm, T* outRe, T* outIm,
                                                T* tempRe, T* tempIm, unsigned log2n) const
{
    if (log2n == 0)
        return;

    // Rebuild Z = 2*DFT(even + i*odd) from the packed spectrum, then one inverse
    // complex DFT of n/2 points gives n times the even and odd samples.
    const unsigned log2M = log2n - 1;
    const std::size_t M = std::size_t{1} << log2M;

    const T y0 = inRe[0], yNyquist = inIm[0];
    const std::size_t twiddleStride = std::size_t{1} << (log2MaxLength - log2n);
    for (std::size_t k = 1; k <= M / 2; ++k)
    {
        const std::size_t j = M - k;
        const T aR = inRe[k], aI = inIm[k];
        const T bR = inRe[j], bI = -inIm[j];
        const T sR = aR + bR, sI = aI + bI;
        const T dR = aR - bR, dI = aI - bI;
        // u = conj(w^k) * d
        const T wR = realTwiddleRe[k * twiddleStride], wI = -realTwiddleIm[k * twiddleStride];
        const T uR = wR * dR - wI * dI;
        const T uI = wR * dI + wI * dR;
        outRe[k] = sR - uI;
        outIm[k] = sI + uR;
        outRe[j] = sR + uI;
        outIm[j] = uR - sI;
    }
    outRe[0] = y0 + yNyquist;
    outIm[0] = y0 - yNyquist;

    complexOutOfPlace(outRe, outIm, outRe, outIm, tempRe, tempIm, log2M, FFTDirection::Inverse);
}

template <typename T>
void splitEvenOdd(const T* interleaved, T* re, T* im, unsigned numPairs)
{
    for (unsigned k = 0; k < numPairs; ++k)
    {
        re[k] = interleaved[2 * k];
        im[k] = interleaved[2 * k + 1];
    }
}

template <typename T>
void interleaveEvenOdd(const T* re, const T* im, T* interleaved, unsigned numPairs)
{
    for (unsigned k = 0; k < numPairs; ++k)
    {
        interleaved[2 * k] = re[k];
        interleaved[2 * k + 1] = im[k];
    }
}

template class PlatformFFTSetup<float>;
template class PlatformFFTSetup<double>;
template void splitEvenOdd<float>(const float*, float*, float*, unsigned);
template void splitEvenOdd<double>(const double*, double*, double*, unsigned);
template void interleaveEvenOdd<float>(const float*, const float*, float*, unsigned);
template void interleaveEvenOdd<double>(const double*, const double*, double*, unsigned);

} // namespace qvnplatform
