// Element-wise arithmetic of the exported API: most forward to the current implementation,
// the rest go through the platform layer.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

#include "vector/platform/QVNPlatformVector.h"

// Applies arithmetic to whole arrays, with overload resolution picking the element type. Nearly
// every function is a single call that hands its pointers, scalars and n straight down, either to
// the object behind gQVNSIMD or to a qvnplatform routine. gQVNSIMD is dereferenced unchecked, so
// it must point to an implementation before any function that uses it is called. Overloads of one
// name may take different routes, so changing that object does not redirect all of them. Pointers,
// lengths, overlap and zero divisors are not examined here; callers must meet whatever the routine
// underneath requires.
void vQVN_svDiv(float s, const float* a, float* out, unsigned n) { gQVNSIMD->svDiv(s, a, out, n); }
void vQVN_svDiv(double s, const double* a, double* out, unsigned n) { gQVNSIMD->svDiv(s, a, out, n); }

void vQVN_vAbs(const float* a, float* out, unsigned n) { qvnplatform::vabs(a, out, n); }
void vQVN_vAbs(const double* a, double* out, unsigned n) { qvnplatform::vabs(a, out, n); }

// With no out parameter, the non-const b is both second operand and destination, so its old
// contents are lost. Pass the array to be kept as a.
void vQVN_vAdd(const float* a, float* b, unsigned n) { gQVNSIMD->vAdd(a, b, n); }
void vQVN_vAdd(const double* a, double* b, unsigned n) { gQVNSIMD->vAdd(a, b, n); }
void vQVN_vAdd(const float* a, const float* b, float* out, unsigned n) { gQVNSIMD->vAdd(a, b, out, n); }
void vQVN_vAdd(const double* a, const double* b, double* out, unsigned n) { gQVNSIMD->vAdd(a, b, out, n); }
// Each pointer is followed by its own stride, and the pairs must stay together when forwarded.
// Unlike the contiguous float and double overloads, the strided ones do not consult gQVNSIMD.
void vQVN_vAdd(const float* a, int strideA, const float* b, int strideB, float* out, int strideOut, unsigned n)
{
    qvnplatform::vadd(a, strideA, b, strideB, out, strideOut, n);
}
void vQVN_vAdd(const double* a, int strideA, const double* b, int strideB, double* out, int strideOut, unsigned n)
{
    qvnplatform::vadd(a, strideA, b, strideB, out, strideOut, n);
}
// Integer addition has its own platform routine, vaddi, instead of an overload of vadd, and it too
// bypasses gQVNSIMD.
void vQVN_vAdd(const int* a, const int* b, int* out, unsigned n) { qvnplatform::vaddi(a, b, out, n); }

void vQVN_vAddMul(const float* a, const float* b, const float* c, float* out, unsigned n)
{
    gQVNSIMD->vAddMul(a, b, c, out, n);
}
void vQVN_vAddMul(const double* a, const double* b, const double* c, double* out, unsigned n)
{
    gQVNSIMD->vAddMul(a, b, c, out, n);
}

// Takes the platform route, while its counterpart vQVN_vSubsMul goes through gQVNSIMD. A change to
// one backend therefore reaches only one of the pair.
void vQVN_vAddsMul(const float* a, const float* b, float s, float* out, unsigned n)
{
    qvnplatform::vasm(a, b, s, out, n);
}
void vQVN_vAddsMul(const double* a, const double* b, double s, double* out, unsigned n)
{
    qvnplatform::vasm(a, b, s, out, n);
}

// Reads one fade value per element, so fade must hold n entries; vQVN_vsCrossfade applies a single
// f to the whole array.
void vQVN_vCrossfade(const float* a, const float* b, const float* fade, float* out, unsigned n)
{
    gQVNSIMD->vCrossfade(a, b, fade, out, n);
}
void vQVN_vCrossfade(const double* a, const double* b, const double* fade, double* out, unsigned n)
{
    gQVNSIMD->vCrossfade(a, b, fade, out, n);
}

// b is the routine's first vector and a its second: out = b + f · (a − b).
void vQVN_vsCrossfade(const float* a, const float* b, float f, float* out, unsigned n)
{
    // Passing b first makes f the weight of a: f = 1 yields a and f = 0 yields b. With a = 10, b =
    // 20 and f = 0.25 the result is 20 + 0.25 · (10 − 20) = 17.5. Restoring signature order would
    // reverse the fade and give 12.5.
    qvnplatform::vintb(b, a, f, out, n);
}
void vQVN_vsCrossfade(const double* a, const double* b, double f, double* out, unsigned n)
{
    qvnplatform::vintb(b, a, f, out, n);
}

// The operands go down in the reverse of signature order, b before a. Division is not commutative,
// so tidying the call to (a, b) would turn every quotient into its reciprocal, for example 4 into
// 0.25.
void vQVN_vDiv(const float* a, const float* b, float* out, unsigned n) { qvnplatform::vdiv(b, a, out, n); }
void vQVN_vDiv(const double* a, const double* b, double* out, unsigned n) { qvnplatform::vdiv(b, a, out, n); }

// As with the two-array vQVN_vAdd, b supplies the second factor and then receives the product.
void vQVN_vMul(const float* a, float* b, unsigned n) { gQVNSIMD->vMul(a, b, n); }
void vQVN_vMul(const double* a, double* b, unsigned n) { gQVNSIMD->vMul(a, b, n); }
void vQVN_vMul(const float* a, const float* b, float* out, unsigned n) { gQVNSIMD->vMul(a, b, out, n); }
void vQVN_vMul(const double* a, const double* b, double* out, unsigned n) { gQVNSIMD->vMul(a, b, out, n); }
// The factors are floating point but the output is int, so fractional products have to be
// converted. That happens inside the implementation, which alone decides how they are rounded.
void vQVN_vMul(const int* a, const float* b, int* out, unsigned n) { gQVNSIMD->vMul(a, b, out, n); }
void vQVN_vMul(const int* a, const double* b, int* out, unsigned n) { gQVNSIMD->vMul(a, b, out, n); }

void vQVN_vMulAdd(const float* a, const float* b, const float* c, float* out, unsigned n)
{
    gQVNSIMD->vMulAdd(a, b, c, out, n);
}
void vQVN_vMulAdd(const double* a, const double* b, const double* c, double* out, unsigned n)
{
    gQVNSIMD->vMulAdd(a, b, c, out, n);
}

void vQVN_vMulMul(const float* a, const float* b, const float* c, float* out, unsigned n)
{
    gQVNSIMD->vMulMul(a, b, c, out, n);
}
void vQVN_vMulMul(const double* a, const double* b, const double* c, double* out, unsigned n)
{
    gQVNSIMD->vMulMul(a, b, c, out, n);
}

void vQVN_vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, unsigned n)
{
    gQVNSIMD->vMulMulAdd(a, b, c, d, out, n);
}
void vQVN_vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, unsigned n)
{
    gQVNSIMD->vMulMulAdd(a, b, c, d, out, n);
}

// The order of the pairs matters here: exchanging (a, b) with (c, d) flips the sign of the result,
// whereas in vQVN_vMulMulAdd it leaves the sum unchanged.
void vQVN_vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, unsigned n)
{
    gQVNSIMD->vMulMulSub(a, b, c, d, out, n);
}
void vQVN_vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, unsigned n)
{
    gQVNSIMD->vMulMulSub(a, b, c, d, out, n);
}

void vQVN_vMulSub(const float* a, const float* b, const float* c, float* out, unsigned n)
{
    gQVNSIMD->vMulSub(a, b, c, out, n);
}
void vQVN_vMulSub(const double* a, const double* b, const double* c, double* out, unsigned n)
{
    gQVNSIMD->vMulSub(a, b, c, out, n);
}

// a · b − a, then negated.
void vQVN_vMulOneMinus(const float* a, const float* b, float* out, unsigned n)
{
    // a is passed twice, as factor and as the value subtracted, which avoids a temporary for 1 −
    // b. With a = 4 and b = 0.25 this leaves 1 − 4 = −3 in out.
    qvnplatform::vmsb(a, b, a, out, n);
    // Negating in place turns a · b − a into a · (1 − b), so −3 becomes 3. This must come second,
    // since it reads what the first call wrote, and vneg has to accept the same array as input and
    // output.
    qvnplatform::vneg(out, out, n);
}
void vQVN_vMulOneMinus(const double* a, const double* b, double* out, unsigned n)
{
    qvnplatform::vmsb(a, b, a, out, n);
    qvnplatform::vneg(out, out, n);
}

void vQVN_vNeg(const float* a, float* out, unsigned n) { qvnplatform::vneg(a, out, n); }
void vQVN_vNeg(const double* a, double* out, unsigned n) { qvnplatform::vneg(a, out, n); }

// Computed as a · (−1) + 1 with the multiply-then-add routine that also serves vQVN_vsMulsAdd, so
// 0.25 gives −0.25 + 1 = 0.75.
void vQVN_vOneMinus(const float* a, float* out, unsigned n) { qvnplatform::vsmsa(a, -1.0f, 1.0f, out, n); }
void vQVN_vOneMinus(const double* a, double* out, unsigned n) { qvnplatform::vsmsa(a, -1.0, 1.0, out, n); }

void vQVN_vRec(const float* a, float* out, unsigned n) { gQVNSIMD->vRec(a, out, n); }
void vQVN_vRec(const double* a, double* out, unsigned n) { gQVNSIMD->vRec(a, out, n); }

// The scalar is the divisor here, and the dividend in vQVN_svDiv. With s = 2 and an element of 8,
// this gives 4 and the other 0.25.
void vQVN_vsDiv(const float* a, float s, float* out, unsigned n) { qvnplatform::vsdiv(a, s, out, n); }
void vQVN_vsDiv(const double* a, double s, double* out, unsigned n) { qvnplatform::vsdiv(a, s, out, n); }

void vQVN_vSub(const float* a, const float* b, float* out, unsigned n) { gQVNSIMD->vSub(a, b, out, n); }
void vQVN_vSub(const double* a, const double* b, double* out, unsigned n) { gQVNSIMD->vSub(a, b, out, n); }

void vQVN_vsAdd(const float* a, float s, float* out, unsigned n) { gQVNSIMD->vsAdd(a, s, out, n); }
void vQVN_vsAdd(const double* a, double s, double* out, unsigned n) { gQVNSIMD->vsAdd(a, s, out, n); }
// The int overload takes an int scalar as well, so a fractional s passed with an int array is
// truncated by the usual C++ conversion before the call.
void vQVN_vsAdd(const int* a, int s, int* out, unsigned n) { gQVNSIMD->vsAdd(a, s, out, n); }

void vQVN_vsMul(const float* a, float s, float* out, unsigned n) { gQVNSIMD->vsMul(a, s, out, n); }
void vQVN_vsMul(const double* a, double s, double* out, unsigned n) { gQVNSIMD->vsMul(a, s, out, n); }
void vQVN_vsMul(const int* a, int s, int* out, unsigned n) { gQVNSIMD->vsMul(a, s, out, n); }

void vQVN_vsMulAdd(const float* a, float s, const float* b, float* out, unsigned n)
{
    gQVNSIMD->vsMulAdd(a, s, b, out, n);
}
void vQVN_vsMulAdd(const double* a, double s, const double* b, double* out, unsigned n)
{
    gQVNSIMD->vsMulAdd(a, s, b, out, n);
}

// s1 scales and s2 is then added, so an element of 3 with s1 = 2 and s2 = 1 gives 7. Both are the
// same type, so the compiler will not catch them being exchanged.
void vQVN_vsMulsAdd(const float* a, float s1, float s2, float* out, unsigned n)
{
    qvnplatform::vsmsa(a, s1, s2, out, n);
}
void vQVN_vsMulsAdd(const double* a, double s1, double s2, double* out, unsigned n)
{
    qvnplatform::vsmsa(a, s1, s2, out, n);
}

// Each scalar follows the array it belongs to: sa goes with a and sb with b.
void vQVN_vsMulsMulAdd(const float* a, float sa, const float* b, float sb, float* out, unsigned n)
{
    gQVNSIMD->vsMulsMulAdd(a, sa, b, sb, out, n);
}
void vQVN_vsMulsMulAdd(const double* a, double sa, const double* b, double sb, double* out, unsigned n)
{
    gQVNSIMD->vsMulsMulAdd(a, sa, b, sb, out, n);
}

// Shares its name with the array functions above but takes no arguments and does no arithmetic; it
// reports true for every T. T cannot be deduced, so callers must write it out, as in
// vQVN_vsMulsMulAdd<float>().
template <typename T>
bool vQVN_vsMulsMulAdd()
{
    return true;
}
// The template body lives in this source file, so other translation units can link only against
// the types instantiated explicitly here. Supporting another T means adding a line for it.
template bool vQVN_vsMulsMulAdd<float>();
template bool vQVN_vsMulsMulAdd<double>();

void vQVN_vSubMul(const float* a, const float* b, const float* c, float* out, unsigned n)
{
    gQVNSIMD->vSubMul(a, b, c, out, n);
}
void vQVN_vSubMul(const double* a, const double* b, const double* c, double* out, unsigned n)
{
    gQVNSIMD->vSubMul(a, b, c, out, n);
}

void vQVN_vSubsMul(const float* a, const float* b, float s, float* out, unsigned n)
{
    gQVNSIMD->vSubsMul(a, b, s, out, n);
}
void vQVN_vSubsMul(const double* a, const double* b, double s, double* out, unsigned n)
{
    gQVNSIMD->vSubsMul(a, b, s, out, n);
}

// The two-argument form overwrites a with its squares; use the overload with out to keep the
// input.
void vQVN_vSq(float* a, unsigned n) { gQVNSIMD->vSq(a, n); }
void vQVN_vSq(double* a, unsigned n) { gQVNSIMD->vSq(a, n); }
void vQVN_vSq(const float* a, float* out, unsigned n) { gQVNSIMD->vSq(a, out, n); }
void vQVN_vSq(const double* a, double* out, unsigned n) { gQVNSIMD->vSq(a, out, n); }

// Both arrays are read and written, so neither is const and each must have room for n elements.
void vQVN_vSwap(float* a, float* b, unsigned n) { gQVNSIMD->vSwap(a, b, n); }
void vQVN_vSwap(double* a, double* b, unsigned n) { gQVNSIMD->vSwap(a, b, n); }
