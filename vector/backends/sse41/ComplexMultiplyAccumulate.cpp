// Complex multiply-accumulate on split arrays of the SSE4.1 implementation, single and with
// a shared operand; every product and sum rounded on its own in the groupings below.
#include "vector/backends/sse41/SSE41Backend.h"

namespace
{
// out += a · b on split arrays; the main part and the tail group the sums differently.
template <typename T>
struct SplitMulAdd
{
    // Here outRe first loses ai·bi and then gains ar·br; scalar() works the other way round. With
    // float ar = br = 1, ai = bi = 4096 and outRe = 16777216, this gives 1 + 0 = 1, while scalar()
    // rounds 1 + 16777216 back to 16777216 and ends at 0. Regrouping either one changes results.
    template <typename V>
    static void lanes(V ar, V ai, V br, V bi, V& outRe, V& outIm)
    {
        const V r = add(mul(ar, br), sub(outRe, mul(ai, bi)));
        const V m = add(mul(ar, bi), add(mul(ai, br), outIm));
        outRe = r;
        outIm = m;
    }
    // The factors come by value, so they may be elements of the very arrays outRe and outIm refer
    // to: they are copied before either is written.
    static void scalar(T ar, T ai, T br, T bi, T& outRe, T& outIm)
    {
        const T r = (ar * br + outRe) - ai * bi;
        const T m = (ar * bi + ai * br) + outIm;
        outRe = r;
        outIm = m;
    }
};

// Block decides which elements go to lanes() and which to scalar(). As the two round differently,
// another block size can change results, not just speed.
template <typename T, unsigned Block>
void mulAddSplit(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* outRe, T* outIm, unsigned n)
{
    runBlocks<T, Block>(
        n,
        [=](auto al, unsigned i) {
            // lanes() reads the old sums from these registers and returns the new ones in them, so
            // they cannot be const.
            auto orv = load(al, outRe + i), oiv = load(al, outIm + i);
            SplitMulAdd<T>::lanes(load(al, aRe + i), load(al, aIm + i), load(al, bRe + i), load(al, bIm + i), orv,
                                  oiv);
            store(al, outRe + i, orv);
            store(al, outIm + i, oiv);
        },
        [=](unsigned i) { SplitMulAdd<T>::scalar(aRe[i], aIm[i], bRe[i], bIm[i], outRe[i], outIm[i]); }, aRe, aIm,
        bRe, bIm, outRe, outIm);
}

// Adds a · c to the first output and b · c to the second; c is the shared factor.
template <typename T>
void mulAdd2Split(const T* aRe, const T* aIm, const T* bRe, const T* bIm, const T* cRe, const T* cIm, T* o1Re,
                  T* o1Im, T* o2Re, T* o2Im, unsigned n)
{
    runBlocks<T, kOne<T>>(
        n,
        [=](auto al, unsigned i) {
            // All ten loads come before the first store, so an output that is the same array as an
            // input is still read with its old values.
            const auto cr = load(al, cRe + i), ci = load(al, cIm + i);
            const auto ar = load(al, aRe + i), ai = load(al, aIm + i);
            const auto br = load(al, bRe + i), bi = load(al, bIm + i);
            auto r1 = load(al, o1Re + i), i1 = load(al, o1Im + i);
            auto r2 = load(al, o2Re + i), i2 = load(al, o2Im + i);
            SplitMulAdd<T>::lanes(ar, ai, cr, ci, r1, i1);
            SplitMulAdd<T>::lanes(br, bi, cr, ci, r2, i2);
            store(al, o1Re + i, r1);
            store(al, o1Im + i, i1);
            store(al, o2Re + i, r2);
            store(al, o2Im + i, i2);
        },
        [=](unsigned i) {
            // The first scalar() call writes o1. If o1 is the same array as b or c, the second
            // call would read the new values without these copies; a is used only in the first
            // call and needs none.
            const T cr = cRe[i], ci = cIm[i], br = bRe[i], bi = bIm[i];
            SplitMulAdd<T>::scalar(aRe[i], aIm[i], cr, ci, o1Re[i], o1Im[i]);
            SplitMulAdd<T>::scalar(br, bi, cr, ci, o2Re[i], o2Im[i]);
        },
        aRe, aIm, bRe, bIm, cRe, cIm, o1Re, o1Im, o2Re, o2Im);
}
} // namespace

void Backend::zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                       float* outIm, unsigned n) const
{
    mulAddSplit<float, 4>(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void Backend::zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe,
                       double* outIm, unsigned n) const
{
    mulAddSplit<double, 4>(aRe, aIm, bRe, bIm, outRe, outIm, n);
}
void Backend::zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* cRe,
                        const float* cIm, float* out1Re, float* out1Im, float* out2Re, float* out2Im,
                        unsigned n) const
{
    mulAdd2Split(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n);
}
void Backend::zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                        const double* cRe, const double* cIm, double* out1Re, double* out1Im, double* out2Re,
                        double* out2Im, unsigned n) const
{
    mulAdd2Split(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n);
}
