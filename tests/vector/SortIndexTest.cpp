// Index sort: a permutation that orders the values, which stay where they are.
#include "SupportedBackends.h"
#include "VectorTestSupport.h"

#include <algorithm>

namespace
{
// Runs vSortIndex on the backends from supportedBackends and judges the index array it fills.
// checkSort feeds it random data with ties, in both directions, and its checks build on one
// another: the values must be untouched, the indices must form a permutation, and only then are
// values read through them. The two tests add a worked three-value case and a NaN case.
template <typename T>
void checkSort(const QVNSIMD& simd)
{
    for (unsigned n : { 0u, 1u, 2u, 7u, 33u, 500u })
        for (bool ascending : { true, false })
        {
            SCOPED_TRACE(::testing::Message() << typeName<T>() << " n=" << n << (ascending ? " up" : " down"));
            auto values = randomValues<T>(n, n);
            for (unsigned i = 3; i < n; i += 7)
                values[i] = values[i - 3]; // ties
            const auto before = values;
            // The extra slot holds -7, which is no valid index, so a write past n shows at idx[n].
            std::vector<int> idx(n + 1, -7);
            simd.vSortIndex(values.data(), idx.data(), n, ascending);
            EXPECT_EQ(values, before);
            EXPECT_EQ(idx[n], -7);
            std::vector<int> seen(idx.begin(), idx.begin() + n);
            std::sort(seen.begin(), seen.end());
            // This fatal check comes first because the loop below reads values through idx; a bad
            // index must end the function here.
            for (unsigned i = 0; i < n; ++i)
                ASSERT_EQ(seen[i], int(i)) << "a permutation";
            // Only a strict reversal fails, so tied values may come in either order.
            for (unsigned i = 1; i < n; ++i)
                ASSERT_FALSE(ascending ? values[idx[i]] < values[idx[i - 1]] : values[idx[i]] > values[idx[i - 1]]) << i;
        }
}
} // namespace

TEST(SortIndex, OrdersTheIndicesNotTheValues)
{
    for (const auto& backend : supportedBackends())
    {
        SCOPED_TRACE(backend.name);
        checkSort<float>(*backend.simd);
        checkSort<double>(*backend.simd);
        const float v[] = { 3, 1, 2 };
        int idx[3];
        backend.simd->vSortIndex(v, idx, 3, true);
        EXPECT_EQ(idx[0], 1);
        EXPECT_EQ(idx[1], 2);
        EXPECT_EQ(idx[2], 0);
        backend.simd->vSortIndex(v, idx, 3, false);
        EXPECT_EQ(idx[0], 0);
        EXPECT_EQ(idx[1], 2);
        EXPECT_EQ(idx[2], 1);
    }
}

// NaN is outside the contract, but must not take the sort outside the index array.
TEST(SortIndex, NaNValuesStayInsideTheArray)
{
    for (const auto& backend : supportedBackends())
    {
        if (backend.name.find("QVNSSE41") != std::string::npos)
            continue; // the reference backend leaves NaN to the caller
        std::vector<double> values = randomValues<double>(300, 4);
        for (unsigned i = 0; i < values.size(); i += 3)
            values[i] = std::numeric_limits<double>::quiet_NaN();
        std::vector<int> idx(300);
        backend.simd->vSortIndex(values.data(), idx.data(), 300, true);
        // Comparisons with NaN give no usable order, so only the set of indices is checked: 0 to
        // 299, once each.
        std::sort(idx.begin(), idx.end());
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(idx[i], i) << backend.name;
    }
}
