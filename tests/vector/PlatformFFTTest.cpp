/*
 * Checks the FFT set-up class in float and double against a directly summed DFT held in
 * ReferenceDFT's Complex type. The fixture walks the lengths and hands each test a set-up and a
 * log2 length. The test then builds random input, runs the transform and compares selected outputs
 * within a tolerance derived from the length. Where a transform has separate input and output
 * pointers it is run a second time in place, and the two results must be equal, not merely close.
 * The tests also fix the scaling: the real forward transform is doubled and the inverses are not
 * divided by n.
 */
#include "ReferenceDFT.h"
#include "vector/platform/PlatformFFT.h"
#include "vector/platform/QVNPlatformVector.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qvnplatform;
using ReferenceDFT::Complex;

namespace
{

// The longest transform tested has 2^15 = 32768 points.
constexpr unsigned kMaxLog2 = 15;

template <typename T>
class PlatformFFTTest : public ::testing::Test
{
protected:
    // One set-up at the largest length serves every shorter one through strided
    // twiddles; a set-up of the exact length is checked as well.
    template <typename Check>
    void forEachLengthAndSetup(unsigned firstLog2, Check check)
    {
        const PlatformFFTSetup<T> largest(kMaxLog2);
        for (unsigned log2n = firstLog2; log2n <= kMaxLog2; ++log2n)
        {
            SCOPED_TRACE(::testing::Message() << "log2n " << log2n);
            check(largest, log2n);
            // Set-ups of the exact length stop at 2^12 = 4096 points; from 2^13 up only the shared
            // largest set-up is used.
            if (log2n < 13)
                check(PlatformFFTSetup<T>(log2n), log2n);
        }
    }
};

using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(PlatformFFTTest, Precisions);

TYPED_TEST(PlatformFFTTest, ComplexTransformsEqualTheDFTInBothDirectionsAndInPlace)
{
    using T = TypeParam;
    // Starting at 0 includes the one-point transform. The call needs `this->` because the base
    // class depends on the template parameter.
    this->forEachLengthAndSetup(0, [](const PlatformFFTSetup<T>& setup, unsigned log2n) {
        const std::size_t n = std::size_t { 1 } << log2n;
        const auto inRe = ReferenceDFT::randomSignal<T>(n, 11 + log2n);
        const auto inIm = ReferenceDFT::randomSignal<T>(n, 101 + log2n);
        std::vector<Complex> x(n);
        for (std::size_t j = 0; j < n; ++j)
            x[j] = Complex(inRe[j], inIm[j]);

        // The scratch arrays are not cleared between calls, so a transform that relied on their
        // initial contents would show up as a mismatch.
        std::vector<T> tempRe(n), tempIm(n);
        for (const auto direction : { FFTDirection::Forward, FFTDirection::Inverse })
        {
            // Forward uses roots with a negative exponent and inverse a positive one. Neither
            // result is rescaled before the comparison, so the inverse is expected without a 1/n
            // factor.
            const auto roots = ReferenceDFT::unitRoots(n, direction == FFTDirection::Forward ? -1 : 1);
            std::vector<T> outRe(n), outIm(n);
            setup.complexOutOfPlace(inRe.data(), inIm.data(), outRe.data(), outIm.data(),
                                    tempRe.data(), tempIm.data(), log2n, direction);
            // In-place runs overwrite their input, so they work on copies; inRe and inIm are
            // needed again for the other direction.
            std::vector<T> inPlaceRe = inRe, inPlaceIm = inIm;
            setup.complexOutOfPlace(inPlaceRe.data(), inPlaceIm.data(), inPlaceRe.data(), inPlaceIm.data(),
                                    tempRe.data(), tempIm.data(), log2n, direction);

            const long double tol = ReferenceDFT::tolerance<T>(n, std::sqrt(static_cast<long double>(n)));
            for (const std::size_t k : ReferenceDFT::binsToCheck(n))
            {
                const Complex expected = ReferenceDFT::bin(x, roots, k);
                ASSERT_LE(std::abs(expected - Complex(outRe[k], outIm[k])), tol) << "bin " << k;
                ASSERT_EQ(outRe[k], inPlaceRe[k]) << "bin " << k;
                ASSERT_EQ(outIm[k], inPlaceIm[k]) << "bin " << k;
            }
        }
    });
}

TYPED_TEST(PlatformFFTTest, RealForwardLeavesTwiceThePackedDFT)
{
    using T = TypeParam;
    this->forEachLengthAndSetup(1, [](const PlatformFFTSetup<T>& setup, unsigned log2n) {
        const std::size_t n = std::size_t { 1 } << log2n;
        const std::size_t half = n / 2;
        const auto signal = ReferenceDFT::randomSignal<T>(n, 7 + log2n);
        std::vector<T> re(half), im(half), tempRe(half), tempIm(half);
        // Packs the n real samples as n/2 complex ones, even-indexed samples in re and odd-indexed
        // in im.
        ctoz(signal.data(), re.data(), im.data(), static_cast<unsigned>(half));
        setup.realForwardInPlace(re.data(), im.data(), tempRe.data(), tempIm.data(), log2n);

        const std::vector<Complex> x(signal.begin(), signal.end());
        const auto roots = ReferenceDFT::unitRoots(n, -1);
        const long double tol = 2 * ReferenceDFT::tolerance<T>(n, std::sqrt(static_cast<long double>(n)));
        // Bins 0 and n/2 of a real signal have no imaginary part, so the packed form keeps the n/2
        // bin in im[0]. With n = 2 the result is re[0] = 2(x0 + x1) and im[0] = 2(x0 - x1).
        EXPECT_LE(std::abs(2.0L * ReferenceDFT::bin(x, roots, half).real() - im[0]), tol) << "Nyquist";
        for (const std::size_t k : ReferenceDFT::binsToCheck(half))
        {
            const Complex expected = 2.0L * ReferenceDFT::bin(x, roots, k);
            // im[0] belongs to the n/2 bin checked above, so bin 0 is compared with a zero
            // imaginary part.
            const Complex actual = k == 0 ? Complex(re[0], 0) : Complex(re[k], im[k]);
            ASSERT_LE(std::abs(expected - actual), tol) << "bin " << k;
        }
    });
}

TYPED_TEST(PlatformFFTTest, RealInverseOfAPackedSpectrumIsTheUnnormalisedInverseDFT)
{
    using T = TypeParam;
    this->forEachLengthAndSetup(1, [](const PlatformFFTSetup<T>& setup, unsigned log2n) {
        const std::size_t n = std::size_t { 1 } << log2n;
        const std::size_t half = n / 2;
        const auto re = ReferenceDFT::randomSignal<T>(half, 3 + log2n);
        const auto im = ReferenceDFT::randomSignal<T>(half, 31 + log2n);

        // The full Hermitian spectrum the packed form stands for.
        std::vector<Complex> spectrum(n);
        // Unpacks the two real bins that share slot 0. For n = 8 these are bins 0 and 4, and the
        // loop fills 1 to 3 with their mirrors 7 to 5. For n = 2 the loop does nothing.
        spectrum[0] = re[0];
        spectrum[half] = im[0];
        for (std::size_t k = 1; k < half; ++k)
        {
            spectrum[k] = Complex(re[k], im[k]);
            spectrum[n - k] = std::conj(spectrum[k]);
        }

        std::vector<T> evenSamples(half), oddSamples(half), tempRe(half), tempIm(half), out(n);
        setup.realInverseOutOfPlace(re.data(), im.data(), evenSamples.data(), oddSamples.data(),
                                    tempRe.data(), tempIm.data(), log2n);
        // Interleaves the halves: sample 2i comes from evenSamples[i] and sample 2i + 1 from
        // oddSamples[i].
        ztoc(evenSamples.data(), oddSamples.data(), out.data(), static_cast<unsigned>(half));

        std::vector<T> inPlaceRe = re, inPlaceIm = im;
        setup.realInverseOutOfPlace(inPlaceRe.data(), inPlaceIm.data(), inPlaceRe.data(), inPlaceIm.data(),
                                    tempRe.data(), tempIm.data(), log2n);

        // The expected sum has no 1/n. Together with the doubled forward transform, a round trip
        // therefore scales by 2n, for example 16 at n = 8.
        const auto roots = ReferenceDFT::unitRoots(n, 1);
        const long double tol = 2 * ReferenceDFT::tolerance<T>(n, std::sqrt(static_cast<long double>(n)));
        for (const std::size_t j : ReferenceDFT::binsToCheck(n))
        {
            const Complex expected = ReferenceDFT::bin(spectrum, roots, j);
            ASSERT_LE(std::abs(expected.real() - out[j]), tol) << "sample " << j;
            // The in-place result is still split, so sample 5 is found in inPlaceIm[2].
            ASSERT_EQ(out[j], j % 2 == 0 ? inPlaceRe[j / 2] : inPlaceIm[j / 2]) << "sample " << j;
        }
    });
}

} // namespace
