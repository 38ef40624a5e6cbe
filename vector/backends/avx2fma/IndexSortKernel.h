#pragma once

// The permutation that sorts values, by the standard library's (unstable) introsort over
// an index array; the values are never moved.

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
// A NaN orders after every number in both directions: the comparison stays a strict weak
// ordering, which the sort needs to stay inside the array. Without NaN the comparisons, and
// so the permutation, are those of plain < and >.
template <typename T>
void sortIndexKernel(const T* values, int* idx, unsigned n, bool ascending)
{
    std::iota(idx, idx + n, 0);
    auto before = [=](int a, int b) {
        const T va = values[a], vb = values[b];
        if (std::isnan(va) || std::isnan(vb))
            return !std::isnan(va);
        return ascending ? va < vb : va > vb;
    };
    std::sort(idx, idx + n, before);
}
} // namespace
