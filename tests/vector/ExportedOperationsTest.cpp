// Exported functions that hand their work to one operation of the current implementation:
// the same results as the operation, and the mode arguments turned into its flag.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

#include "VectorTestSupport.h"

TEST(ExportedOperations, ModesChooseTheDirection)
{
    const float left[] = { 1, 0.5f }, right[] = { 0, 0.5f };
    float mid[2], side[2], l[2], r[2];
    // Mid is half the sum and side half the difference: (1 + 0) / 2 = 0.5 and (1 - 0) / 2 = 0.5
    // for the first sample, 0.5 and 0 for the second. The way back is then a plain sum and
    // difference.
    vQVN_vMidSide(left, right, mid, side, 2, vQVN_vMidSide_LRToMS);
    EXPECT_TRUE(mid[0] == 0.5f && side[0] == 0.5f && mid[1] == 0.5f && side[1] == 0.0f);
    vQVN_vMidSide(mid, side, l, r, 2, vQVN_vMidSide_MSToLR);
    EXPECT_TRUE(sameValues(left, l, 2) && sameValues(right, r, 2));
    const double ms[] = { 0.5 }, ss[] = { 0.5 };
    double dl[1], dr[1];
    // Decoding 0.5 and 0.5 gives 1 and 0, while encoding them would give 0.5 and 0, so the result
    // tells which direction 7 took.
    vQVN_vMidSide(ms, ss, dl, dr, 1, static_cast<vQVN_vMidSide_Mode>(7));
    EXPECT_TRUE(dl[0] == 1 && dr[0] == 0) << "any other mode converts back";

    const double values[] = { 3, 1, 2 };
    int index[3];
    vQVN_vSortIndex(values, index, 3, vQVN_vSortIndex_Ascending);
    EXPECT_TRUE(index[0] == 1 && index[1] == 2 && index[2] == 0);
    vQVN_vSortIndex(values, index, 3, vQVN_vSortIndex_Descending);
    EXPECT_TRUE(index[0] == 0 && index[1] == 2 && index[2] == 1);
    const float valuesF[] = { 3, 1, 2 };
    vQVN_vSortIndex(valuesF, index, 3, static_cast<vQVN_vSortIndex_Type>(5));
    EXPECT_TRUE(index[0] == 0 && index[1] == 2 && index[2] == 1);
}

// Each block calls the export and the operation with the same arguments and asks for equal results
// without a tolerance, since both should run the same code on the same data.
TEST(ExportedOperations, ForwardedResultsEqualTheOperation)
{
    const QVNSIMD& simd = *gQVNSIMD;
    // 37 is 4 * 9 + 1, so loops working on 2, 4 or 8 elements at a time also have a remainder to
    // handle.
    const unsigned n = 37;
    const auto a = randomValues<double>(n, 1), b = randomValues<double>(n, 2);
    const auto af = randomValues<float>(n, 3), bf = randomValues<float>(n, 4);
    std::vector<double> got(n), want(n), got2(n), want2(n);
    std::vector<float> gotF(n), wantF(n), gotF2(n), wantF2(n);

    const double c[] = { 0.5, -1, 2, 0.25 };
    vQVN_vPoly(a.data(), c, 4, got.data(), n);
    simd.vPoly(a.data(), c, 4, want.data(), n);
    EXPECT_EQ(got, want) << "vPoly";
    vQVN_vTri(af.data(), 0.5f, 3.0f, gotF.data(), n);
    simd.vTri(af.data(), 0.5f, 3.0f, wantF.data(), n);
    EXPECT_EQ(gotF, wantF) << "vTri";
    vQVN_vTriNorm(a.data(), got.data(), n);
    simd.vTriNorm(a.data(), want.data(), n);
    EXPECT_EQ(got, want) << "vTriNorm";
    vQVN_vSignSplit(af.data(), gotF.data(), gotF2.data(), n, true);
    simd.vSignSplit(af.data(), wantF.data(), wantF2.data(), n, true);
    EXPECT_TRUE(gotF == wantF && gotF2 == wantF2) << "vSignSplit";
    vQVN_vSignedThreshold(a.data(), 0.5, got.data(), n);
    simd.vSignedThreshold(a.data(), 0.5, want.data(), n);
    EXPECT_EQ(got, want) << "vSignedThreshold";
    vQVN_vThreshSignedConst(a.data(), 0.1, 2.0, got.data(), n);
    simd.vThreshSignedConst(a.data(), 0.1, 2.0, want.data(), n);
    EXPECT_EQ(got, want) << "vThreshSignedConst";
    vQVN_vTabi(a.data(), 1.5, 2.0, b.data(), 5, got.data(), n);
    simd.vTabi(a.data(), 1.5, 2.0, b.data(), 5, want.data(), n);
    EXPECT_EQ(got, want) << "vTabi";

    const unsigned outputs = 11, taps = 4;
    // A filter that steps 3 inputs per output needs (11 - 1) * 3 + 4 = 34 inputs, within the 37
    // available. Only the first 11 outputs are new; the rest of gotF and wantF still holds the
    // vSignSplit results, so the whole-vector comparison relies on that block having matched.
    vQVN_vDownsample(af.data(), 3, bf.data(), taps, gotF.data(), outputs);
    simd.vDownsample(af.data(), 3, bf.data(), taps, wantF.data(), outputs);
    EXPECT_EQ(gotF, wantF) << "vDownsample";
    vQVN_vDownsample2(a.data(), b.data(), 2, c, taps, got.data(), got2.data(), outputs);
    simd.vDownsample2(a.data(), b.data(), 2, c, taps, want.data(), want2.data(), outputs);
    EXPECT_TRUE(got == want && got2 == want2) << "vDownsample2";

    const unsigned pairs = n / 2;
    vQVN_vComplexToReal(a.data(), got.data(), got2.data(), pairs);
    simd.vComplexToReal(a.data(), want.data(), want2.data(), pairs);
    EXPECT_TRUE(got == want && got2 == want2) << "vComplexToReal";
    // 18 interleaved pairs take 36 of the 37 floats. The cast relies on a pair being two adjacent
    // floats.
    const auto* za = reinterpret_cast<const QVNComplex<float>*>(af.data());
    const auto* zb = reinterpret_cast<const QVNComplex<float>*>(bf.data());
    QVNSplitComplex<float> split { gotF.data(), gotF2.data() };
    vQVN_vComplexToReal(za, &split, pairs);
    simd.vComplexToReal(za, wantF.data(), wantF2.data(), pairs);
    EXPECT_TRUE(gotF == wantF && gotF2 == wantF2) << "vComplexToReal to split pairs";
    vQVN_vComplexToReal(za, gotF.data(), gotF2.data(), pairs);
    EXPECT_TRUE(gotF == wantF && gotF2 == wantF2) << "vComplexToReal to two arrays";

    vQVN_zvAdd(a.data(), b.data(), b.data(), a.data(), got.data(), got2.data(), n);
    simd.zvAdd(a.data(), b.data(), b.data(), a.data(), want.data(), want2.data(), n);
    EXPECT_TRUE(got == want && got2 == want2) << "zvAdd";

    vQVN_zvMul(a.data(), b.data(), b.data(), a.data(), got.data(), got2.data(), n);
    // QVNSplitComplex has non-const pointers, hence the const_casts; sa and sb serve only as
    // inputs. They group the six arrays passed above, so one split operation is the reference for
    // both forms.
    const QVNSplitComplex<double> sa { const_cast<double*>(a.data()), const_cast<double*>(b.data()) };
    const QVNSplitComplex<double> sb { const_cast<double*>(b.data()), const_cast<double*>(a.data()) };
    const QVNSplitComplex<double> so { want.data(), want2.data() };
    simd.zvMul(&sa, &sb, &so, n);
    EXPECT_TRUE(got == want && got2 == want2) << "zvMul six arrays";
    vQVN_zvMul(&sa, &sb, &so, n);
    EXPECT_TRUE(got == want && got2 == want2) << "zvMul split pairs";
    // The product overwrites its first factor, so it works on copies: sb points at a and b
    // themselves, and writing into those would change the second factor too.
    std::vector<double> inRe(a), inIm(b);
    QVNSplitComplex<double> inPlace { inRe.data(), inIm.data() };
    vQVN_zvMul(&inPlace, &sb, n);
    EXPECT_TRUE(inRe == want && inIm == want2) << "zvMul in place";

    // zw and zg start from the same 1 + 1i because zvMulAdd adds to what its output already holds.
    std::vector<QVNComplex<float>> zo(pairs), zw(pairs, QVNComplex<float> { 1, 1 }), zg(zw);
    vQVN_zvMul(za, zb, zo.data(), pairs);
    simd.zvMulAdd(za, zb, zw.data(), pairs);
    vQVN_zvMulAdd(za, zb, zg.data(), pairs);
    for (unsigned i = 0; i < pairs; ++i)
        EXPECT_TRUE(zg[i].re == zw[i].re && zg[i].im == zw[i].im) << "zvMulAdd interleaved " << i;
    // Checks that the product is added to the starting 1. The tolerance allows for a fused
    // multiply-add, which rounds once where multiplying and then adding rounds twice.
    EXPECT_NEAR(zw[0].re, 1 + zo[0].re, 1e-6f);
}
