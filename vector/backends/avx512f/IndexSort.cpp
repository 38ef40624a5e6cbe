// Index sort.
#include "vector/backends/avx512f/QVNAVX512F.h"
#include "vector/backends/avx2fma/IndexSortKernel.h"

// Both overloads hand the job to one shared kernel; values are passed as const, so the results go
// to indices.
void QVNAVX512F::vSortIndex(const float* values, int* indices, unsigned n, bool ascending) const
{
    sortIndexKernel(values, indices, n, ascending);
}
void QVNAVX512F::vSortIndex(const double* values, int* indices, unsigned n, bool ascending) const
{
    sortIndexKernel(values, indices, n, ascending);
}
