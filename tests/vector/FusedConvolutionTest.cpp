// Convolution and decimation of QVNAVX2FMA and QVNAVX512F: every output bit for bit against
// the blocked model (L outputs per block, lane l of an output's accumulator summing the taps
// q ≡ l mod L, the width's reduction tree, remaining taps in order).
#include "FusedShapes.h"
#include "VectorTestSupport.h"

#include <functional>

namespace
{
// ((s0 + s1) + (s2 + s3)) + ..., after folding 16 or 8 lanes to half first.
template <typename T>
T reduceLanes(std::vector<T> s)
{
    // Only 16 floats or 8 doubles, 512 bits of lanes, take this fold: lane m meets lane m + half.
    // Eight floats go straight to the pairwise sums.
    if ((sizeof(T) == 4 && s.size() == 16) || (sizeof(T) == 8 && s.size() == 8))
    {
        std::vector<T> half(s.size() / 2);
        for (size_t m = 0; m < half.size(); ++m)
            half[m] = s[m] + s[m + half.size()];
        s = half;
    }
    // Neighbours are added until one value is left, so the lane count must be a power of two.
    while (s.size() > 1)
    {
        std::vector<T> next(s.size() / 2);
        for (size_t m = 0; m < next.size(); ++m)
            next[m] = s[2 * m] + s[2 * m + 1];
        s = next;
    }
    return s[0];
}

// Output o of N with taps P and L lanes; x(q) the input meeting tap q.
template <typename T>
T modelOutput(unsigned o, unsigned count, unsigned taps, unsigned lanes, const std::function<T(unsigned)>& x,
              const std::function<T(unsigned)>& tap)
{
    T sum = 0;
    // Outputs after the last full block use one running sum over all taps. With 19 outputs and 8
    // lanes, outputs 0 to 15 are blocked and 16 to 18 come through here.
    if (o >= count - count % lanes)
    {
        for (unsigned q = 0; q < taps; ++q)
            sum = std::fma(x(q), tap(q), sum);
        return sum;
    }
    // With 17 taps and 8 lanes, 16 taps go to the lanes and the last is fused onto the reduced
    // sum. With fewer taps than lanes the accumulators stay zero and the taps are summed in order,
    // as in the branch above.
    const unsigned tapBlocks = taps - taps % lanes;
    std::vector<T> acc(lanes, T(0));
    for (unsigned q = 0; q < tapBlocks; ++q)
        acc[q % lanes] = std::fma(x(q), tap(q), acc[q % lanes]);
    sum = reduceLanes(acc);
    for (unsigned q = tapBlocks; q < taps; ++q)
        sum = std::fma(x(q), tap(q), sum);
    return sum;
}

// Runs the filters over all combinations of output count, tap count and factor, and compares each
// output with modelOutput.
template <typename T>
void checkConvolution(const SupportedBackend& backend)
{
    const QVNSIMD& simd = *backend.simd;
    const FusedShape shape = fusedShapeOf(backend);
    const unsigned narrow = sizeof(T) == 4 ? 8 : 4;
    const unsigned convLanes = narrow;
    // Decimation uses twice the lanes on AVX512F, while convolution keeps the narrow width on both
    // shapes.
    const unsigned decimationLanes = shape == FusedShape::AVX512F ? 2 * narrow : narrow;
    for (unsigned count : { 0u, 3u, 8u, 16u, 19u, 40u })
        for (unsigned taps : { 0u, 1u, 3u, 4u, 8u, 17u, 33u })
            for (int factor : { 0, 1, 3 })
            {
                SCOPED_TRACE(::testing::Message() << typeName<T>() << " outputs " << count << " taps " << taps
                                                  << " factor " << factor);
                // The last element read is (count − 1) · factor + taps − 1, which fits. Factor 0
                // is sized like factor 1, as it never moves the input.
                const unsigned inputLength = count * std::max(factor, 1) + taps + 1;
                const auto input = randomValues<T>(inputLength, 1 + count), input2 = randomValues<T>(inputLength, 2);
                const auto filter = randomValues<T>(taps + 1, 3 + taps);
                // The extra element keeps its 99 unless a call writes past its last output.
                std::vector<T> out(count + 1, T(99)), out2(count + 1, T(99)), single(count + 1, T(99));
                // ASSERT_TRUE returns from this lambda only, so the loops go on after a mismatch.
                auto expect = [&](T expected, T actual, unsigned o) {
                    ASSERT_TRUE(sameValue(expected, actual)) << "output " << o;
                };

                if (factor == 1)
                {
                    // Correlation, then convolution with the filter read backwards.
                    for (int stride : { 1, -1, 2 })
                    {
                        SCOPED_TRACE(::testing::Message() << "filter stride " << stride);
                        // Stride 2 puts the taps in the even slots with zeros between them, so a
                        // wrong step through the filter changes the sums.
                        std::vector<T> strided(2 * taps + 2, T(0));
                        for (unsigned q = 0; q < taps; ++q)
                            strided[stride == 2 ? 2 * q : q] = filter[q];
                        // Stride −1 starts at the last tap and walks down, hence filter[taps − 1 −
                        // q] in the model.
                        const T* f = stride == -1 ? filter.data() + taps - 1 : strided.data();
                        // The model reads input[o + q] and compares out[o], so the values 7 and 5
                        // passed here must not spread the input or the output.
                        simd.vConv(input.data(), 7, f, stride, out.data(), 5, count, taps);
                        for (unsigned o = 0; o < count; ++o)
                            expect(modelOutput<T>(
                                       o, count, taps, convLanes, [&](unsigned q) { return input[o + q]; },
                                       [&](unsigned q) { return stride == -1 ? filter[taps - 1 - q] : filter[q]; }),
                                   out[o], o);
                        ASSERT_EQ(out[count], T(99));
                    }
                }
                // With factor 0 all outputs read the same input, yet they may differ in the last
                // bit, since blocked and remaining outputs add in different orders.
                simd.vDownsample(input.data(), factor, filter.data(), taps, single.data(), count);
                simd.vDownsample2(input.data(), input2.data(), factor, filter.data(), taps, out.data(), out2.data(),
                                  count);
                for (unsigned o = 0; o < count; ++o)
                {
                    const T expected = modelOutput<T>(
                        o, count, taps, decimationLanes, [&](unsigned q) { return input[o * factor + q]; },
                        [&](unsigned q) { return filter[q]; });
                    expect(expected, single[o], o);
                    // The paired form must match the single form bit for bit on the first input;
                    // the second has its own data, so mixed-up channels show.
                    ASSERT_TRUE(sameValue(single[o], out[o])) << "vDownsample2 equals vDownsample, output " << o;
                    expect(modelOutput<T>(
                               o, count, taps, decimationLanes, [&](unsigned q) { return input2[o * factor + q]; },
                               [&](unsigned q) { return filter[q]; }),
                           out2[o], o);
                }
                ASSERT_EQ(single[count], T(99));
                ASSERT_EQ(out2[count], T(99));
            }
}
} // namespace

class FusedConvolution : public PerBackend
{
};
QVN_INSTANTIATE_FOR_BACKENDS(FusedConvolution, hasFusedShape);

TEST_P(FusedConvolution, BlockedSumsInTheirDocumentedOrder)
{
    checkConvolution<float>(backend);
    checkConvolution<double>(backend);
}

class Decimation : public PerBackend
{
};
QVN_INSTANTIATE_PER_BACKEND(Decimation);

TEST_P(Decimation, NoTapsGivePositiveZeros)
{
    // The array also serves as the filter, from which zero taps need nothing.
    const float input[40] = {};
    float out[20];
    // The fill of −1 exposes outputs that are never written. The sign is tested separately below
    // because −0 compares equal to 0.
    std::fill(std::begin(out), std::end(out), -1.0f);
    simd.vDownsample(input, 2, input, 0, out, 20);
    for (float v : out)
        EXPECT_TRUE(v == 0.0f && !std::signbit(v));
}
