// Index sorting: sortIndex of WidthIndependent.h, scalar code, so every class gives the same
// permutation.
#include "vector/backends/sse41/SSE41Backend.h"

void Backend::vSortIndex(const float* values, int* indices, unsigned n, bool ascending) const
{
    sortIndex(values, indices, n, ascending);
}
void Backend::vSortIndex(const double* values, int* indices, unsigned n, bool ascending) const
{
    sortIndex(values, indices, n, ascending);
}
