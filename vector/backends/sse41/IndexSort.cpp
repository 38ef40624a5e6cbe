// Index sorting of the SSE4.1 implementation.
#include "vector/backends/sse41/SSE41Backend.h"

#include <algorithm>

namespace
{
// Equal values keep their index order and NaNs go last in either direction, so the order
// is strict and weak: the sort never walks outside the index array.
template <typename T>
void sortIndex(const T* values, int* indices, unsigned n, bool ascending)
{
    for (unsigned i = 0; i < n; ++i)
        indices[i] = int(i);
    // The comparison is a local type, so the sort's code stays local to this unit.
    std::sort(indices, indices + n, [values, ascending](int x, int y) {
        const T a = values[x], b = values[y];
        const bool aNaN = a != a, bNaN = b != b;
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
