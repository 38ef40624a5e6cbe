// Clipping, shaping and sign functions of the exported API that forward to the current
// implementation.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

// Passes shaping calls to the implementation behind gQVNSIMD, with overloads choosing float or
// double. No arithmetic or argument checking happens here, so results for empty, overlapping or
// NaN input are decided by that implementation. The pointer is dereferenced on every call and has
// to be set beforehand.
void vQVN_vMidSide(const float* a, const float* b, float* out1, float* out2, unsigned n, vQVN_vMidSide_Mode mode)
{
    // The mode shrinks to a flag, so any value other than vQVN_vMidSide_LRToMS selects the
    // opposite direction. Halving belongs to one direction only: 0.8 and 0.2 become 0.5 and 0.3,
    // whose plain sum and difference restore 0.8 and 0.2.
    gQVNSIMD->vMidSide(a, b, out1, out2, n, mode == vQVN_vMidSide_LRToMS);
}
void vQVN_vMidSide(const double* a, const double* b, double* out1, double* out2, unsigned n, vQVN_vMidSide_Mode mode)
{
    gQVNSIMD->vMidSide(a, b, out1, out2, n, mode == vQVN_vMidSide_LRToMS);
}

void vQVN_vPoly(const float* a, const float* c, unsigned k, float* out, unsigned n)
{
    gQVNSIMD->vPoly(a, c, k, out, n);
}
void vQVN_vPoly(const double* a, const double* c, unsigned k, double* out, unsigned n)
{
    gQVNSIMD->vPoly(a, c, k, out, n);
}

void vQVN_vTri(const float* a, float peak, float b, float* out, unsigned n) { gQVNSIMD->vTri(a, peak, b, out, n); }
void vQVN_vTri(const double* a, double peak, double b, double* out, unsigned n)
{
    gQVNSIMD->vTri(a, peak, b, out, n);
}

void vQVN_vTriNorm(const float* a, float* out, unsigned n) { gQVNSIMD->vTriNorm(a, out, n); }
void vQVN_vTriNorm(const double* a, double* out, unsigned n) { gQVNSIMD->vTriNorm(a, out, n); }

void vQVN_vSignSplit(const float* a, float* positive, float* negative, unsigned n, bool magnitudes)
{
    gQVNSIMD->vSignSplit(a, positive, negative, n, magnitudes);
}
void vQVN_vSignSplit(const double* a, double* positive, double* negative, unsigned n, bool magnitudes)
{
    gQVNSIMD->vSignSplit(a, positive, negative, n, magnitudes);
}

void vQVN_vSignedThreshold(const float* a, float t, float* out, unsigned n) { gQVNSIMD->vSignedThreshold(a, t, out, n); }
void vQVN_vSignedThreshold(const double* a, double t, double* out, unsigned n)
{
    gQVNSIMD->vSignedThreshold(a, t, out, n);
}

// Available for double only, so float arrays cannot be passed.
void vQVN_vThreshSignedConst(const double* a, double t, double c, double* out, unsigned n)
{
    gQVNSIMD->vThreshSignedConst(a, t, c, out, n);
}
