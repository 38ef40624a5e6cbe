// Complex-vector functions of the exported API that go through the platform layer.
#include "vector/QVNVector.h"

#include "vector/platform/QVNPlatformVector.h"

// Combines separate real and imaginary arrays into interleaved pairs, and multiplies or takes
// magnitudes of split arrays, by handing raw pointers to the platform layer. No state is kept
// between calls. The interleaving functions rely on the two size checks: the parts of element i
// sit at scalar positions 2i and 2i + 1 only while the struct has no padding.
static_assert(sizeof(QVNComplex<float>) == 2 * sizeof(float), "interleaved pairs without padding");
static_assert(sizeof(QVNComplex<double>) == 2 * sizeof(double), "interleaved pairs without padding");

void vQVN_vRealToComplex(const float* re, const float* im, QVNComplex<float>* out, unsigned n)
{
    // The address of the first real part stands for the whole output, seen as 2n consecutive
    // scalars.
    qvnplatform::ztoc(re, im, &out->re, n);
}
void vQVN_vRealToComplex(const double* re, const double* im, QVNComplex<double>* out, unsigned n)
{
    qvnplatform::ztoc(re, im, &out->re, n);
}

void vQVN_zvMul(const QVNSplitComplex<float>* a, const QVNSplitComplex<float>* b, const QVNSplitComplex<float>* out,
                unsigned n)
{
    // The const on out covers only its two pointers; the arrays they point to are still written.
    qvnplatform::zvmul(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
void vQVN_zvMul(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe, float* outIm,
                unsigned n)
{
    qvnplatform::zvmul(aRe, aIm, bRe, bIm, outRe, outIm, n);
}

void vQVN_zvAbs(const float* re, const float* im, float* out, unsigned n) { qvnplatform::zvabs(re, im, out, n); }
void vQVN_zvAbs(const double* re, const double* im, double* out, unsigned n) { qvnplatform::zvabs(re, im, out, n); }
