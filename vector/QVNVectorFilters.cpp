// Table reads, down-sampling, index sorting and biquads of the exported API that forward to
// the current implementation.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

// Passes table reads, down-sampling, index sorting and biquads to the object behind gQVNSIMD,
// which must be set before any of these calls. Most functions forward their arguments unchanged.
// Sorting first reduces its enum to a flag, and the biquads return early when there is no stage to
// run. Filter state belongs to the caller, who passes it in again for each block.
void vQVN_vTabi(const double* a, double scale, double offset, const double* table, unsigned m, double* out,
                unsigned n)
{
    gQVNSIMD->vTabi(a, scale, offset, table, m, out, n);
}

void vQVN_vDownsample(const float* a, int factor, const float* f, unsigned taps, float* out, unsigned n)
{
    gQVNSIMD->vDownsample(a, factor, f, taps, out, n);
}
void vQVN_vDownsample(const double* a, int factor, const double* f, unsigned taps, double* out, unsigned n)
{
    gQVNSIMD->vDownsample(a, factor, f, taps, out, n);
}
void vQVN_vDownsample2(const float* a1, const float* a2, int factor, const float* f, unsigned taps, float* out1,
                       float* out2, unsigned n)
{
    gQVNSIMD->vDownsample2(a1, a2, factor, f, taps, out1, out2, n);
}
void vQVN_vDownsample2(const double* a1, const double* a2, int factor, const double* f, unsigned taps, double* out1,
                       double* out2, unsigned n)
{
    gQVNSIMD->vDownsample2(a1, a2, factor, f, taps, out1, out2, n);
}

// Only vQVN_vSortIndex_Ascending sets the flag; any other value of type asks for the opposite
// order.
void vQVN_vSortIndex(const float* a, int* index, unsigned n, vQVN_vSortIndex_Type type)
{
    gQVNSIMD->vSortIndex(a, index, n, type == vQVN_vSortIndex_Ascending);
}
void vQVN_vSortIndex(const double* a, int* index, unsigned n, vQVN_vSortIndex_Type type)
{
    gQVNSIMD->vSortIndex(a, index, n, type == vQVN_vSortIndex_Ascending);
}

void vQVN_vBiquadProcess(float* data, unsigned n, const float* coefficients, float* state, unsigned stages)
{
    // A cascade without stages leaves data and state untouched, and the implementation never sees
    // a stage count of zero. An empty block with stages is still forwarded.
    if (stages == 0)
        return;
    gQVNSIMD->vBiquadProcess(data, n, coefficients, state, stages);
}
void vQVN_vBiquadProcess(double* data, unsigned n, const double* coefficients, double* state, unsigned stages)
{
    if (stages == 0)
        return;
    gQVNSIMD->vBiquadProcess(data, n, coefficients, state, stages);
}
