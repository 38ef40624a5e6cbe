// Index sort.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/IndexSortKernel.h"

// Overwrites indices with positions into values: 3, 1, 2 in ascending order give 1, 2, 0.
void Backend::vSortIndex(const float* values, int* indices, unsigned n, bool ascending) const
{
    sortIndexKernel(values, indices, n, ascending);
}
void Backend::vSortIndex(const double* values, int* indices, unsigned n, bool ascending) const
{
    sortIndexKernel(values, indices, n, ascending);
}
