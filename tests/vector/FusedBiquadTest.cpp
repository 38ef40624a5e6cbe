// Biquad cascades of QVNAVX2FMA and QVNAVX512F: the fused transposed-direct-form recursion,
// bit for bit, block by block.
#include "FusedShapes.h"
#include "VectorTestSupport.h"

namespace
{
// Each sample runs through all stages before the next one, so the result does not depend on how a
// signal is cut, as long as d is passed on. A stage owns six coefficients and two delays; k[3] is
// never read.
template <typename T>
void modelBiquad(std::vector<T>& x, const std::vector<T>& c, std::vector<T>& d, unsigned stages)
{
    for (T& sample : x)
    {
        T v = sample;
        for (unsigned s = 0; s < stages; ++s)
        {
            const T* k = c.data() + 6 * s;
            T* z = d.data() + 2 * s;
            const T y = std::fma(k[0], v, z[0]);
            const T t = std::fma(k[1], v, z[1]);
            // t already holds the old z[1], so both delays can be overwritten here.
            z[0] = std::fma(-y, k[4], t);
            // The product y * k[5] is rounded on its own before the fused step, which settles the
            // last bit.
            z[1] = std::fma(k[2], v, -(y * k[5]));
            v = y;
        }
        sample = v;
    }
}

template <typename T>
void checkBiquad(const SupportedBackend& backend)
{
    const unsigned stages = 3;
    // Stable sections: small feedback coefficients.
    auto c = randomValues<T>(6 * stages, 9, T(-0.4), T(0.4));
    for (unsigned s = 0; s < stages; ++s)
        c[6 * s + 3] = T(1);
    auto signal = randomValues<T>(301, 10);
    std::vector<T> expected = signal, state(2 * stages, T(0));
    modelBiquad(expected, c, state, stages);

    // The delays start at zero and carry over between the calls below.
    std::vector<T> out = signal, delays(2 * stages, T(0));
    // Blocks of uneven sizes continue the same signal.
    unsigned done = 0;
    // The sizes add up to 301, the whole signal; the empty block must leave samples and delays
    // alone.
    for (unsigned block : { 0u, 1u, 17u, 64u, 219u })
    {
        backend.simd->vBiquadProcess(out.data() + done, block, c.data(), delays.data(), stages);
        done += block;
    }
    for (unsigned i = 0; i < signal.size(); ++i)
    {
        ASSERT_TRUE(sameValue(expected[i], out[i])) << typeName<T>() << " sample " << i;
    }
}
} // namespace

TEST(FusedBiquad, CascadeInBlocksEqualsTheRecursion)
{
    for (const auto& backend : supportedBackends())
    {
        if (fusedShapeOf(backend) == FusedShape::None)
            continue;
        SCOPED_TRACE(backend.name);
        checkBiquad<float>(backend);
        checkBiquad<double>(backend);
    }
}

TEST(FusedBiquad, ImpulseThroughOneStage)
{
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        // The fourth coefficient, 7.0, enters none of the expected values.
        const double c[] = { 0.5, 0.25, 0.125, 7.0, -0.3, 0.2 };
        double x[] = { 1, 0, 0 }, d[] = { 0, 0 };
        backend.simd->vBiquadProcess(x, 3, c, d, 1);
        EXPECT_EQ(x[0], 0.5);
        // The product 0.3 · 0.5 is exact, so separate rounding gives the same value as a fused
        // step.
        EXPECT_EQ(x[1], std::fma(0.3, 0.5, 0.25)) << "b1 − a1·b0 rounded once";
        // With zero stages the sample and the delays must come back unchanged.
        double untouched[] = { 3 }, state[] = { 9, 9 };
        backend.simd->vBiquadProcess(untouched, 1, c, state, 0);
        EXPECT_EQ(untouched[0], 3);
        EXPECT_EQ(state[0], 9);
    }
}
