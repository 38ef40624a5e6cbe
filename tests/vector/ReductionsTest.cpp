// Reductions of every backend against a scalar model of the documented summation order.
#include "PerBackend.h"
#include "VectorTestSupport.h"

#include <array>
#include <functional>

namespace
{
// One product term: rounded product then sum, or one fused operation.
template <typename T>
T accumulate(bool fused, T sum, T x, T y)
{
    return fused ? std::fma(x, y, sum) : sum + x * y;
}

// Lanes summed pairwise: neighbours first, then neighbouring pairs, and so on.
template <typename T>
T pairwiseLanes(std::vector<T> lanes)
{
    while (lanes.size() > 1)
    {
        std::vector<T> next;
        for (size_t l = 0; l < lanes.size(); l += 2)
            next.push_back(lanes[l] + lanes[l + 1]);
        lanes = next;
    }
    return lanes[0];
}

// Sum of x(i)·y(i) over `blocks` blocks of accumulators × lanes elements: each accumulator
// takes one lane-sized slice of every block, the accumulators are combined in order, then
// the lanes pairwise.
template <typename T>
T modelBlockSum(unsigned blocks, unsigned accumulators, unsigned lanes, bool fused,
                const std::function<T(unsigned)>& x, const std::function<T(unsigned)>& y, bool folded = false)
{
    std::vector<std::vector<T>> acc(accumulators, std::vector<T>(lanes, T(0)));
    const unsigned block = accumulators * lanes;
    for (unsigned b = 0; b < blocks; ++b)
        for (unsigned k = 0; k < accumulators; ++k)
            for (unsigned l = 0; l < lanes; ++l)
            {
                const unsigned i = b * block + k * lanes + l;
                acc[k][l] = accumulate(fused, acc[k][l], x(i), y(i));
            }
    std::vector<T> c = acc[0];
    for (unsigned k = 1; k < accumulators; ++k)
        for (unsigned l = 0; l < lanes; ++l)
            c[l] = c[l] + acc[k][l];
    if (folded)
    {
        // A 512-bit sum folded to 256 bits first: lane l plus lane l + lanes/2.
        std::vector<T> half(lanes / 2);
        for (unsigned l = 0; l < lanes / 2; ++l)
            half[l] = c[l] + c[l + lanes / 2];
        c = half;
    }
    return pairwiseLanes(c);
}

// A tail summed from 0 in index order, added only when there is one.
template <typename T>
T withSeparateTail(T vectorSum, unsigned start, unsigned n, bool fused, const std::function<T(unsigned)>& x,
                   const std::function<T(unsigned)>& y)
{
    if (start == n)
        return vectorSum;
    T tail = 0;
    for (unsigned i = start; i < n; ++i)
        tail = accumulate(fused, tail, x(i), y(i));
    return vectorSum + tail;
}

// The documented order for a backend of `lanes` lanes: mean one accumulator, sumSq four,
// the dot products two (float) or four (double) per result. The AVX-512 backend sums mean
// and sumSq in 256-bit vectors (narrowLanes) and folds its 512-bit dot products to 256 bits.
template <typename T>
struct Model
{
    unsigned lanes;
    bool fused;
    unsigned narrowLanes;
    bool folded;

    T mean(const T* a, unsigned n) const
    {
        T s = modelBlockSum<T>(
            n / narrowLanes, 1, narrowLanes, false, [=](unsigned i) { return a[i]; },
            [](unsigned) { return T(1); });
        for (unsigned i = n / narrowLanes * narrowLanes; i < n; ++i)
            s += a[i];
        return s / T(n);
    }

    T sumSq(const T* a, unsigned n) const
    {
        const unsigned block = 4 * narrowLanes;
        auto x = [=](unsigned i) { return a[i]; };
        return withSeparateTail<T>(modelBlockSum<T>(n / block, 4, narrowLanes, fused, x, x), n / block * block, n,
                                   fused, x, x);
    }

    T dot(const T* a, const T* b, unsigned n) const
    {
        const unsigned accumulators = sizeof(T) == 4 ? 2 : 4, block = accumulators * lanes;
        auto x = [=](unsigned i) { return a[i]; };
        auto y = [=](unsigned i) { return b[i]; };
        return withSeparateTail<T>(modelBlockSum<T>(n / block, accumulators, lanes, fused, x, y, folded),
                                   n / block * block, n, fused, x, y);
    }
};

// Agreement within rounding for backends whose summation order is their own.
template <typename T>
::testing::AssertionResult closeEnough(T expected, T actual, T scale)
{
    const T tolerance = (sizeof(T) == 4 ? T(1e-5) : T(1e-13)) * (scale + 1);
    if (std::isnan(expected) ? std::isnan(actual) : std::abs(expected - actual) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

template <typename T>
void checkReductions(const SupportedBackend& backend)
{
    const QVNSIMD& simd = *backend.simd;
    const unsigned lanes = simd.getNumParallel(static_cast<const T*>(nullptr));
    const bool wide = backend.name.find("QVNAVX512F") != std::string::npos;
    const Model<T> model { lanes, backend.fused, wide ? lanes / 2 : lanes, wide };
    std::vector<unsigned> lengths;
    for (unsigned n = 0; n <= 3 * 4 * lanes + 1; ++n) // three of the largest blocks and a tail
        lengths.push_back(n);
    lengths.push_back(1000);
    for (unsigned n : lengths)
        for (unsigned offset : { 0u, 1u })
        {
            SCOPED_TRACE(::testing::Message() << typeName<T>() << " n=" << n << " offset " << offset);
            OffsetBuffer<T> a(n, offset), b(n, offset), c(n, offset);
            auto va = randomValues<T>(n, n), vb = randomValues<T>(n, n + 1), vc = randomValues<T>(n, n + 2);
            std::copy(va.begin(), va.end(), a.data());
            std::copy(vb.begin(), vb.end(), b.data());
            std::copy(vc.begin(), vc.end(), c.data());
            auto check = [&](const char* what, T expected, T actual) {
                ASSERT_TRUE(sameValue(expected, actual)) << what << ": " << expected << " vs " << actual;
            };

            T out = -1, out2 = -1;
            simd.mean(a.data(), &out, n);
            check("mean", model.mean(va.data(), n), out);
            simd.sumSq(a.data(), &out, n);
            check("sumSq", model.sumSq(va.data(), n), out);
            simd.meanSq(a.data(), &out, n);
            check("meanSq", model.sumSq(va.data(), n) / T(n), out);
            simd.dotProduct(a.data(), b.data(), &out, n);
            check("dotProduct", model.dot(va.data(), vb.data(), n), out);
            simd.dotProduct2(a.data(), b.data(), c.data(), &out, &out2, n);
            check("dotProduct2 first", model.dot(va.data(), vc.data(), n), out);
            check("dotProduct2 second", model.dot(vb.data(), vc.data(), n), out2);
            // One operand off the boundary takes the unaligned path with the same result.
            OffsetBuffer<T> shifted(n, 1 - offset);
            std::copy(vb.begin(), vb.end(), shifted.data());
            simd.dotProduct2(a.data(), shifted.data(), c.data(), &out, &out2, n);
            check("dotProduct2 mixed alignment", model.dot(vb.data(), vc.data(), n), out2);
            simd.dotProduct2(a.data(), a.data(), c.data(), &out, &out2, n);
            EXPECT_TRUE(sameValue(out, out2)) << "b equal to a";
        }
}
} // namespace

class Reductions : public PerBackend
{
};
QVN_INSTANTIATE_PER_BACKEND(Reductions);

TEST_P(Reductions, FollowTheDocumentedSummationOrder)
{
    checkReductions<float>(backend);
    checkReductions<double>(backend);
}

// Across backends the summation order differs, so results agree with the reference only
// within rounding; backends of equal width agree exactly on mean, which has no product to fuse.
template <typename T>
void checkAgainstOtherBackends(const SupportedBackend& backend, const SupportedBackend& referenceBackend)
{
    const QVNSIMD& simd = *backend.simd;
    for (unsigned n : { 5u, 31u, 33u, 303u, 2399u })
    {
        SCOPED_TRACE(::testing::Message() << typeName<T>() << " n=" << n);
        auto a = randomValues<T>(n, 3 * n), b = randomValues<T>(n, 3 * n + 1), c = randomValues<T>(n, 3 * n + 2);
        T scale = 0;
        for (unsigned i = 0; i < n; ++i)
            scale += std::abs(a[i]) * T(4);
        T ref[5], refMean;
        const QVNSIMD& reference = *referenceBackend.simd;
        reference.mean(a.data(), &refMean, n);
        reference.sumSq(a.data(), &ref[0], n);
        reference.dotProduct(a.data(), b.data(), &ref[1], n);
        reference.dotProduct2(a.data(), b.data(), c.data(), &ref[2], &ref[3], n);
        reference.meanSq(a.data(), &ref[4], n);
        T got[5], mean;
        simd.mean(a.data(), &mean, n);
        simd.sumSq(a.data(), &got[0], n);
        simd.dotProduct(a.data(), b.data(), &got[1], n);
        simd.dotProduct2(a.data(), b.data(), c.data(), &got[2], &got[3], n);
        simd.meanSq(a.data(), &got[4], n);
        EXPECT_TRUE(closeEnough(refMean, mean, scale));
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(closeEnough(ref[k], got[k], scale)) << "result " << k;
        for (const auto& other : theSupportedBackends())
            if (other.simd->getNumParallel(static_cast<const T*>(nullptr))
                == simd.getNumParallel(static_cast<const T*>(nullptr)))
            {
                T otherMean;
                other.simd->mean(a.data(), &otherMean, n);
                EXPECT_TRUE(sameValue(mean, otherMean)) << other.name;
            }
    }
}

TEST_P(Reductions, AgreeWithTheReferenceWithinRoundingAndWithEqualWidthsOnMeanExactly)
{
    checkAgainstOtherBackends<float>(backend, reference());
    checkAgainstOtherBackends<double>(backend, reference());
}

// Every window of the sliding dot products against the model and, bit for bit, against the
// backend's own dot product of that window (the error feedback depends on the second): every
// alignment of both arrays, windows past one chunk of registers, lengths with and without a
// tail, and data with NaN payloads, infinities and signed zeros, whose results carry the order.
TEST_P(Reductions, SlidingWindowsAreTheDotProductOfEachWindow)
{
    const unsigned lanes = simd.getNumParallel(static_cast<const double*>(nullptr));
    const bool wide = backend.name.find("QVNAVX512F") != std::string::npos;
    const Model<double> model { lanes, backend.fused, wide ? lanes / 2 : lanes, wide };
    const double nan = std::bit_cast<double>(0x7FF8000000000003ull);
    for (const bool special : { false, true })
        for (unsigned n : { 0u, 1u, 7u, 31u, 32u, 33u, 64u, 95u, 288u, 303u })
            for (unsigned windows : { 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 16u, 19u })
                for (unsigned offset = 0; offset < 8; ++offset)
                {
                    SCOPED_TRACE(::testing::Message()
                                 << "n=" << n << " windows=" << windows << " offset " << offset << " special " << special);
                    const unsigned length = n + windows - 1;
                    auto va = randomValues<double>(length, n + windows), vb = randomValues<double>(n, n + 7);
                    if (special && length > 3)
                    {
                        // One NaN: which of two meeting in one fused step wins is the instruction
                        // form's choice, which the compiler makes.
                        for (unsigned i = 0; i < length; i += 5)
                            va[i] = -0.0;
                        va[length / 3] = nan;
                        va[length - 1] = -std::numeric_limits<double>::infinity();
                    }
                    OffsetBuffer<double> a(length, offset), b(n, offset % 2);
                    std::copy(va.begin(), va.end(), a.data());
                    std::copy(vb.begin(), vb.end(), b.data());
                    std::vector<double> out(windows + 1, -1.0);
                    simd.dotProductWindows(a.data(), b.data(), out.data(), n, windows);
                    for (unsigned w = 0; w < windows; ++w)
                    {
                        double single = 0.0;
                        simd.dotProduct(a.data() + w, b.data(), &single, n);
                        ASSERT_EQ(std::bit_cast<std::uint64_t>(single), std::bit_cast<std::uint64_t>(out[w]))
                            << "window " << w << ": " << single << " vs " << out[w];
                        if (!special)
                        {
                            ASSERT_TRUE(sameValue(model.dot(va.data() + w, vb.data(), n), out[w])) << "window " << w;
                        }
                    }
                    EXPECT_EQ(out[windows], -1.0) << "nothing written past the windows";
                }
}

TEST_P(Reductions, EmptyInputs)
{
    float f = 5, f2 = 5;
    double d = 5, d2 = 5;
    simd.mean(static_cast<const float*>(nullptr), &f, 0);
    EXPECT_TRUE(std::isnan(f));
    simd.meanSq(static_cast<const double*>(nullptr), &d, 0);
    EXPECT_TRUE(std::isnan(d));
    simd.sumSq(static_cast<const float*>(nullptr), &f, 0);
    EXPECT_EQ(f, 0.0f);
    simd.dotProduct(static_cast<const double*>(nullptr), nullptr, &d, 0);
    EXPECT_EQ(d, 0.0);
    simd.dotProduct2(static_cast<const float*>(nullptr), nullptr, nullptr, &f, &f2, 0);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(f2, 0.0f);
    simd.dotProduct2(static_cast<const double*>(nullptr), nullptr, nullptr, &d, &d2, 0);
    EXPECT_EQ(d2, 0.0);
}

// The worked example of the backends with four float lanes.
bool hasFourFloatLanes(const SupportedBackend& backend)
{
    return backend.simd->getNumParallel(static_cast<const float*>(nullptr)) == 4;
}
class FourLaneReductions : public PerBackend
{
};
QVN_INSTANTIATE_FOR_BACKENDS(FourLaneReductions, hasFourFloatLanes);

TEST_P(FourLaneReductions, SixFloatMeanAndSeventeenFloatSumOfSquaresByHand)
{
    const float a[17] = { 1e8f, 1.0f, -1e8f, 3.0f, 0.5f, 0.25f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1e-3f };
    float out = 0;
    simd.mean(a, &out, 6);
    EXPECT_EQ(out, (((a[0] + a[1]) + (a[2] + a[3])) + a[4] + a[5]) / 6.0f);
    simd.sumSq(a + 1, &out, 16);
    float lanes[4];
    for (int l = 0; l < 4; ++l)
        lanes[l] = ((a[1 + l] * a[1 + l] + a[5 + l] * a[5 + l]) + a[9 + l] * a[9 + l]) + a[13 + l] * a[13 + l];
    EXPECT_EQ(out, (lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) << "16 floats add no tail";
    simd.sumSq(a, &out, 17);
    for (int l = 0; l < 4; ++l)
        lanes[l] = ((a[l] * a[l] + a[4 + l] * a[4 + l]) + a[8 + l] * a[8 + l]) + a[12 + l] * a[12 + l];
    EXPECT_EQ(out, (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]) + (0.0f + a[16] * a[16]));
}
