// Biquad cascades: the operation of every backend against a direct-form reference across
// blocks that carry state, and the filter classes that own coefficients and state.
#include "PerBackend.h"
#include "VectorTestSupport.h"

#include "vector/QVNVector.h"
#include "vector/vQVN_biquad.h"

namespace
{
// Stable sections: (b0, b1, b2, a1, a2) each.
const std::vector<std::vector<double>> kSections = {
    { 0.2, 0.4, 0.2, -0.6, 0.25 },
    { 1.0, -1.8, 0.9, -1.5, 0.7 },
    { 0.5, 0.0, -0.5, 0.3, -0.1 },
};

// Lays out six values per stage: b0, b1, b2, 1, a1, a2. The sections are taken from kSections by
// index, so stages must not exceed the three defined there.
template <typename T>
std::vector<T> stageCoefficients(unsigned stages)
{
    std::vector<T> c;
    for (unsigned s = 0; s < stages; ++s)
    {
        const auto& k = kSections[s];
        // The constant 1 fills slot 3, which moves a1 and a2 to slots 4 and 5. Both reference
        // filters below index them there and skip slot 3.
        for (double v : { k[0], k[1], k[2], 1.0, k[3], k[4] })
            c.push_back(T(v));
    }
    return c;
}

// Direct form I in long double: y = b0·x + b1·x1 + b2·x2 − a1·y1 − a2·y2 per stage.
template <typename T>
std::vector<long double> directForm(const std::vector<T>& x, const std::vector<T>& c, unsigned stages)
{
    // Samples are widened to long double, but the coefficients remain the ones already rounded to
    // T. Any difference from the operation is then due to its arithmetic, not to other
    // coefficients.
    std::vector<long double> signal(x.begin(), x.end());
    for (unsigned s = 0; s < stages; ++s)
    {
        const T* k = c.data() + 6 * s;
        long double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        // The whole signal passes through one stage before the next begins. That equals cascading
        // sample by sample, because a stage depends only on its own history and its input.
        for (auto& v : signal)
        {
            const long double y = k[0] * v + k[1] * x1 + k[2] * x2 - k[4] * y1 - k[5] * y2;
            // The order matters: x2 takes the old x1 before x1 takes v, and likewise for y.
            // Storing y in v has to wait until x1 has saved the input.
            x2 = x1, x1 = v, y2 = y1, y1 = y;
            v = y;
        }
    }
    return signal;
}

// The operation's own recursion, sample by sample: transposed direct form II; a fused
// backend computes each product-and-sum pair with one rounding, y·a2 rounded on its own.
template <typename T>
std::vector<T> transposedForm(std::vector<T> x, const std::vector<T>& c, unsigned stages, bool fused)
{
    // Each stage owns two state values, z[2s] and z[2s + 1], starting from silence. The samples
    // arrive by value, so the caller's input is kept.
    std::vector<T> z(2 * stages, T(0));
    for (auto& v : x)
        for (unsigned s = 0; s < stages; ++s)
        {
            const T* k = c.data() + 6 * s;
            if (fused)
            {
                // The output needs just b0 and the first state value. For the first section and an
                // impulse, y = 0.2 and z becomes 0.4 + 0.6 · 0.2 = 0.52 and 0.2 − 0.25 · 0.2 =
                // 0.15, so the next output is 0.52, as in the direct form.
                const T y = std::fma(v, k[0], z[2 * s]);
                // This reads z[2s + 1] from the previous sample, so it must come before the next
                // line replaces that value.
                z[2 * s] = std::fma(-y, k[4], std::fma(v, k[1], z[2 * s + 1]));
                z[2 * s + 1] = std::fma(k[2], v, -(y * k[5]));
                v = y;
                continue;
            }
            // The unfused path has the same recursion and the same update order; only the rounding
            // of each product is separate.
            const T y = k[0] * v + z[2 * s];
            z[2 * s] = (v * k[1] + z[2 * s + 1]) - k[4] * y;
            z[2 * s + 1] = k[2] * v - k[5] * y;
            v = y;
        }
    return x;
}

// Filters one signal in consecutive blocks, in place, and compares it with references that run
// over the whole signal at once. A state value lost or altered at a block boundary shows as a
// difference from there on.
template <typename T>
void checkAcrossBlocks(const QVNSIMD& simd, bool fused)
{
    // The lengths add up to 287 samples and mix an empty block, a single sample, odd counts and a
    // long run. The empty block must leave both samples and state alone.
    const unsigned blocks[] = { 0, 1, 7, 64, 13, 2, 200 };
    unsigned total = 0;
    for (unsigned b : blocks)
        total += b;
    const auto input = randomValues<T>(total, 21, T(-1), T(1));
    for (unsigned stages : { 1u, 2u, 3u })
    {
        SCOPED_TRACE(::testing::Message() << typeName<T>() << " stages=" << stages);
        const auto c = stageCoefficients<T>(stages);
        // The state is zeroed once per stage count and then carried through all blocks; resetting
        // it inside the loop would break the match with the references.
        std::vector<T> state(2 * stages, T(0)), x = input;
        unsigned at = 0;
        for (unsigned b : blocks)
        {
            simd.vBiquadProcess(x.data() + at, b, c.data(), state.data(), stages);
            at += b;
        }
        // transposedForm repeats the operation's own roundings and so allows a strict comparison.
        // The direct form rounds elsewhere, hence the tolerance of 1e-4 for float and 1e-12 for
        // double.
        EXPECT_TRUE(sameValues(transposedForm(input, c, stages, fused).data(), x.data(), total));
        const auto direct = directForm(input, c, stages);
        for (unsigned i = 0; i < total; ++i)
            ASSERT_NEAR(double(direct[i]), double(x[i]), sizeof(T) == 4 ? 1e-4 : 1e-12) << i;
    }
}
} // namespace

class Biquad : public PerBackend
{
};
QVN_INSTANTIATE_PER_BACKEND(Biquad);

TEST_P(Biquad, CascadesMatchTheDirectFormAcrossBlocks)
{
    checkAcrossBlocks<float>(simd, backend.fused);
    checkAcrossBlocks<double>(simd, backend.fused);
}

TEST(ExportedBiquad, ProcessWithoutStagesLeavesTheData)
{
    std::vector<float> data { 1, 2, 3 };
    // With zero stages there are no coefficients or state to read, so null pointers have to be
    // accepted for both.
    vQVN_vBiquadProcess(data.data(), 3, nullptr, nullptr, 0);
    EXPECT_EQ(data, (std::vector<float> { 1, 2, 3 }));
    const auto c = stageCoefficients<double>(1);
    std::vector<double> state(2, 0.0), impulse { 1, 0, 0 };
    vQVN_vBiquadProcess(impulse.data(), 3, c.data(), state.data(), 1);
    // The first output is 0.2 · 1 + 0, which involves no rounding, so an exact comparison holds
    // whether or not the product is fused.
    EXPECT_EQ(impulse[0], 0.2);
}

// The sample type of a filter class.
template <typename Filter>
struct SampleOf;
// Matching Filter<T> against a template parameter recovers T from the filter type. The primary
// template stays undefined, so a type of another form fails to compile.
template <template <typename> class Filter, typename T>
struct SampleOf<Filter<T>>
{
    using type = T;
};

template <typename Filter>
class BiquadFilter : public ::testing::Test
{
};
using FilterKinds = ::testing::Types<vQVN_biquad::Biquad<float>, vQVN_biquad::Scalar<double>,
                                     vQVN_biquad::Vectorized<float>, vQVN_biquad::Vectorized<double>>;
TYPED_TEST_SUITE(BiquadFilter, FilterKinds);

TYPED_TEST(BiquadFilter, ResponsesOfSimpleSections)
{
    using T = typename SampleOf<TypeParam>::type;
    // The constructor argument is the capacity in stages. Each stage has two state values, hence a
    // maximum of 4, while the length in use stays 0 until coefficients are set.
    TypeParam unused(2);
    EXPECT_EQ(unused.getDelayLength(), 0u);
    EXPECT_EQ(unused.getMaxDelayLength(), 4u);
    std::vector<T> block { 3, -1, 2 };
    unused.process(block.data(), 3);
    EXPECT_EQ(block, (std::vector<T> { 3, -1, 2 })) << "no stage in use";

    struct Case
    {
        unsigned stages;
        // The filter classes take five values per stage (b0, b1, b2, a1, a2), without the constant
        // 1 that the raw operation expects in slot 3.
        std::vector<double> coefficients;
        std::vector<T> impulseResponse;
    };
    // The sections are the identity, a two-point average, a feedback of one half (y = x + 0.5·y1,
    // so 1, 0.5, 0.25, 0.125) and two cascaded sums, whose impulse response is 1, 2, 1. All of
    // these values are exact in binary, which permits EXPECT_EQ.
    const Case cases[] = {
        { 1, { 1, 0, 0, 0, 0 }, { 1, 0, 0, 0 } },
        { 1, { 0.5, 0.5, 0, 0, 0 }, { 0.5, 0.5, 0, 0 } },
        { 1, { 1, 0, 0, -0.5, 0 }, { 1, 0.5, 0.25, 0.125 } },
        { 2, { 1, 1, 0, 0, 0, 1, 1, 0, 0, 0 }, { 1, 2, 1, 0 } },
    };
    for (const auto& c : cases)
    {
        TypeParam filter(3);
        auto coefficients = c.coefficients;
        filter.setCoefficients(c.stages, coefficients.data());
        std::vector<T> x { 1, 0, 0, 0 };
        // Two samples go through process, one through processSample and one through process again,
        // so both entry points must share the same state.
        filter.process(x.data(), 2);
        filter.processSample(&x[2]);
        filter.process(x.data() + 3, 1);
        EXPECT_EQ(x, c.impulseResponse) << c.stages << " stages, blocks and single samples";
        filter.process(x.data(), 0);
    }
}

TYPED_TEST(BiquadFilter, StateAcrossCoefficientChangesCopiesAndClears)
{
    using T = typename SampleOf<TypeParam>::type;
    auto two = stageCoefficients<double>(2);
    std::vector<double> five;
    // Drops slot 3 of each six-value stage to get the five-value layout the filter classes take.
    for (unsigned s = 0; s < 2; ++s)
        for (unsigned k : { 0u, 1u, 2u, 4u, 5u })
            five.push_back(two[6 * s + k]);

    TypeParam filter(3);
    filter.setCoefficients(2, five.data());
    auto signal = randomValues<T>(20, 4);
    filter.process(signal.data(), 20);
    // The buffer has room for three stages and is prefilled with −1, so a slot that getDelays
    // leaves alone can be told from one written as zero.
    std::vector<T> delays(6, T(-1));
    filter.getDelays(delays.data());
    EXPECT_NE(delays[0], T(0));
    EXPECT_NE(delays[2], T(0));
    EXPECT_EQ(delays[4], T(-1)) << "only the stages in use are written";

    filter.setCoefficients(2, five.data());
    std::vector<T> same(6, T(-1));
    filter.getDelays(same.data());
    EXPECT_EQ(same, delays) << "the same stage count keeps the state";

    TypeParam copy(filter);
    // This target has a smaller capacity than its source, so assignment has to bring over the
    // capacity along with coefficients and state.
    TypeParam assigned(1);
    assigned = filter;
    auto more = randomValues<T>(16, 5);
    auto a = more, b = more, c = more;
    // The original runs first. If the copies shared its state, they would start 16 samples later
    // and their outputs would differ.
    filter.process(a.data(), 16);
    copy.process(b.data(), 16);
    assigned.process(c.data(), 16);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);

    // Two stages down to one and back: the second stage's state was cleared, the first kept.
    std::vector<T> before(6, T(-1)), after(6, T(-1));
    // State is captured before the stage count changes, as the reference for what the first stage
    // must keep.
    filter.getDelays(before.data());
    filter.setCoefficients(1, five.data());
    filter.setCoefficients(2, five.data());
    filter.getDelays(after.data());
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], T(0));
    EXPECT_EQ(after[3], T(0));

    TypeParam other(3);
    // The state is copied while no stage is in use here. Setting two stages afterwards must keep
    // the first stage's values; the comparison also expects the last two slots to stay at −1.
    other.copyDelays(filter);
    std::vector<T> copied(6, T(-1));
    other.setCoefficients(2, five.data());
    other.getDelays(copied.data());
    EXPECT_EQ(copied, after);

    filter.clear();
    filter.getDelays(delays.data());
    EXPECT_EQ(delays[0], T(0));
    EXPECT_EQ(delays[1], T(0));

    // In contrast to a filter with stages in use, an idle one fills the whole capacity: all six
    // slots change from 5 to 0.
    TypeParam idle(3);
    std::vector<T> zeros(6, T(5));
    idle.getDelays(zeros.data());
    EXPECT_EQ(zeros, std::vector<T>(6, T(0))) << "no stage in use writes every state value as zero";
}

// Requests beyond the capacity would write past the filter's arrays: more stages are
// refused, and state from a larger filter is taken only as far as this one holds it.
TYPED_TEST(BiquadFilter, CapacityIsNeverExceeded)
{
    using T = typename SampleOf<TypeParam>::type;
    TypeParam small(1);
    // Fifteen values are three stages of five, so the refused request is well formed apart from
    // its stage count.
    std::vector<double> coefficients(15, 0.5);
    small.setCoefficients(3, coefficients.data());
    // A refused request leaves no stage in use instead of cutting the cascade to the one stage
    // that fits, so processing then passes the samples through.
    EXPECT_EQ(small.getDelayLength(), 0u);
    std::vector<T> x { 1, 2 };
    small.process(x.data(), 2);
    EXPECT_EQ(x, (std::vector<T> { 1, 2 }));

    TypeParam large(3);
    large.setCoefficients(3, coefficients.data());
    auto signal = randomValues<T>(8, 9);
    large.process(signal.data(), 8);
    std::vector<T> largeDelays(6);
    large.getDelays(largeDelays.data());
    // One stage fits, so this request is accepted and the copy that follows can be read back.
    small.setCoefficients(1, coefficients.data());
    small.copyDelays(large);
    // The buffer holds just the two values of one stage, so getDelays must not write the larger
    // filter's six.
    std::vector<T> smallDelays(2);
    small.getDelays(smallDelays.data());
    EXPECT_EQ(smallDelays[0], largeDelays[0]);
    EXPECT_EQ(smallDelays[1], largeDelays[1]);
}
