// Table look-up and interpolation of QVNAVX2FMA and QVNAVX512F: the exact block and tail
// formulas, split where each backend's block step says.
#include "FusedShapes.h"
#include "VectorTestSupport.h"

#include <algorithm>
#include <functional>

namespace
{
// A NaN in p makes the comparison false and yields q, so the operand order decides what a NaN
// index becomes.
template <typename T>
T greaterOf(T p, T q)
{
    return p > q ? p : q;
}

// Here too a NaN in p yields q, and so do equal operands.
template <typename T>
T lesserOf(T p, T q)
{
    return p < q ? p : q;
}

// Reference formulas for one position, in a block and a tail version that may differ in the last
// bit. The table is held by reference and must outlive the model; the slopes need two entries and
// the quadratic forms three.
template <typename T>
struct TableModel
{
    const std::vector<T>& tab;
    T last() const { return T(tab.size() - 1); }
    // At the last entry the upper neighbour is the entry itself, so the difference is zero and
    // nothing past the table is read.
    T upper(long k) const { return tab[std::min<long>(k + 1, long(tab.size()) - 1)]; }

    // The position is clamped first. With 37 entries, t = 40 becomes 36 with fraction 0 and gives
    // tab[36]; a NaN becomes 0 and gives tab[0].
    T tabiBlock(T t) const
    {
        const T c = lesserOf(greaterOf(t, T(0)), last());
        const T kf = std::trunc(c);
        const long k = long(kf);
        const T lo = tab[k];
        return std::fma(c - kf, upper(k) - lo, lo);
    }

    // Valid only for 0 ≤ t < last(), where tab[k + 1] exists. It weighs both entries instead of
    // scaling their difference as the block part does.
    T inside(T t) const
    {
        const T kf = std::trunc(t);
        const long k = long(kf);
        const T f = t - kf;
        return std::fma(T(1) - f, tab[k], f * tab[k + 1]);
    }

    // A NaN fails both comparisons and ends at the last entry.
    T tabiTail(T t) const { return t < T(0) ? tab[0] : (t < last() ? inside(t) : tab.back()); }

    T s0() const { return tab[1] - tab[0]; }
    T s1() const { return tab.back() - tab[tab.size() - 2]; }

    // Adds a linear term e to the clamped look-up, and e is zero inside the table. With 37
    // entries, t = −2 gives e = −2 · s0() on top of tab[0], and t = 38 gives e = 2 · s1() on top
    // of tab[36].
    T extrpBlock(T t) const
    {
        const T p = greaterOf(t, T(0));
        const T c = lesserOf(p, last());
        const T kf = std::trunc(c);
        const long k = long(kf);
        const T f = c - kf;
        const T e = std::fma(s1(), t - lesserOf(t, last()), s0() * (t - p));
        const T lo = tab[k];
        return std::fma(f, upper(k) - lo, lo + e);
    }

    // Outside the table a single fused step extends the end slope, so the sum is rounded once.
    T extrpTail(T t) const
    {
        if (t < T(0))
            return std::fma(t, s0(), tab[0]);
        if (t < last())
            return inside(t);
        return std::fma(t - last(), s1(), tab.back());
    }

    // Parabola through three neighbours, with k at least 1 so that tab[k − 1] exists. Positions
    // below 1 extend the first parabola: x = −1 gives k = 1, f = −2 and 3 · tab[0] − 3 · tab[1] +
    // tab[2].
    T quadBlock(T x) const
    {
        const T kf = greaterOf(std::trunc(x), T(1));
        const long k = long(kf);
        const T f = x - kf, g = f * f;
        const T s = std::fma(g - f, tab[k - 1], (f + g) * tab[k + 1]);
        return std::fma(T(0.5), s, std::fma(-g, tab[k], tab[k]));
    }

    T quadTail(T x) const
    {
        // Converting a NaN to an integer is undefined in C++, so it is replaced first. The index
        // becomes 1 and the NaN still reaches the result through f.
        const long k = std::max<long>(std::isnan(x) ? long(INT32_MIN) : long(std::trunc(x)), 1);
        const T f = x - T(k), g = f * f;
        const T s = std::fma(g - f, tab[k - 1], (f + g) * tab[k + 1]);
        // The centre term rounds 1 − g and its product separately, where the block part fuses
        // them.
        return std::fma(s, T(0.5), (T(1) - g) * tab[k]);
    }
};

// Block steps of vTabi and vTabiExtrp, and of vInterpQuad.
unsigned linearStep(FusedShape shape, bool isFloat)
{
    // Only doubles on AVX2FMA step by 16.
    return isFloat || shape == FusedShape::AVX512F ? 32 : 16;
}
// Unlike the linear step, this one does not depend on the backend.
unsigned quadraticStep(bool isFloat) { return isFloat ? 32 : 16; }

template <typename T>
void checkTables(const SupportedBackend& backend)
{
    const QVNSIMD& simd = *backend.simd;
    const FusedShape shape = fusedShapeOf(backend);
    const bool isFloat = sizeof(T) == 4;
    const unsigned entries = 37;
    const auto tab = randomValues<T>(entries, 3, T(-4), T(4));
    const TableModel<T> model { tab };
    // The sizes lie on and around multiples of 16 and 32, so runs with only a tail, only blocks
    // and both occur.
    for (unsigned n : { 0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 40u, 64u, 97u, 300u })
        for (unsigned offset : { 0u, 1u })
        {
            SCOPED_TRACE(::testing::Message() << typeName<T>() << " n=" << n << " offset " << offset);
            // Indices below, inside and beyond the table, whole ones and the last one among them.
            auto inputs = randomValues<T>(n, n + 5, T(-4), T(entries + 3));
            // These whole values run from −1 to at most 37, one past the last index.
            for (unsigned i = 0; i < n; i += 5)
                inputs[i] = T(i % (entries + 2)) - T(1);
            OffsetBuffer<T> a(n, offset), x(n, offset), out(n, offset), table(entries, offset);
            std::copy(inputs.begin(), inputs.end(), a.data());
            std::copy(tab.begin(), tab.end(), table.data());
            const T scale = T(1.25), bias = T(-0.5);
            // Quadratic positions stay below the last entry's index.
            for (unsigned i = 0; i < n; ++i)
                x[i] = std::clamp(inputs[i], T(-1), T(entries - 2) + T(0.5));

            // One operation with its two formulas; input(i) gives the position after scale and
            // bias, where the operation has them.
            struct Run
            {
                const char* name;
                std::function<void()> call;
                std::function<T(T)> block, tail;
                std::function<T(unsigned)> input;
                unsigned step;
            };
            // The lambdas refer to this iteration's buffers, and all three calls write to out, so
            // each result is checked before the next call.
            const Run runs[] = {
                { "vTabi", [&] { simd.vTabi(a.data(), scale, bias, table.data(), entries, out.data(), n); },
                  [&](T t) { return model.tabiBlock(t); }, [&](T t) { return model.tabiTail(t); },
                  [&](unsigned i) { return std::fma(inputs[i], scale, bias); }, linearStep(shape, isFloat) },
                { "vTabiExtrp", [&] { simd.vTabiExtrp(a.data(), scale, bias, table.data(), entries, out.data(), n); },
                  [&](T t) { return model.extrpBlock(t); }, [&](T t) { return model.extrpTail(t); },
                  [&](unsigned i) { return std::fma(inputs[i], scale, bias); }, linearStep(shape, isFloat) },
                { "vInterpQuad", [&] { simd.vInterpQuad(table.data(), x.data(), out.data(), n); },
                  [&](T p) { return model.quadBlock(p); }, [&](T p) { return model.quadTail(p); },
                  [&](unsigned i) { return x[i]; }, quadraticStep(isFloat) },
            };
            for (const auto& run : runs)
            {
                SCOPED_TRACE(run.name);
                run.call();
                // With 40 elements and a step of 32, elements 32 to 39 are held to the tail
                // formula.
                const unsigned tailStart = blockEnd(n, run.step);
                for (unsigned i = 0; i < n; ++i)
                {
                    const T t = run.input(i);
                    const T expected = i < tailStart ? run.block(t) : run.tail(t);
                    ASSERT_TRUE(sameValue(expected, out[i])) << "element " << i << " at " << t;
                }
            }
        }
}
} // namespace

TEST(FusedTables, FollowTheBlockAndTailFormulas)
{
    for (const auto& backend : supportedBackends())
    {
        if (fusedShapeOf(backend) == FusedShape::None)
            continue;
        SCOPED_TRACE(backend.name);
        checkTables<float>(backend);
        checkTables<double>(backend);
    }
}

// A NaN index reads tab[0] in the block part and tab[M−1] in the tail: 40 floats put
// elements 32 to 39 in the tail of both FMA backends.
TEST(FusedTables, NaNIndexEndsByPart)
{
    for (const auto& backend : supportedBackends())
    {
        if (fusedShapeOf(backend) == FusedShape::None)
            continue;
        SCOPED_TRACE(backend.name);
        const float tab[] = { 5, 6, 7 };
        // Scale 1 and bias 0 leave the NaN as it is, and the three distinct entries tell which one
        // was read.
        std::vector<float> in(40, std::numeric_limits<float>::quiet_NaN()), out(40);
        backend.simd->vTabi(in.data(), 1.0f, 0.0f, tab, 3, out.data(), 40);
        for (unsigned i = 0; i < 40; ++i)
            EXPECT_EQ(out[i], i < 32 ? 5.0f : 7.0f) << i;
    }
}
