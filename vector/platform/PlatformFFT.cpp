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

// w^p, w^2p and w^3p of one radix-4 butterfly.
template <typename T>
struct Radix4Twiddles
{
    T c1r, c1i, c2r, c2i, c3r, c3i;
};

// Radix-4 decimation-in-frequency butterflies over s points of four input streams (the four
// quarters of a sub-sequence), twiddled by w^0, w^p, w^2p, w^3p into four output streams.
// Every stream is its own restrict pointer so that the loop vectorises.
template <typename T>
void radix4Butterflies(std::size_t s, const T* __restrict ar, const T* __restrict ai, const T* __restrict br,
                       const T* __restrict bi, const T* __restrict cr, const T* __restrict ci,
                       const T* __restrict dr, const T* __restrict di, T* __restrict y0r, T* __restrict y0i,
                       T* __restrict y1r, T* __restrict y1i, T* __restrict y2r, T* __restrict y2i,
                       T* __restrict y3r, T* __restrict y3i, const Radix4Twiddles<T> w)
{
    for (std::size_t q = 0; q < s; ++q)
    {
        const T apcR = ar[q] + cr[q], apcI = ai[q] + ci[q];
        const T amcR = ar[q] - cr[q], amcI = ai[q] - ci[q];
        const T bpdR = br[q] + dr[q], bpdI = bi[q] + di[q];
        const T bmdR = br[q] - dr[q], bmdI = bi[q] - di[q];

        y0r[q] = apcR + bpdR;
        y0i[q] = apcI + bpdI;

        // (a - c) - i(b - d), times w^p
        const T u1R = amcR + bmdI, u1I = amcI - bmdR;
        y1r[q] = u1R * w.c1r - u1I * w.c1i;
        y1i[q] = u1R * w.c1i + u1I * w.c1r;

        const T u2R = apcR - bpdR, u2I = apcI - bpdI;
        y2r[q] = u2R * w.c2r - u2I * w.c2i;
        y2i[q] = u2R * w.c2i + u2I * w.c2r;

        // (a - c) + i(b - d), times w^3p
        const T u3R = amcR - bmdI, u3I = amcI + bmdR;
        y3r[q] = u3R * w.c3r - u3I * w.c3i;
        y3i[q] = u3R * w.c3i + u3I * w.c3r;
    }
}

// The first pass (stride 1): one butterfly per p, each with its own twiddles, so the loop
// runs over p instead.
template <typename T>
void radix4FirstPass(const T* __restrict xr, const T* __restrict xi, T* __restrict yr, T* __restrict yi,
                     std::size_t L, const T* __restrict tw)
{
    const std::size_t quarter = L / 4;
    const T* w1r = tw;
    const T* w1i = tw + quarter;
    const T* w2r = tw + 2 * quarter;
    const T* w2i = tw + 3 * quarter;
    const T* w3r = tw + 4 * quarter;
    const T* w3i = tw + 5 * quarter;
    for (std::size_t p = 0; p < quarter; ++p)
    {
        const T apcR = xr[p] + xr[p + 2 * quarter], apcI = xi[p] + xi[p + 2 * quarter];
        const T amcR = xr[p] - xr[p + 2 * quarter], amcI = xi[p] - xi[p + 2 * quarter];
        const T bpdR = xr[p + quarter] + xr[p + 3 * quarter], bpdI = xi[p + quarter] + xi[p + 3 * quarter];
        const T bmdR = xr[p + quarter] - xr[p + 3 * quarter], bmdI = xi[p + quarter] - xi[p + 3 * quarter];

        yr[4 * p] = apcR + bpdR;
        yi[4 * p] = apcI + bpdI;
        const T u1R = amcR + bmdI, u1I = amcI - bmdR;
        yr[4 * p + 1] = u1R * w1r[p] - u1I * w1i[p];
        yi[4 * p + 1] = u1R * w1i[p] + u1I * w1r[p];
        const T u2R = apcR - bpdR, u2I = apcI - bpdI;
        yr[4 * p + 2] = u2R * w2r[p] - u2I * w2i[p];
        yi[4 * p + 2] = u2R * w2i[p] + u2I * w2r[p];
        const T u3R = amcR - bmdI, u3I = amcI + bmdR;
        yr[4 * p + 3] = u3R * w3r[p] - u3I * w3i[p];
        yi[4 * p + 3] = u3R * w3i[p] + u3I * w3r[p];
    }
}

// One radix-4 Stockham pass over n = L * s points: for each of the s interleaved sub-sequences
// of length L, splits into quarters and writes the four twiddled butterflies at stride s, so
// that the output is already in order after the last pass.
template <typename T>
void radix4Pass(const T* xr, const T* xi, T* yr, T* yi, std::size_t L, std::size_t s, const T* tw)
{
    if (s == 1)
    {
        radix4FirstPass(xr, xi, yr, yi, L, tw);
        return;
    }
    const std::size_t quarter = L / 4;
    const std::size_t qs = quarter * s;
    for (std::size_t p = 0; p < quarter; ++p)
    {
        const T* ar = xr + s * p;
        const T* ai = xi + s * p;
        T* y0r = yr + 4 * s * p;
        T* y0i = yi + 4 * s * p;
        const Radix4Twiddles<T> w { tw[p], tw[quarter + p], tw[2 * quarter + p],
                                    tw[3 * quarter + p], tw[4 * quarter + p], tw[5 * quarter + p] };
        radix4Butterflies(s, ar, ai, ar + qs, ai + qs, ar + 2 * qs, ai + 2 * qs, ar + 3 * qs, ai + 3 * qs, y0r, y0i,
                          y0r + s, y0i + s, y0r + 2 * s, y0i + 2 * s, y0r + 3 * s, y0i + 3 * s, w);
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

// The last pass when log2(n) is odd and at least 3: s eight-point DFTs, no twiddles between
// the streams. One pass in place of a radix-4 and a radix-2 pass.
template <typename T>
void radix8LastPass(const T* __restrict xr, const T* __restrict xi, T* __restrict yr, T* __restrict yi,
                    std::size_t s)
{
    const T half = static_cast<T>(std::numbers::sqrt2_v<long double> / 2);
    for (std::size_t q = 0; q < s; ++q)
    {
        // Radix-2 split: a = x[j] + x[j+4], b = (x[j] - x[j+4]) w^j, w = exp(-2*pi*i/8).
        const T a0r = xr[q] + xr[q + 4 * s], a0i = xi[q] + xi[q + 4 * s];
        const T a1r = xr[q + s] + xr[q + 5 * s], a1i = xi[q + s] + xi[q + 5 * s];
        const T a2r = xr[q + 2 * s] + xr[q + 6 * s], a2i = xi[q + 2 * s] + xi[q + 6 * s];
        const T a3r = xr[q + 3 * s] + xr[q + 7 * s], a3i = xi[q + 3 * s] + xi[q + 7 * s];
        const T b0r = xr[q] - xr[q + 4 * s], b0i = xi[q] - xi[q + 4 * s];
        const T d1r = xr[q + s] - xr[q + 5 * s], d1i = xi[q + s] - xi[q + 5 * s];
        const T d2r = xr[q + 2 * s] - xr[q + 6 * s], d2i = xi[q + 2 * s] - xi[q + 6 * s];
        const T d3r = xr[q + 3 * s] - xr[q + 7 * s], d3i = xi[q + 3 * s] - xi[q + 7 * s];
        const T b1r = (d1r + d1i) * half, b1i = (d1i - d1r) * half;  // times (1 - i)/sqrt(2)
        const T b2r = d2i, b2i = -d2r;                               // times -i
        const T b3r = (d3i - d3r) * half, b3i = -(d3r + d3i) * half; // times (-1 - i)/sqrt(2)

        // Four-point DFTs of a (even outputs) and b (odd outputs).
        const T apcR = a0r + a2r, apcI = a0i + a2i, amcR = a0r - a2r, amcI = a0i - a2i;
        const T bpdR = a1r + a3r, bpdI = a1i + a3i, bmdR = a1r - a3r, bmdI = a1i - a3i;
        yr[q] = apcR + bpdR;
        yi[q] = apcI + bpdI;
        yr[q + 2 * s] = amcR + bmdI;
        yi[q + 2 * s] = amcI - bmdR;
        yr[q + 4 * s] = apcR - bpdR;
        yi[q + 4 * s] = apcI - bpdI;
        yr[q + 6 * s] = amcR - bmdI;
        yi[q + 6 * s] = amcI + bmdR;

        const T epcR = b0r + b2r, epcI = b0i + b2i, emcR = b0r - b2r, emcI = b0i - b2i;
        const T fpdR = b1r + b3r, fpdI = b1i + b3i, fmdR = b1r - b3r, fmdI = b1i - b3i;
        yr[q + s] = epcR + fpdR;
        yi[q + s] = epcI + fpdI;
        yr[q + 3 * s] = emcR + fmdI;
        yi[q + 3 * s] = emcI - fmdR;
        yr[q + 5 * s] = epcR - fpdR;
        yi[q + 5 * s] = epcI - fpdI;
        yr[q + 7 * s] = emcR - fmdI;
        yi[q + 7 * s] = emcI + fmdR;
    }
}

// Radix-4 passes down to a sub-length of 8 or 4, then one radix-8 or radix-4 pass;
// log2(n) = 1 is a single radix-2 pass.
unsigned passCount(unsigned log2n)
{
    return log2n == 1 ? 1 : log2n / 2;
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
        total += 6 * ((std::size_t { 1 } << log2L) / 4);
    }
    twiddles.resize(total);
    for (unsigned log2L = 2; log2L <= log2MaxLength; ++log2L)
    {
        const std::uint64_t L = std::uint64_t { 1 } << log2L;
        const std::size_t quarter = L / 4;
        T* rows = twiddles.data() + passOffsets[log2L];
        for (std::size_t p = 0; p < quarter; ++p)
            for (unsigned r = 1; r <= 3; ++r)
                twiddle(p * r, L, rows[(2 * r - 2) * quarter + p], rows[(2 * r - 1) * quarter + p]);
    }

    const std::uint64_t N = std::uint64_t { 1 } << log2MaxLength;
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

    const std::size_t n = std::size_t { 1 } << log2n;
    const T* xr = srcRe;
    const T* xi = srcIm;
    SplitPointers dst = a;
    SplitPointers other = b;
    unsigned log2L = log2n;
    std::size_t s = 1;
    for (; log2L >= 2 && log2L != 3; log2L -= 2, s *= 4)
    {
        radix4Pass(xr, xi, dst.re, dst.im, std::size_t { 1 } << log2L, s, passTwiddles(log2L));
        xr = dst.re;
        xi = dst.im;
        std::swap(dst, other);
    }
    if (log2L == 3)
    {
        radix8LastPass(xr, xi, dst.re, dst.im, n / 8);
        std::swap(dst, other);
    }
    else if (log2L == 1)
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

    const SplitPointers out { outRe, outIm };
    const SplitPointers temp { tempRe, tempIm };
    if (passCount(log2n) % 2 == 0)
    {
        forwardPasses(inRe, inIm, temp, out, log2n);
        return;
    }
    if (inRe == outRe)
    {
        const std::size_t n = std::size_t { 1 } << log2n;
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
    const std::size_t M = std::size_t { 1 } << log2M;
    const SplitPointers z = forwardPasses(re, im, SplitPointers { tempRe, tempIm }, SplitPointers { re, im }, log2M);
    const T* zr = z.re;
    const T* zi = z.im;

    const T z0r = zr[0], z0i = zi[0];
    re[0] = T(2) * (z0r + z0i);
    im[0] = T(2) * (z0r - z0i);

    const std::size_t twiddleStride = std::size_t { 1 } << (log2MaxLength - log2n);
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
    const std::size_t M = std::size_t { 1 } << log2M;

    const T y0 = inRe[0], yNyquist = inIm[0];
    const std::size_t twiddleStride = std::size_t { 1 } << (log2MaxLength - log2n);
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
void ctoz(const T* __restrict interleaved, T* __restrict re, T* __restrict im, unsigned numPairs)
{
    for (unsigned k = 0; k < numPairs; ++k)
    {
        re[k] = interleaved[2 * k];
        im[k] = interleaved[2 * k + 1];
    }
}

template class PlatformFFTSetup<float>;
template class PlatformFFTSetup<double>;
template void ctoz<float>(const float*, float*, float*, unsigned);
template void ctoz<double>(const double*, double*, double*, unsigned);

} // namespace qvnplatform
