// Convolution, down-sampling and index sorting of every backend against a direct sum.
#include "ElementwiseCases.h"

#include "vector/backends/avx/QVNAVX.h"
#include "vector/backends/avx/QVNAVXFMA.h"

#include <numeric>

namespace
{
// Σ over p of a[p] · f[p · step], summed in order from 0.
template <typename T>
T directSum(const T* a, const T* f, long step, unsigned taps)
{
    T sum = 0;
    for (unsigned p = 0; p < taps; ++p)
        sum = sum + a[p] * f[long(p) * step];
    return sum;
}

// x·y + sum, with one rounding on a fused backend.
template <typename T>
T term(bool fused, T sum, T x, T y)
{
    return fused ? std::fma(x, y, sum) : sum + x * y;
}

// The AVX classes' order: an output in a whole block of outputs sums its whole tap blocks
// lane by lane, then the lanes pairwise, then the taps left over one by one; any other
// output sums its taps in order from +0.
template <typename T>
T avxOutput(const T* a, const T* f, long step, unsigned taps, unsigned lanes, bool fused, bool inBlock)
{
    const unsigned wholeTaps = inBlock ? taps - taps % lanes : 0;
    std::vector<T> acc(lanes, T(0));
    for (unsigned p = 0; p < wholeTaps; ++p)
        acc[p % lanes] = term(fused, acc[p % lanes], a[p], f[long(p) * step]);
    while (acc.size() > 1)
    {
        std::vector<T> pairs;
        for (size_t l = 0; l < acc.size(); l += 2)
            pairs.push_back(acc[l] + acc[l + 1]);
        acc = pairs;
    }
    T sum = acc[0];
    for (unsigned p = wholeTaps; p < taps; ++p)
        sum = term(fused, sum, a[p], f[long(p) * step]);
    return sum;
}

bool hasAVXShape(const QVNSIMD& simd)
{
    return dynamic_cast<const QVNAVX*>(&simd) != nullptr || dynamic_cast<const QVNAVXFMA*>(&simd) != nullptr;
}

// Bound on the rounding of a sum of `taps` products in any order.
template <typename T>
T sumTolerance(const T* a, const T* f, unsigned taps)
{
    T magnitude = 0;
    for (unsigned p = 0; p < taps; ++p)
        magnitude += std::fabs(a[p] * f[p]);
    return T(2 * taps + 2) * std::numeric_limits<T>::epsilon() * magnitude;
}

template <typename T>
void checkConvolution(const QVNSIMD& simd, bool fused)
{
    const unsigned lanes = simd.getNumParallel(static_cast<const T*>(nullptr));
    const bool avx = hasAVXShape(simd);
    // The reference backend sums each output's taps in order from 0, exactly as the direct sum.
    const bool reference = simd.getNumParallel(static_cast<const float*>(nullptr)) == 4;
    // Every output count up to three blocks of outputs and one past, then a long run.
    std::vector<unsigned> counts;
    for (unsigned n = 0; n <= 3 * lanes + 1; ++n)
        counts.push_back(n);
    counts.push_back(1000);
    for (unsigned taps : { 0u, 1u, 3u, 4u, 8u, 9u, 12u, 33u })
        for (unsigned n : counts)
            for (int stride : { 1, -1 })
            {
                SCOPED_TRACE(::testing::Message() << typeName<T>() << " taps=" << taps << " n=" << n << " stride "
                                                  << stride);
                // Exactly the N + P − 1 signal values and P taps the operation may read.
                const auto signal = randomValues<T>(n + taps - (taps > 0 ? 1 : 0), n + taps);
                const auto filter = randomValues<T>(taps, taps + 1);
                std::vector<T> out(n + 1, T(99));
                const T* f = (stride > 0 || taps == 0) ? filter.data() : filter.data() + taps - 1;
                simd.vConv(signal.data(), 1, f, stride, out.data(), 1, n, taps);
                for (unsigned i = 0; i < n; ++i)
                {
                    const T want = directSum(signal.data() + i, f, stride, taps);
                    if (reference)
                        ASSERT_TRUE(sameValue(want, out[i])) << i;
                    else if (avx)
                        ASSERT_TRUE(sameValue(avxOutput(signal.data() + i, f, stride, taps, lanes, fused,
                                                        i < n - n % lanes),
                                              out[i]))
                            << i;
                    else
                        ASSERT_NEAR(want, out[i], sumTolerance(signal.data() + i, filter.data(), taps)) << i;
                }
                EXPECT_EQ(out[n], T(99));
            }

    for (int factor : { 0, 1, 2, 3 })
        for (unsigned taps : { 0u, 1u, 2u, 5u, 8u, 19u })
            for (unsigned n : counts)
            {
                SCOPED_TRACE(::testing::Message() << typeName<T>() << " factor=" << factor << " taps=" << taps
                                                  << " n=" << n);
                const unsigned length = n == 0 ? 0 : (n - 1) * factor + taps;
                const auto a1 = randomValues<T>(length, length), a2 = randomValues<T>(length, length + 9);
                const auto filter = randomValues<T>(taps, taps + 3);
                std::vector<T> out1(n + 1, T(99)), out2(n + 1, T(99)), single(n + 1, T(99));
                simd.vDownsample2(a1.data(), a2.data(), factor, filter.data(), taps, out1.data(), out2.data(), n);
                simd.vDownsample(a2.data(), factor, filter.data(), taps, single.data(), n);
                for (unsigned i = 0; i < n; ++i)
                {
                    const T* at1 = a1.data() + i * factor;
                    const T* at2 = a2.data() + i * factor;
                    ASSERT_NEAR(directSum(at1, filter.data(), 1, taps), out1[i], sumTolerance(at1, filter.data(), taps));
                    ASSERT_NEAR(directSum(at2, filter.data(), 1, taps), out2[i], sumTolerance(at2, filter.data(), taps));
                    ASSERT_TRUE(sameValue(single[i], out2[i])) << "two signals as two calls, " << i;
                    if (avx)
                    {
                        ASSERT_TRUE(sameValue(avxOutput(at1, filter.data(), 1, taps, lanes, fused, i < n - n % lanes),
                                              out1[i]))
                            << i;
                        ASSERT_TRUE(sameValue(avxOutput(at2, filter.data(), 1, taps, lanes, fused, i < n - n % lanes),
                                              single[i]))
                            << "one signal, " << i;
                    }
                }
                EXPECT_EQ(out1[n], T(99));
                EXPECT_EQ(out2[n], T(99));
            }
}
} // namespace

class Convolution : public PerBackend
{
};
QVN_INSTANTIATE_PER_BACKEND(Convolution);

TEST_P(Convolution, FilteringAndDownSamplingMatchTheDirectSum)
{
    checkConvolution<float>(simd, backend.fused);
    checkConvolution<double>(simd, backend.fused);
}

TEST_P(Convolution, KnownValues)
{
    const float a[] = { 1, 2, 3, 4 }, ones[] = { 1, 1 }, ramp[] = { 1, 2 };
    float out[3];
    simd.vConv(a, 1, ones, 1, out, 1, 3, 2);
    EXPECT_TRUE(out[0] == 3 && out[1] == 5 && out[2] == 7);
    simd.vConv(a, 1, ramp + 1, -1, out, 1, 3, 2);
    EXPECT_TRUE(out[0] == 4 && out[1] == 7 && out[2] == 10);
    simd.vConv(a, 1, ones, 1, out, 1, 3, 0);
    EXPECT_TRUE(out[0] == 0 && out[1] == 0 && out[2] == 0);

    const double signal[] = { 1, 3, 5, 7, 9, 11 }, halves[] = { 0.5, 0.5 };
    double d[3];
    simd.vDownsample(signal, 2, halves, 2, d, 3);
    EXPECT_TRUE(d[0] == 2 && d[1] == 6 && d[2] == 10);
}

// Strides and factors that would walk outside the arrays read inside them instead: a filter
// stride keeps only its direction, a negative factor filters nothing.
TEST_P(Convolution, StridesAndFactorsStayInsideTheArrays)
{
    const std::vector<double> a { 1, 2, 3, 4, 5, 6 }, f { 1, 10, 100 };
    std::vector<double> forward(4), wide(4), backward(4), wideBack(4);
    simd.vConv(a.data(), 1, f.data(), 1, forward.data(), 1, 4, 3);
    // QVNAVX2FMA and QVNAVX512F read every filterStride-th tap as their filter.
    const bool strided = backend.name.find("QVNAVX2FMA") != std::string::npos || backend.name.find("QVNAVX512F") != std::string::npos;
    if (!strided)
    {
        simd.vConv(a.data(), 1, f.data(), 3, wide.data(), 1, 4, 3);
        EXPECT_EQ(wide, forward);
    }
    simd.vConv(a.data(), 1, f.data() + 2, -1, backward.data(), 1, 4, 3);
    if (!strided)
    {
        simd.vConv(a.data(), 1, f.data() + 2, -7, wideBack.data(), 1, 4, 3);
        EXPECT_EQ(wideBack, backward);
    }
    EXPECT_EQ(backward[0], 100 + 20 + 3);

    std::vector<float> out(5, 7.0f);
    const std::vector<float> af { 1, 2, 3 }, ff { 1, 1 };
    simd.vDownsample(af.data() + 2, -2, ff.data(), 1, out.data(), 5);
    EXPECT_EQ(out, std::vector<float>(5, 0.0f));
}

TEST_P(Convolution, SortIndexOrdersTiesByIndexAndNaNsLast)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float three[] = { 3, 1, 2 };
    int index[40];
    simd.vSortIndex(three, index, 3, true);
    EXPECT_TRUE(index[0] == 1 && index[1] == 2 && index[2] == 0);
    simd.vSortIndex(three, index, 3, false);
    EXPECT_TRUE(index[0] == 0 && index[1] == 2 && index[2] == 1);
    index[0] = 42;
    simd.vSortIndex(three, index, 0, true);
    EXPECT_EQ(index[0], 42);

    const double values[] = { 2, nan, 1, 2, -0.0, nan, 0.0, 5, 1 };
    simd.vSortIndex(values, index, 9, true);
    const int ascending[] = { 4, 6, 2, 8, 0, 3, 7, 1, 5 };
    EXPECT_TRUE(std::equal(ascending, ascending + 9, index));
    simd.vSortIndex(values, index, 9, false);
    const int descending[] = { 7, 0, 3, 2, 8, 4, 6, 1, 5 };
    EXPECT_TRUE(std::equal(descending, descending + 9, index));

    // Many NaNs among many values: the order stays strict, the sort stays inside.
    auto many = randomValues<double>(40, 3);
    for (unsigned i = 0; i < 40; i += 3)
        many[i] = nan;
    simd.vSortIndex(many.data(), index, 40, true);
    std::vector<int> sorted(index, index + 40);
    std::vector<int> expected(40);
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int x, int y) {
        if (std::isnan(many[x]) || std::isnan(many[y]))
            return !std::isnan(many[x]);
        return many[x] < many[y];
    });
    EXPECT_EQ(sorted, expected);
}
