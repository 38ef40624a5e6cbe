// Reductions and yes/no tests of the exported API.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

#include "vector/platform/QVNPlatformVector.h"

#include <cmath>

namespace
{
// First position in a forward scan, or the last occurrence found by scanning backwards
// from a[n − 1]: the backward index (zero or negative) is added to n − 1.
template <typename T, typename Routine>
void extremeIndex(Routine routine, const T* a, T* out, int* index, vQVN_Index_Location where, unsigned n)
{
    // Starts at zero so that the conversions below read a defined value even if the routine does
    // not write one.
    long at = 0;
    if (where == vQVN_Index_First)
    {
        // With stride 1 the reported index is already the position in a.
        routine(a, 1, out, &at, n);
        *index = static_cast<int>(at);
        return;
    }
    // For 3, 7, 7, 1 the scan starts at a[3] and meets the maximum one step back, so at is −1 and
    // the index is 3 − 1 = 2; the forward scan gives 1. An empty array keeps the plain pointer,
    // because n − 1 would wrap to 4294967295 and point far outside it.
    routine(n == 0 ? a : a + (n - 1), -1, out, &at, n);
    *index = static_cast<int>(n - 1) + static_cast<int>(at);
}

// True for an empty array. Negative zero counts as zero, and a NaN makes the result false.
template <typename T>
bool isZero(const T* a, unsigned n)
{
    // The negated equality is what rejects NaN, since each comparison with NaN is false.
    for (unsigned i = 0; i < n; ++i)
        if (!(a[i] == T(0)))
            return false;
    return true;
}

// Compares by value, not by bits: +0 equals −0, while a NaN differs even from itself, so an array
// holding one is not equal to itself. With n = 0 the arrays count as equal.
template <typename T>
bool equals(const T* a, const T* b, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// Stops at the first NaN; an empty array has none and gives false.
template <typename T>
bool containsNaN(const T* a, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        if (std::isnan(a[i]))
            return true;
    return false;
}
} // namespace

// The platform routine returns its result by value and *out is written only after the scan, so out
// may point into a.
void vQVN_sum(const float* a, float* out, unsigned n) { *out = qvnplatform::sve(a, n); }
void vQVN_sum(const double* a, double* out, unsigned n) { *out = qvnplatform::sve(a, n); }
void vQVN_mean(const float* a, float* out, unsigned n) { *out = qvnplatform::meanv(a, n); }
void vQVN_mean(const double* a, double* out, unsigned n) { *out = qvnplatform::meanv(a, n); }
void vQVN_rms(const float* a, float* out, unsigned n) { *out = qvnplatform::rmsqv(a, n); }
void vQVN_rms(const double* a, double* out, unsigned n) { *out = qvnplatform::rmsqv(a, n); }

// From here to the dot products the work goes through gQVNSIMD, which must be set first, and the
// implementation receives out itself instead of returning a value.
void vQVN_meanSq(const float* a, float* out, unsigned n) { gQVNSIMD->meanSq(a, out, n); }
void vQVN_meanSq(const double* a, double* out, unsigned n) { gQVNSIMD->meanSq(a, out, n); }
void vQVN_sumSq(const float* a, float* out, unsigned n) { gQVNSIMD->sumSq(a, out, n); }
void vQVN_sumSq(const double* a, double* out, unsigned n) { gQVNSIMD->sumSq(a, out, n); }
void vQVN_dotProduct(const float* a, const float* b, float* out, unsigned n) { gQVNSIMD->dotProduct(a, b, out, n); }
void vQVN_dotProduct(const double* a, const double* b, double* out, unsigned n)
{
    gQVNSIMD->dotProduct(a, b, out, n);
}
// Produces two results from three inputs in a single call, so out1 and out2 should be different
// variables.
void vQVN_dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, unsigned n)
{
    gQVNSIMD->dotProduct2(a, b, c, out1, out2, n);
}
void vQVN_dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, unsigned n)
{
    gQVNSIMD->dotProduct2(a, b, c, out1, out2, n);
}

void vQVN_max(const float* a, float* out, unsigned n) { *out = qvnplatform::maxv(a, n); }
void vQVN_max(const double* a, double* out, unsigned n) { *out = qvnplatform::maxv(a, n); }
void vQVN_min(const float* a, float* out, unsigned n) { *out = qvnplatform::minv(a, n); }
void vQVN_min(const double* a, double* out, unsigned n) { *out = qvnplatform::minv(a, n); }
// Compares absolute values and returns the magnitude, so −5, 3 gives 5; vQVN_maxMagIndex is the
// variant that also tells where the element is.
void vQVN_maxMag(const float* a, float* out, unsigned n) { *out = qvnplatform::maxmgv(a, n); }
void vQVN_maxMag(const double* a, double* out, unsigned n) { *out = qvnplatform::maxmgv(a, n); }

// The scan routine is passed in as a function, so extremeIndex holds the first-or-last logic once
// for the maximum, magnitude and minimum versions.
void vQVN_maxIndex(const float* a, float* out, int* index, vQVN_Index_Location where, unsigned n)
{
    extremeIndex(qvnplatform::maxvi<float>, a, out, index, where, n);
}
void vQVN_maxIndex(const double* a, double* out, int* index, vQVN_Index_Location where, unsigned n)
{
    extremeIndex(qvnplatform::maxvi<double>, a, out, index, where, n);
}
// Ties are decided on magnitude: in 2, −9, 9 the first location is 1 and the last is 2.
void vQVN_maxMagIndex(const float* a, float* out, int* index, vQVN_Index_Location where, unsigned n)
{
    extremeIndex(qvnplatform::maxmgvi<float>, a, out, index, where, n);
}
void vQVN_maxMagIndex(const double* a, double* out, int* index, vQVN_Index_Location where, unsigned n)
{
    extremeIndex(qvnplatform::maxmgvi<double>, a, out, index, where, n);
}
// Offers no choice of location; the forward scan is fixed, so 4, 1, 1 reports index 1.
void vQVN_minIndex(const float* a, float* out, int* index, unsigned n)
{
    extremeIndex(qvnplatform::minvi<float>, a, out, index, vQVN_Index_First, n);
}
void vQVN_minIndex(const double* a, double* out, int* index, unsigned n)
{
    extremeIndex(qvnplatform::minvi<double>, a, out, index, vQVN_Index_First, n);
}

// The test returns its answer directly instead of through an out pointer, and reads no further
// than the first element that settles it.
bool vQVN_isZero(const float* a, unsigned n) { return isZero(a, n); }
bool vQVN_isZero(const double* a, unsigned n) { return isZero(a, n); }
bool vQVN_equals(const float* a, const float* b, unsigned n) { return equals(a, b, n); }
bool vQVN_equals(const double* a, const double* b, unsigned n) { return equals(a, b, n); }
bool vQVN_containsNaN(const float* a, unsigned n) { return containsNaN(a, n); }
bool vQVN_containsNaN(const double* a, unsigned n) { return containsNaN(a, n); }
