// Element-wise math of the exported API, through the platform layer.
#include "vector/QVNVector.h"

#include "vector/platform/QVNPlatformMath.h"
#include "vector/platform/QVNPlatformVector.h"

// Exposes element-wise math as thin wrappers, with overloads selecting float or double. Pointers
// and counts go straight to the platform routine, so nothing here checks for null, overlap or
// values outside a function's domain. The base-2 logarithm is the exception to the single-call
// pattern, since it makes a second pass over its own output. None of these functions uses
// gQVNSIMD, so they do not depend on that pointer being set.
void vQVN_vSqrt(const float* a, float* out, unsigned n) { qvnplatform::vvsqrt(a, out, n); }
void vQVN_vSqrt(const double* a, double* out, unsigned n) { qvnplatform::vvsqrt(a, out, n); }
void vQVN_vInvSqrt(const float* a, float* out, unsigned n) { qvnplatform::vvrsqrt(a, out, n); }
void vQVN_vInvSqrt(const double* a, double* out, unsigned n) { qvnplatform::vvrsqrt(a, out, n); }
void vQVN_vExp(const float* a, float* out, unsigned n) { qvnplatform::vvexp(a, out, n); }
void vQVN_vExp(const double* a, double* out, unsigned n) { qvnplatform::vvexp(a, out, n); }
void vQVN_vLog(const float* a, float* out, unsigned n) { qvnplatform::vvlog(a, out, n); }
void vQVN_vLog(const double* a, double* out, unsigned n) { qvnplatform::vvlog(a, out, n); }

void vQVN_vLog2(const float* a, float* out, unsigned n)
{
    // Natural logarithm first, then a division by ln 2 in place: for 8, 2.0794415 / 0.6931472
    // gives 3. The second pass reads only out.
    qvnplatform::vvlog(a, out, n);
    qvnplatform::vsdiv(out, 0.6931472f, out, n);
}
void vQVN_vLog2(const double* a, double* out, unsigned n)
{
    qvnplatform::vvlog(a, out, n);
    // The divisor carries full double precision; the shorter float constant would limit results to
    // about seven digits.
    qvnplatform::vsdiv(out, 0.6931471805599453, out, n);
}

void vQVN_vSin(const float* a, float* out, unsigned n) { qvnplatform::vvsin(a, out, n); }
void vQVN_vSin(const double* a, double* out, unsigned n) { qvnplatform::vvsin(a, out, n); }
void vQVN_vCos(const float* a, float* out, unsigned n) { qvnplatform::vvcos(a, out, n); }
void vQVN_vCos(const double* a, double* out, unsigned n) { qvnplatform::vvcos(a, out, n); }
// The sine output comes before the cosine output. Both point to the same type, so swapped
// arguments still compile.
void vQVN_vSinCos(const float* a, float* outSin, float* outCos, unsigned n)
{
    qvnplatform::vvsincos(a, outSin, outCos, n);
}
void vQVN_vSinCos(const double* a, double* outSin, double* outCos, unsigned n)
{
    qvnplatform::vvsincos(a, outSin, outCos, n);
}
void vQVN_vAtan(const float* a, float* out, unsigned n) { qvnplatform::vvatan(a, out, n); }
void vQVN_vAtan(const double* a, double* out, unsigned n) { qvnplatform::vvatan(a, out, n); }
// The first argument is the y part and the second the x part, the order in which cartToPolar
// passes im and re.
void vQVN_vAtan2(const float* a, const float* b, float* out, unsigned n) { qvnplatform::vvatan2(a, b, out, n); }
void vQVN_vAtan2(const double* a, const double* b, double* out, unsigned n) { qvnplatform::vvatan2(a, b, out, n); }
void vQVN_vFloor(const float* a, float* out, unsigned n) { qvnplatform::vvfloor(a, out, n); }
void vQVN_vFloor(const double* a, double* out, unsigned n) { qvnplatform::vvfloor(a, out, n); }
void vQVN_vRound(const float* a, float* out, unsigned n) { qvnplatform::vvnint(a, out, n); }
void vQVN_vRound(const double* a, double* out, unsigned n) { qvnplatform::vvnint(a, out, n); }
void vQVN_vPow(const float* a, const float* b, float* out, unsigned n) { qvnplatform::vvpow(a, b, out, n); }
void vQVN_vPow(const double* a, const double* b, double* out, unsigned n) { qvnplatform::vvpow(a, b, out, n); }
// Magnitudes come from a and signs from b, as clipMirror relies on when it restores the sign of
// its input.
void vQVN_vCopySign(const float* a, const float* b, float* out, unsigned n) { qvnplatform::vvcopysign(a, b, out, n); }
void vQVN_vCopySign(const double* a, const double* b, double* out, unsigned n)
{
    qvnplatform::vvcopysign(a, b, out, n);
}
