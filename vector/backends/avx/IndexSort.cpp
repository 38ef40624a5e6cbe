// Index sorting, in scalar code: both classes give the same permutation.
#include "vector/backends/avx/AVXBackend.h"

#include <algorithm>

namespace
{
// Equal values keep their index order and NaNs go last in either direction, so the order
// is strict and weak and the sort never walks outside the index array; every backend
// gives the same permutation. The comparator's type is local to this unit, and with it
// every instantiation of the sort.
template <typename T>
void sortIndex(const T* values, int* indices, unsigned n, bool ascending)
{
    for (unsigned i = 0; i < n; ++i)
        indices[i] = int(i);
    std::sort(indices, indices + n, [values, ascending](int x, int y) {
        const T a = values[x], b = values[y];
        const bool aNaN = isNaN(a), bNaN = isNaN(b);
        if (aNaN || bNaN)
            return aNaN == bNaN ? x < y : bNaN;
        if (a != b)
            return ascending ? a < b : a > b;
        return x < y;
    });
}
} // namespace

void Backend::vSortIndex(const float* values, int* indices, unsigned n, bool ascending) const
{
    sortIndex(values, indices, n, ascending);
}
void Backend::vSortIndex(const double* values, int* indices, unsigned n, bool ascending) const
{
    sortIndex(values, indices, n, ascending);
}
