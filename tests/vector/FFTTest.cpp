/*
 * Checks the real and complex transforms against a directly computed DFT, in float and double. In
 * the sweeps over lengths only the raw output is compared with that reference and needs a
 * tolerance; the scaled forms are then held exactly to the raw output times their factor. Round
 * trips, signals with known spectra, a comparison between vector implementations and failures at
 * construction complete the picture. Two tests change state of the whole process, the installed
 * vector implementation and the address-space limit, and put it back at their end because later
 * tests share it.
 */
#include "ReferenceDFT.h"
#include "VectorTestSupport.h"
#include "vector/QVNDispatch.h"
#include "vector/vQVN_FFT.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>
#include <type_traits>

using namespace vQVN_FFT;
using Exact = ReferenceDFT::Complex;

namespace
{

constexpr unsigned kMaxLog2 = 15;

template <typename T>
class FFTTest : public ::testing::Test
{
};

using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FFTTest, Precisions);

// The allowed error grows with sqrt(n), the Euclidean norm of n samples of magnitude 1, about 181
// at 32768 points, so one formula serves all lengths.
template <typename T>
long double tolerance(std::size_t n)
{
    return 2 * ReferenceDFT::tolerance<T>(n, std::sqrt(static_cast<long double>(n)));
}

// Checks the message as well as the type, which EXPECT_THROW cannot do. ADD_FAILURE records a
// failure without leaving the function, and an exception of another type passes the catch and
// fails the calling test.
void expectNotAPowerOfTwo(unsigned n)
{
    try
    {
        Fwd_RtoC<float> fft(n);
        ADD_FAILURE() << n << " was accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "vQVN_FFT: FFT length is not a power of two") << n;
    }
}

TEST(FFTLength, OnlyNonZeroPowersOfTwoAreAccepted)
{
    // Zero is the case a bare n & (n - 1) test lets through. 0x80000001 has only its highest and
    // lowest bits set, and 1000 and 1023 lie just below 1024.
    for (const unsigned n : { 0u, 3u, 1000u, 1023u, 0x80000001u, 0xFFFFFFFFu })
        expectNotAPowerOfTwo(n);
    EXPECT_THROW(Fwd_CtoC<double>(0), std::runtime_error);
    EXPECT_THROW(Inv_CtoC<double>(96), std::runtime_error);
    EXPECT_THROW(Inv_CtoR<double>(12), std::runtime_error);

    for (const unsigned log2n : { 0u, 1u, 10u, 14u })
    {
        const Fwd_RtoC<double> real(1u << log2n);
        EXPECT_EQ(real.getData()->log2Length, static_cast<int>(log2n));
        EXPECT_EQ(real.getData()->length, 1u << log2n);
        EXPECT_EQ(real.getData()->scratch.size(), 1u << log2n);
        const Inv_CtoC<float> complex(1u << log2n);
        EXPECT_EQ(complex.getData()->log2Length, static_cast<int>(log2n));
    }
}

// The two factors of a pair multiply to 1/n, which cancels the n that a raw round trip brings in:
// TrueAmplitude scales on the way forward, Standard on the way back. Mixing them gives 1/64 * 1/64
// or 1 * 1 here, so a signal would come back 64 times too small or too large.
TEST(FFTScale, ForwardAndInverseConventionsArePairs)
{
    const Fwd_RtoC<float> fwdReal(64);
    const Fwd_CtoC<double> fwdComplex(64);
    const Inv_CtoC<double> invComplex(64);
    const Inv_CtoR<float> invReal(64);
    const auto other = static_cast<Scaling>(7);
    for (const Scaling s : { TrueAmplitude, other })
    {
        EXPECT_EQ(fwdReal.getScale(s), 1.0f / 64);
        EXPECT_EQ(fwdComplex.getScale(s), 1.0 / 64);
        EXPECT_EQ(invComplex.getScale(s), 1.0);
        EXPECT_EQ(invReal.getScale(s), 1.0f);
    }
    EXPECT_EQ(fwdReal.getScale(Standard), 1.0f);
    EXPECT_EQ(fwdComplex.getScale(Standard), 1.0);
    EXPECT_EQ(invComplex.getScale(Standard), 1.0 / 64);
    EXPECT_EQ(invReal.getScale(Standard), 1.0f / 64);
}

// Each convention equals the unnormalised DFT times its factor: execute and executeRaw
// against the exact DFT, the scaled forms bit for bit against the unscaled result times 1/n.
TYPED_TEST(FFTTest, ComplexTransformsFollowTheirScalingConventions)
{
    using T = TypeParam;
    for (unsigned log2n = 1; log2n <= kMaxLog2; ++log2n)
    {
        SCOPED_TRACE(::testing::Message() << "log2n " << log2n);
        const std::size_t n = std::size_t { 1 } << log2n;
        // n is a power of two, so 1/n is exact and the scaled results can be compared without a
        // tolerance.
        const T invN = T(1) / static_cast<T>(n);
        const auto inRe = ReferenceDFT::randomSignal<T>(n, 5 + log2n);
        const auto inIm = ReferenceDFT::randomSignal<T>(n, 55 + log2n);
        std::vector<Exact> x(n);
        for (std::size_t j = 0; j < n; ++j)
            x[j] = Exact(inRe[j], inIm[j]);

        Fwd_CtoC<T> forward(static_cast<unsigned>(n));
        Inv_CtoC<T> inverse(static_cast<unsigned>(n));
        std::vector<T> rawRe(n), rawIm(n), stdRe(n), stdIm(n), trueRe(n), trueIm(n);

        forward.executeRaw(inRe.data(), inIm.data(), rawRe.data(), rawIm.data());
        forward.execute(inRe.data(), inIm.data(), stdRe.data(), stdIm.data());
        forward.executeTrue(inRe.data(), inIm.data(), trueRe.data(), trueIm.data());
        const auto forwardRoots = ReferenceDFT::unitRoots(n, -1);
        for (const std::size_t k : ReferenceDFT::binsToCheck(n))
        {
            ASSERT_LE(std::abs(ReferenceDFT::bin(x, forwardRoots, k) - Exact(rawRe[k], rawIm[k])), tolerance<T>(n))
                << "bin " << k;
            ASSERT_EQ(stdRe[k], rawRe[k]);
            ASSERT_EQ(trueRe[k], rawRe[k] * invN);
            ASSERT_EQ(trueIm[k], rawIm[k] * invN);
        }

        inverse.executeRaw(inRe.data(), inIm.data(), rawRe.data(), rawIm.data());
        inverse.execute(inRe.data(), inIm.data(), stdRe.data(), stdIm.data());
        inverse.executeTrue(inRe.data(), inIm.data(), trueRe.data(), trueIm.data());
        const auto inverseRoots = ReferenceDFT::unitRoots(n, 1);
        for (const std::size_t k : ReferenceDFT::binsToCheck(n))
        {
            ASSERT_LE(std::abs(ReferenceDFT::bin(x, inverseRoots, k) - Exact(rawRe[k], rawIm[k])), tolerance<T>(n))
                << "sample " << k;
            // The factor changes sides for the inverse: execute divides by n and executeTrue
            // leaves the raw result as it is.
            ASSERT_EQ(stdRe[k], rawRe[k] * invN);
            ASSERT_EQ(stdIm[k], rawIm[k] * invN);
            ASSERT_EQ(trueRe[k], rawRe[k]);
        }
    }
}

// A real signal of n samples has a symmetric spectrum, so n/2 packed bins hold all of it. Bins 0
// and n/2 are both purely real and share slot 0: DC in re[0], Nyquist in im[0]. For n = 2 that
// slot is the whole output.
TYPED_TEST(FFTTest, RealTransformsFollowTheirScalingConventions)
{
    using T = TypeParam;
    for (unsigned log2n = 1; log2n <= kMaxLog2; ++log2n)
    {
        SCOPED_TRACE(::testing::Message() << "log2n " << log2n);
        const std::size_t n = std::size_t { 1 } << log2n;
        const std::size_t half = n / 2;
        const T invN = T(1) / static_cast<T>(n);
        const auto signal = ReferenceDFT::randomSignal<T>(n, 9 + log2n);

        Fwd_RtoC<T> forward(static_cast<unsigned>(n));
        std::vector<T> rawRe(half), rawIm(half), stdRe(half), stdIm(half), trueRe(half), trueIm(half);
        forward.executeRaw(signal.data(), rawRe.data(), rawIm.data());
        forward.execute(signal.data(), stdRe.data(), stdIm.data());
        forward.executeTrue(signal.data(), trueRe.data(), trueIm.data());

        const std::vector<Exact> x(signal.begin(), signal.end());
        const auto forwardRoots = ReferenceDFT::unitRoots(n, -1);
        EXPECT_LE(std::abs(ReferenceDFT::bin(x, forwardRoots, half).real() - rawIm[0]), tolerance<T>(n)) << "Nyquist";
        for (const std::size_t k : ReferenceDFT::binsToCheck(half))
        {
            // im[0] is the Nyquist value and not the imaginary part of DC, so bin 0 is rebuilt
            // with a zero imaginary part.
            const Exact actual = k == 0 ? Exact(rawRe[0], 0) : Exact(rawRe[k], rawIm[k]);
            ASSERT_LE(std::abs(ReferenceDFT::bin(x, forwardRoots, k) - actual), tolerance<T>(n)) << "bin " << k;
            ASSERT_EQ(stdRe[k], rawRe[k]);
            ASSERT_EQ(stdIm[k], rawIm[k]);
            ASSERT_EQ(trueRe[k], rawRe[k] * invN);
            ASSERT_EQ(trueIm[k], rawIm[k] * invN);
        }

        // The inverse of a packed spectrum stands for the full Hermitian spectrum.
        const auto re = ReferenceDFT::randomSignal<T>(half, 19 + log2n);
        const auto im = ReferenceDFT::randomSignal<T>(half, 29 + log2n);
        std::vector<Exact> spectrum(n);
        // Slots 0 and half get the two real values packed into re[0] and im[0], and the loop fills
        // the rest in mirrored pairs: for n = 8, k = 1, 2, 3 also sets 7, 6, 5 to the conjugates.
        spectrum[0] = re[0];
        spectrum[half] = im[0];
        for (std::size_t k = 1; k < half; ++k)
        {
            spectrum[k] = Exact(re[k], im[k]);
            spectrum[n - k] = std::conj(spectrum[k]);
        }
        Inv_CtoR<T> inverse(static_cast<unsigned>(n));
        std::vector<T> raw(n), standard(n), trueAmplitude(n), freeFunction(n);
        inverse.executeRaw(re.data(), im.data(), raw.data());
        inverse.execute(re.data(), im.data(), standard.data());
        inverse.executeTrue(re.data(), im.data(), trueAmplitude.data());
        Inv_CtoR_execute(inverse.getData(), re.data(), im.data(), freeFunction.data());
        const auto inverseRoots = ReferenceDFT::unitRoots(n, 1);
        for (const std::size_t j : ReferenceDFT::binsToCheck(n))
        {
            ASSERT_LE(std::abs(ReferenceDFT::bin(spectrum, inverseRoots, j).real() - raw[j]), tolerance<T>(n))
                << "sample " << j;
            ASSERT_EQ(standard[j], raw[j] * invN);
            ASSERT_EQ(trueAmplitude[j], raw[j]);
            ASSERT_EQ(freeFunction[j], raw[j]);
        }
    }
}

TYPED_TEST(FFTTest, RoundTripsReturnTheSignal)
{
    using T = TypeParam;
    const long double eps = std::numeric_limits<T>::epsilon();
    for (unsigned log2n = 1; log2n <= kMaxLog2; ++log2n)
    {
        SCOPED_TRACE(::testing::Message() << "log2n " << log2n);
        const unsigned n = 1u << log2n;
        // Rounding error builds up with the number of stages, hence log2n + 1: for float at 1024
        // points this is 8 * 1.19e-7 * 11, about 1.05e-5.
        const long double tol = 8 * eps * (log2n + 1);
        const auto signal = ReferenceDFT::randomSignal<T>(n, 77 + log2n);
        const auto imag = ReferenceDFT::randomSignal<T>(n, 88 + log2n);

        Fwd_RtoC<T> fwdReal(n);
        Inv_CtoR<T> invReal(n);
        Fwd_CtoC<T> fwdComplex(n);
        Inv_CtoC<T> invComplex(n);
        std::vector<T> re(n), im(n), back(n), backIm(n), viaFree(n), trueBack(n), rawBack(n), rawBackIm(n);

        // Each forward call overwrites re and im, so every inverse must directly follow the
        // forward call it undoes. The free functions are unscaled both ways and return n times the
        // signal, which is why their tolerance is n times larger too.
        fwdReal.execute(signal.data(), re.data(), im.data());
        invReal.execute(re.data(), im.data(), back.data());
        Fwd_RtoC_execute(fwdReal.getData(), signal.data(), re.data(), im.data());
        Inv_CtoR_execute(invReal.getData(), re.data(), im.data(), viaFree.data());
        fwdReal.executeTrue(signal.data(), re.data(), im.data());
        invReal.executeTrue(re.data(), im.data(), trueBack.data());
        for (unsigned j = 0; j < n; ++j)
        {
            ASSERT_NEAR(back[j], signal[j], tol) << j;
            ASSERT_NEAR(viaFree[j], n * static_cast<long double>(signal[j]), n * tol) << j;
            ASSERT_NEAR(trueBack[j], signal[j], tol) << j;
        }

        fwdComplex.execute(signal.data(), imag.data(), re.data(), im.data());
        invComplex.execute(re.data(), im.data(), back.data(), backIm.data());
        fwdComplex.executeRaw(signal.data(), imag.data(), re.data(), im.data());
        invComplex.executeRaw(re.data(), im.data(), rawBack.data(), rawBackIm.data());
        for (unsigned j = 0; j < n; ++j)
        {
            ASSERT_NEAR(back[j], signal[j], tol) << j;
            ASSERT_NEAR(backIm[j], imag[j], tol) << j;
            ASSERT_NEAR(rawBack[j], n * static_cast<long double>(signal[j]), n * tol) << j;
        }

        // In place, as the noise-shaping design may call it.
        std::vector<T> inPlaceRe = signal, inPlaceIm = imag;
        fwdComplex.executeTrue(inPlaceRe.data(), inPlaceIm.data(), inPlaceRe.data(), inPlaceIm.data());
        invComplex.executeTrue(inPlaceRe.data(), inPlaceIm.data(), inPlaceRe.data(), inPlaceIm.data());
        for (unsigned j = 0; j < n; ++j)
            ASSERT_NEAR(inPlaceRe[j], signal[j], tol) << j;
    }
}

// The packed layout on signals whose spectra are known exactly.
TYPED_TEST(FFTTest, PackedSpectrumOfKnownSignals)
{
    using T = TypeParam;
    constexpr unsigned n = 256;
    constexpr unsigned half = n / 2;
    // Scaled by n because the expected bins are as large as n: for float it is 64 * 1.19e-7 * 256,
    // about 0.002.
    const long double tol = 64 * std::numeric_limits<T>::epsilon() * n;
    Fwd_RtoC<T> fft(n);
    std::vector<T> signal(n), re(half), im(half);

    struct Case
    {
        const char* name;
        std::add_pointer_t<T(unsigned j)> sample;
        unsigned bin; // the only non-zero bin: 0 DC, half Nyquist (im[0])
        long double value;
    };
    // The constant sums to 0.75 * 256 = 192. The cosine splits evenly between bin 1 and its mirror
    // 255, which is not stored, so bin 1 holds 128. The alternating signal adds up to 256 at the
    // Nyquist bin.
    const Case cases[] = {
        { "constant 0.75", [](unsigned) { return T(0.75); }, 0, 0.75L * n },
        { "cos(2 pi j / n)", [](unsigned j) { return T(std::cos(2 * std::numbers::pi * j / n)); }, 1, n / 2.0L },
        { "(-1)^j", [](unsigned j) { return T(j % 2 == 0 ? 1 : -1); }, half, n },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (unsigned j = 0; j < n; ++j)
            signal[j] = c.sample(j);
        fft.execute(signal.data(), re.data(), im.data());
        EXPECT_NEAR(c.bin == half ? im[0] : re[c.bin % half], c.value, tol);
        for (unsigned k = 0; k < half; ++k)
        {
            if (k != c.bin % half)
            {
                EXPECT_NEAR(re[k], 0, tol) << "re " << k;
            }
            // im[0] is left out only in the Nyquist case, where it holds the expected value; in
            // the other cases it must be zero.
            if (k != 0 || c.bin != half)
            {
                EXPECT_NEAR(im[k], 0, tol) << "im " << k;
            }
        }
    }

    for (unsigned j = 0; j < n; ++j)
        signal[j] = T(0.75);
    fft.executeTrue(signal.data(), re.data(), im.data());
    // Exact equality is possible here: the partial sums of 0.75 up to 192 are all exact, and so is
    // the division by 256.
    EXPECT_EQ(re[0], T(0.75));

    // The one-argument form leaves the platform's doubled spectrum in the work pair.
    fft.execute(signal.data());
    EXPECT_EQ(fft.getData()->work.realp[0], T(2 * 0.75 * n));
}

// Calls init with a smaller, the same (2^9 = 512) and a larger size on one object and expects the
// length and the results to stay those of construction. The reference spectrum is taken before the
// first init call.
TYPED_TEST(FFTTest, InitKeepsTheTransformsOfTheConstructedLength)
{
    using T = TypeParam;
    constexpr unsigned n = 512;
    const auto signal = ReferenceDFT::randomSignal<T>(n, 3);
    Fwd_RtoC<T> fft(n);
    std::vector<T> re(n / 2), im(n / 2), reAfter(n / 2), imAfter(n / 2);
    fft.execute(signal.data(), re.data(), im.data());
    for (const unsigned log2n : { 3u, 9u, 12u })
    {
        fft.getData()->init(log2n);
        fft.execute(signal.data(), reAfter.data(), imAfter.data());
        EXPECT_EQ(fft.getData()->length, n);
        for (unsigned k = 0; k < n / 2; ++k)
        {
            ASSERT_NEAR(reAfter[k], re[k], 1e-4) << log2n << " " << k;
            ASSERT_NEAR(imAfter[k], im[k], 1e-4) << log2n << " " << k;
        }
    }
}

// The transforms compute on our own FFT and scale through the installed vector
// implementation: every implementation gives the same bits.
TEST(FFTBackends, EveryImplementationGivesTheSameResults)
{
    struct Results
    {
        std::vector<double> realRe, realIm, inverseReal, complexRe, complexIm;
    };
    // Builds the transforms anew on each call, so anything they pick up at construction also comes
    // from the implementation installed at that moment.
    auto transformAll = [](unsigned n) {
        const auto signal = ReferenceDFT::randomSignal<double>(n, 41);
        const auto imag = ReferenceDFT::randomSignal<double>(n, 42);
        Results r { std::vector<double>(n / 2), std::vector<double>(n / 2), std::vector<double>(n),
                    std::vector<double>(n), std::vector<double>(n) };
        // Forward uses TrueAmplitude and the inverse Standard, so both apply 1/n and each scaling
        // step does real work. The inverse results are therefore the signal over n, not the
        // signal.
        Fwd_RtoC<double>(n).executeTrue(signal.data(), r.realRe.data(), r.realIm.data());
        Inv_CtoR<double>(n).execute(r.realRe.data(), r.realIm.data(), r.inverseReal.data());
        Fwd_CtoC<double>(n).executeTrue(signal.data(), imag.data(), r.complexRe.data(), r.complexIm.data());
        Inv_CtoC<double>(n).execute(r.complexRe.data(), r.complexIm.data(), r.complexRe.data(), r.complexIm.data());
        return r;
    };

    for (const unsigned n : { 2u, 64u, 4096u })
    {
        // Taken before the inner loops switch implementations. The reset at the end of the round
        // matters for the next length, whose reference is computed here again, and for later
        // tests.
        const Results expected = transformAll(n);
        for (int level = 5; level <= 9; ++level)
            for (const bool fma : { false, true })
            {
                if (!vQVN_vSSETestInit(level, fma))
                    continue;
                SCOPED_TRACE(::testing::Message() << "n " << n << ", level " << level << ", fma " << fma);
                const Results actual = transformAll(n);
                EXPECT_TRUE(sameValues(expected.realRe.data(), actual.realRe.data(), n / 2));
                EXPECT_TRUE(sameValues(expected.realIm.data(), actual.realIm.data(), n / 2));
                EXPECT_TRUE(sameValues(expected.inverseReal.data(), actual.inverseReal.data(), n));
                EXPECT_TRUE(sameValues(expected.complexRe.data(), actual.complexRe.data(), n));
                EXPECT_TRUE(sameValues(expected.complexIm.data(), actual.complexIm.data(), n));
            }
        ASSERT_TRUE(vQVN_wrapperReset());
    }
}

// A set-up that cannot get its memory fails at construction, never later in a transform.
TEST(FFTAllocation, FailedSetUpRaisesBadAlloc)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory cannot live under an address-space limit";
#endif
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit limited = saved;
    // One array of 2^30 doubles takes 8 GiB, and so does one of 2^31 floats, so neither can fit.
    // The shift is done in rlim_t because a 32-bit int could not hold the result.
    limited.rlim_cur = rlim_t { 1 } << 32; // 4 GiB of address space: far below what 2^30 points need
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limited.rlim_cur)
        GTEST_SKIP() << "address space already limited";
    // Only the soft limit is lowered; the hard one stays, which is what lets an ordinary process
    // raise the soft limit again.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    // A failed EXPECT_THROW lets the test run on, so the limit is still restored below. Returning
    // early would leave later tests under the 4 GiB limit.
    EXPECT_THROW(Fwd_CtoC<double>(1u << 30), std::bad_alloc);
    EXPECT_THROW(Inv_CtoR<float>(1u << 31), std::bad_alloc);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
}

// A single point is its own transform and 1/n is 1, so execute must return the input unchanged in
// both directions.
TEST(FFTSingleSample, ComplexTransformOfOnePointIsTheIdentity)
{
    Fwd_CtoC<double> forward(1);
    Inv_CtoC<double> inverse(1);
    const double inRe = 0.5, inIm = -2;
    double outRe = 0, outIm = 0;
    forward.execute(&inRe, &inIm, &outRe, &outIm);
    EXPECT_EQ(outRe, 0.5);
    EXPECT_EQ(outIm, -2);
    inverse.execute(&inRe, &inIm, &outRe, &outIm);
    EXPECT_EQ(outRe, 0.5);
    EXPECT_EQ(outIm, -2);
}

} // namespace
