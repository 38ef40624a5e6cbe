#pragma once

// The permutation that sorts values, by the standard library's (unstable) introsort over
// an index array; the values are never moved.

#include <algorithm>

namespace
{
// A NaN orders after every number in both directions, so the comparison stays a strict weak
// ordering, which the sort needs to stay inside the array; equal values keep their index
// order, so every backend gives the same permutation.
template <typename T>
void sortIndexKernel(const T* values, int* idx, unsigned n, bool ascending)
{
    for (unsigned i = 0; i < n; ++i)
        idx[i] = int(i);
    auto before = [=](int a, int b) {
        const T va = values[a], vb = values[b];
        const bool nanA = va != va, nanB = vb != vb;
        if (nanA || nanB)
            return nanA != nanB ? nanB : a < b;
        if (ascending ? va < vb : va > vb)
            return true;
        return !(ascending ? vb < va : vb > va) && a < b;
    };
    std::sort(idx, idx + n, before);
}
} // namespace
