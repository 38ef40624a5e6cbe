// Index sort.
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/IndexSortKernel.h"

void QVNAVX2FMA::vSortIndex(const float* values, int* indices, unsigned n, bool ascending) const
{
    sortIndexKernel(values, indices, n, ascending);
}
void QVNAVX2FMA::vSortIndex(const double* values, int* indices, unsigned n, bool ascending) const
{
    sortIndexKernel(values, indices, n, ascending);
}
