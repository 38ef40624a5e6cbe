// Exported element-wise functions: the forwarding ones give exactly what the current
// implementation gives, the others match a scalar reference of their formula.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

#include "VectorTestSupport.h"

#include <functional>

namespace
{
// One table row. All functions share the signature (a, b, out, n): unary operations ignore b, and
// scalars or strides are bound inside the lambda, so a single loop can run every row.
template <typename T>
struct ExportedCase
{
    const char* name;
    std::function<void(const T*, const T*, T*, unsigned)> exported;
    // Gives the reference result for one element pair. It is null in the rows of forwardingCases,
    // which runForwarding compares with direct calls instead; calling an empty std::function
    // throws, so those rows cannot go through runPlatform.
    std::function<T(T, T)> expected;
};

// Pairs each exported call with a scalar formula that runPlatform evaluates per element. The order
// of operations in a formula matters, because forms that are equal on paper can round differently:
// the crossfade is b + s * (a - b), not a * s + b * (1 - s).
template <typename T>
std::vector<ExportedCase<T>> platformCases()
{
    // Both constants are exact in binary, so float and double test the same numbers. The lambdas
    // capture them by value because the table outlives this function. For vClip they form the
    // range -0.25 to 0.625.
    const T s = T(0.625), t = T(0.25);
    using P = const T*;
    // The comparisons in vMax and vMin fix the edge cases: on equal inputs, such as 0 and -0, the
    // result is a, and when either input is NaN it is b.
    return {
        { "vAbs", [](P a, P, T* o, unsigned n) { vQVN_vAbs(a, o, n); }, [](T a, T) { return std::fabs(a); } },
        { "vNeg", [](P a, P, T* o, unsigned n) { vQVN_vNeg(a, o, n); }, [](T a, T) { return -a; } },
        { "vDiv", [](P a, P b, T* o, unsigned n) { vQVN_vDiv(a, b, o, n); }, [](T a, T b) { return a / b; } },
        { "vsDiv", [=](P a, P, T* o, unsigned n) { vQVN_vsDiv(a, s, o, n); }, [=](T a, T) { return a / s; } },
        { "vAdd strided by 1", [](P a, P b, T* o, unsigned n) { vQVN_vAdd(a, 1, b, 1, o, 1, n); },
          [](T a, T b) { return a + b; } },
        { "vAddsMul", [=](P a, P b, T* o, unsigned n) { vQVN_vAddsMul(a, b, s, o, n); },
          [=](T a, T b) { return (a + b) * s; } },
        { "vsMulsAdd", [=](P a, P, T* o, unsigned n) { vQVN_vsMulsAdd(a, s, t, o, n); },
          [=](T a, T) { return a * s + t; } },
        { "vOneMinus", [](P a, P, T* o, unsigned n) { vQVN_vOneMinus(a, o, n); },
          [](T a, T) { return a * T(-1) + T(1); } },
        { "vMulOneMinus", [](P a, P b, T* o, unsigned n) { vQVN_vMulOneMinus(a, b, o, n); },
          [](T a, T b) { return -(a * b - a); } },
        { "vsCrossfade", [=](P a, P b, T* o, unsigned n) { vQVN_vsCrossfade(a, b, s, o, n); },
          [=](T a, T b) { return b + s * (a - b); } },
        { "vMax", [](P a, P b, T* o, unsigned n) { vQVN_vMax(a, b, o, n); },
          [](T a, T b) { return a >= b ? a : b; } },
        { "vMin", [](P a, P b, T* o, unsigned n) { vQVN_vMin(a, b, o, n); },
          [](T a, T b) { return a <= b ? a : b; } },
        { "vMaxMag", [](P a, P b, T* o, unsigned n) { vQVN_vMaxMag(a, b, o, n); },
          [](T a, T b) { return std::max(std::fabs(a), std::fabs(b)); } },
        { "vsMax", [=](P a, P, T* o, unsigned n) { vQVN_vsMax(a, t, o, n); },
          [=](T a, T) { return a >= t ? a : t; } },
        { "vThreshold to zero", [=](P a, P, T* o, unsigned n) { vQVN_vThreshold(a, t, o, n, true); },
          [=](T a, T) { return a >= t ? a : T(0); } },
        { "vThreshold to t", [=](P a, P, T* o, unsigned n) { vQVN_vThreshold(a, t, o, n, false); },
          [=](T a, T) { return a >= t ? a : t; } },
        { "vClip", [=](P a, P, T* o, unsigned n) { vQVN_vClip(a, -t, s, o, n); },
          [=](T a, T) { return std::min(std::max(a, -t), s); } },
        { "vClip unit", [](P a, P, T* o, unsigned n) { vQVN_vClip(a, o, n); },
          [](T a, T) { return std::min(std::max(a, T(-1)), T(1)); } },
        { "vFrac", [](P a, P, T* o, unsigned n) { vQVN_vFrac(a, o, n); }, [](T a, T) { return a - std::trunc(a); } },
        { "vClipWrapI", [](P a, P, T* o, unsigned n) { vQVN_vClipWrapI(a, o, n); },
          [](T a, T) { return a - std::trunc(a); } },
        { "vDist", [](P a, P b, T* o, unsigned n) { vQVN_vDist(a, b, o, n); },
          [](T a, T b) { return std::sqrt(a * a + b * b); } },
        { "zvAbs", [](P a, P b, T* o, unsigned n) { vQVN_zvAbs(a, b, o, n); },
          [](T a, T b) { return std::sqrt(a * a + b * b); } },
        { "vSqrt", [](P a, P, T* o, unsigned n) { vQVN_vSqrt(a, o, n); }, [](T a, T) { return std::sqrt(a); } },
        { "vInvSqrt", [](P a, P, T* o, unsigned n) { vQVN_vInvSqrt(a, o, n); },
          [](T a, T) { return T(1) / std::sqrt(a); } },
        { "vExp", [](P a, P, T* o, unsigned n) { vQVN_vExp(a, o, n); }, [](T a, T) { return std::exp(a); } },
        { "vLog", [](P a, P, T* o, unsigned n) { vQVN_vLog(a, o, n); }, [](T a, T) { return std::log(a); } },
        { "vLog2", [](P a, P, T* o, unsigned n) { vQVN_vLog2(a, o, n); },
          [](T a, T) { return std::log(a) / (sizeof(T) == 4 ? T(0.6931472f) : T(0.6931471805599453)); } },
        { "vSin", [](P a, P, T* o, unsigned n) { vQVN_vSin(a, o, n); }, [](T a, T) { return std::sin(a); } },
        { "vCos", [](P a, P, T* o, unsigned n) { vQVN_vCos(a, o, n); }, [](T a, T) { return std::cos(a); } },
        { "vAtan", [](P a, P, T* o, unsigned n) { vQVN_vAtan(a, o, n); }, [](T a, T) { return std::atan(a); } },
        { "vAtan2 (a is y)", [](P a, P b, T* o, unsigned n) { vQVN_vAtan2(a, b, o, n); },
          [](T a, T b) { return std::atan2(a, b); } },
        { "vFloor", [](P a, P, T* o, unsigned n) { vQVN_vFloor(a, o, n); }, [](T a, T) { return std::floor(a); } },
        { "vRound", [](P a, P, T* o, unsigned n) { vQVN_vRound(a, o, n); },
          [](T a, T) { return std::nearbyint(a); } },
        { "vPow (a is the base)", [](P a, P b, T* o, unsigned n) { vQVN_vPow(a, b, o, n); },
          [](T a, T b) { return std::pow(a, b); } },
        { "vCopySign", [](P a, P b, T* o, unsigned n) { vQVN_vCopySign(a, b, o, n); },
          [](T a, T b) { return std::copysign(std::fabs(a), b); } },
    };
}

// Rows here carry no formula. Row k is matched by position with entry k of the direct list in
// runForwarding, so a row added, removed or moved here needs the same change there, with the same
// arguments in the same order.
template <typename T>
std::vector<ExportedCase<T>> forwardingCases()
{
    // These values must equal s and s2 in runForwarding, otherwise the two sides would compute
    // different things.
    const T s = T(1.25), s2 = T(-0.5);
    using P = const T*;
    // Forms that update their output need it loaded first. The comma operator in the rows
    // completes this copy before the call, so vAdd in place yields b + a.
    auto inPlace = [](P from, T* out, unsigned n) { std::copy(from, from + n, out); };
    return {
        { "svDiv", [=](P a, P, T* o, unsigned n) { vQVN_svDiv(s, a, o, n); }, nullptr },
        { "vAdd in place", [=](P a, P b, T* o, unsigned n) { inPlace(b, o, n), vQVN_vAdd(a, o, n); }, nullptr },
        { "vAdd", [](P a, P b, T* o, unsigned n) { vQVN_vAdd(a, b, o, n); }, nullptr },
        { "vAddMul", [](P a, P b, T* o, unsigned n) { vQVN_vAddMul(a, b, a, o, n); }, nullptr },
        { "vCrossfade", [](P a, P b, T* o, unsigned n) { vQVN_vCrossfade(a, b, b, o, n); }, nullptr },
        { "vMul in place", [=](P a, P b, T* o, unsigned n) { inPlace(b, o, n), vQVN_vMul(a, o, n); }, nullptr },
        { "vMul", [](P a, P b, T* o, unsigned n) { vQVN_vMul(a, b, o, n); }, nullptr },
        { "vMulAdd", [](P a, P b, T* o, unsigned n) { vQVN_vMulAdd(a, b, b, o, n); }, nullptr },
        { "vMulMul", [](P a, P b, T* o, unsigned n) { vQVN_vMulMul(a, b, a, o, n); }, nullptr },
        { "vMulMulAdd", [](P a, P b, T* o, unsigned n) { vQVN_vMulMulAdd(a, b, b, a, o, n); }, nullptr },
        { "vMulMulSub", [](P a, P b, T* o, unsigned n) { vQVN_vMulMulSub(a, a, b, b, o, n); }, nullptr },
        { "vMulSub", [](P a, P b, T* o, unsigned n) { vQVN_vMulSub(a, b, b, o, n); }, nullptr },
        { "vRec", [](P a, P, T* o, unsigned n) { vQVN_vRec(a, o, n); }, nullptr },
        { "vSub", [](P a, P b, T* o, unsigned n) { vQVN_vSub(a, b, o, n); }, nullptr },
        { "vsAdd", [=](P a, P, T* o, unsigned n) { vQVN_vsAdd(a, s, o, n); }, nullptr },
        { "vsMul", [=](P a, P, T* o, unsigned n) { vQVN_vsMul(a, s, o, n); }, nullptr },
        { "vsMulAdd", [=](P a, P b, T* o, unsigned n) { vQVN_vsMulAdd(a, s, b, o, n); }, nullptr },
        { "vsMulsMulAdd", [=](P a, P b, T* o, unsigned n) { vQVN_vsMulsMulAdd(a, s, b, s2, o, n); }, nullptr },
        { "vSubMul", [](P a, P b, T* o, unsigned n) { vQVN_vSubMul(a, b, a, o, n); }, nullptr },
        { "vSubsMul", [=](P a, P b, T* o, unsigned n) { vQVN_vSubsMul(a, b, s, o, n); }, nullptr },
        { "vSq in place", [=](P a, P, T* o, unsigned n) { inPlace(a, o, n), vQVN_vSq(o, n); }, nullptr },
        { "vSq", [](P a, P, T* o, unsigned n) { vQVN_vSq(a, o, n); }, nullptr },
        { "vFill", [=](P, P, T* o, unsigned n) { vQVN_vFill(o, s2, n); }, nullptr },
    };
}

// Runs every row of forwardingCases and its counterpart in the direct list on the same inputs,
// then compares the two outputs. No formula is involved, so the test holds for whichever
// implementation gQVNSIMD points to.
template <typename T>
void runForwarding()
{
    // Each exported form against the same operation called on the implementation directly.
    const T s = T(1.25), s2 = T(-0.5);
    // Dereferenced once for the whole run, so gQVNSIMD must already be set. The lambdas below hold
    // m by reference, which is fine because they do not leave this function.
    const QVNSIMD& m = *gQVNSIMD;
    using P = const T*;
    auto inPlace = [](P from, T* out, unsigned n) { std::copy(from, from + n, out); };
    // The order has to follow forwardingCases exactly. Some entries pass an input twice, as in
    // vAddMul(a, b, a), since only two arrays are available; the repeated argument must sit in the
    // same place on both sides.
    const std::vector<std::function<void(P, P, T*, unsigned)>> direct = {
        [&](P a, P, T* o, unsigned n) { m.svDiv(s, a, o, n); },
        [&](P a, P b, T* o, unsigned n) { inPlace(b, o, n), m.vAdd(a, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vAdd(a, b, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vAddMul(a, b, a, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vCrossfade(a, b, b, o, n); },
        [&](P a, P b, T* o, unsigned n) { inPlace(b, o, n), m.vMul(a, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vMul(a, b, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vMulAdd(a, b, b, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vMulMul(a, b, a, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vMulMulAdd(a, b, b, a, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vMulMulSub(a, a, b, b, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vMulSub(a, b, b, o, n); },
        [&](P a, P, T* o, unsigned n) { m.vRec(a, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vSub(a, b, o, n); },
        [&](P a, P, T* o, unsigned n) { m.vsAdd(a, s, o, n); },
        [&](P a, P, T* o, unsigned n) { m.vsMul(a, s, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vsMulAdd(a, s, b, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vsMulsMulAdd(a, s, b, s2, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vSubMul(a, b, a, o, n); },
        [&](P a, P b, T* o, unsigned n) { m.vSubsMul(a, b, s, o, n); },
        [&](P a, P, T* o, unsigned n) { inPlace(a, o, n), m.vSq(o, n); },
        [&](P a, P, T* o, unsigned n) { m.vSq(a, o, n); },
        [&](P, P, T* o, unsigned n) { m.vFill(o, s2, n); },
    };
    const auto cases = forwardingCases<T>();
    // Stops before the loop could index past the end of direct when the lists differ in length. It
    // compares counts only and says nothing about the order.
    ASSERT_EQ(cases.size(), direct.size());
    // The lengths depend on how many elements of T the implementation handles in parallel. The
    // null pointer passed to getNumParallel serves only to select the float or double overload.
    for (size_t k = 0; k < cases.size(); ++k)
        for (unsigned n : testLengths(m.getNumParallel(static_cast<const T*>(nullptr))))
        {
            SCOPED_TRACE(::testing::Message() << typeName<T>() << " " << cases[k].name << " n=" << n);
            auto a = randomValues<T>(n, 3 + n), b = randomValues<T>(n, 4 + n);
            // Both buffers start as 7 and have one slot past n. The comparison covers n + 1
            // elements, so a write beyond the end on one side alone is also noticed.
            std::vector<T> viaExport(n + 1, T(7)), viaOperation(n + 1, T(7));
            cases[k].exported(a.data(), b.data(), viaExport.data(), n);
            direct[k](a.data(), b.data(), viaOperation.data(), n);
            EXPECT_TRUE(sameValues(viaOperation.data(), viaExport.data(), n + 1));
        }
}

// Runs every platform case at each length twice, once into a separate output and once with the
// output doubling as the first input. The slot after the last element must keep its 7.
template <typename T>
void runPlatform()
{
    for (const auto& c : platformCases<T>())
        for (unsigned n : testLengths(4))
            for (bool inPlace : { false, true })
            {
                SCOPED_TRACE(::testing::Message() << typeName<T>() << " " << c.name << " n=" << n
                                                  << (inPlace ? " in place" : ""));
                // The range includes negative values, so square roots, logarithms and some powers
                // yield NaN. NaN never equals itself, which is why results go through sameValue
                // and not ==.
                auto a = randomValues<T>(n, 20 + n, T(-3), T(3)), b = randomValues<T>(n, 21 + n, T(-3), T(3));
                // Plants a zero in a and a negative zero in b, reaching cases such as log(0), 1 /
                // sqrt(0), division by -0 and a sign copied from -0. Index 2 needs at least three
                // elements, hence the guard.
                if (n > 2)
                    a[1] = T(0), b[2] = -T(0);
                std::vector<T> out(n + 1, T(7));
                // For the in-place run out takes a copy of a. The original a stays untouched,
                // because the expected values are computed from it after the call.
                if (inPlace)
                    std::copy(a.begin(), a.end(), out.begin());
                c.exported(inPlace ? out.data() : a.data(), b.data(), out.data(), n);
                for (unsigned i = 0; i < n; ++i)
                    ASSERT_TRUE(sameValue(c.expected(a[i], b[i]), out[i])) << "element " << i;
                EXPECT_EQ(out[n], T(7));
            }
}
} // namespace

TEST(ExportedElementwise, ForwardingFunctionsCallTheCurrentImplementation)
{
    runForwarding<float>();
    runForwarding<double>();
    // Called without arguments, the template must return something that converts to true for both
    // element types.
    EXPECT_TRUE(vQVN_vsMulsMulAdd<float>());
    EXPECT_TRUE(vQVN_vsMulsMulAdd<double>());
}

TEST(ExportedElementwise, PlatformFunctionsMatchTheirFormulas)
{
    runPlatform<float>();
    runPlatform<double>();
}

TEST(ExportedElementwise, IntegerAndStridedForms)
{
    for (unsigned n : testLengths(4))
    {
        SCOPED_TRACE(n);
        std::vector<int> a(n), b(n), out(n), viaOp(n);
        // Unsigned multiplication wraps, which spreads a over the whole int range: for i = 1 a is
        // -1640531535 and b is 40496.
        for (unsigned i = 0; i < n; ++i)
            a[i] = int(i * 2654435761u), b[i] = int(i * 40503u) - 7;
        vQVN_vAdd(a.data(), b.data(), out.data(), n);
        // Sums may exceed the int range and are expected to wrap. The reference adds as unsigned
        // because signed overflow is undefined in C++.
        for (unsigned i = 0; i < n; ++i)
            ASSERT_EQ(out[i], int(unsigned(a[i]) + unsigned(b[i])));
        vQVN_vsAdd(a.data(), 5, out.data(), n);
        gQVNSIMD->vsAdd(a.data(), 5, viaOp.data(), n);
        EXPECT_EQ(out, viaOp);
        vQVN_vsMul(a.data(), -3, out.data(), n);
        gQVNSIMD->vsMul(a.data(), -3, viaOp.data(), n);
        EXPECT_EQ(out, viaOp);
        std::vector<float> f = randomValues<float>(n, 9);
        // An int array times a floating-point array goes into an int output. The expected values
        // come from the implementation itself, so this test sets no rounding rule of its own.
        vQVN_vMul(a.data(), f.data(), out.data(), n);
        gQVNSIMD->vMul(a.data(), f.data(), viaOp.data(), n);
        EXPECT_EQ(out, viaOp);
        std::vector<double> d = randomValues<double>(n, 9);
        vQVN_vMul(a.data(), d.data(), out.data(), n);
        gQVNSIMD->vMul(a.data(), d.data(), viaOp.data(), n);
        EXPECT_EQ(out, viaOp);
    }
    const double a[] = { 1, 2, 3, 4, 5, 6 };
    const double b[] = { 10, 20, 30 };
    double out[6] = { 0, 0, 0, 0, 0, 0 };
    // Each array has its own stride. a supplies 1, 3, 5; b starts at its last element and steps
    // back through 30, 20, 10; the sums 31, 23, 15 go to the odd indices and the even ones keep
    // their zeros.
    vQVN_vAdd(a, 2, b + 2, -1, out + 1, 2, 3);
    EXPECT_EQ(out[1], 1 + 30);
    EXPECT_EQ(out[3], 3 + 20);
    EXPECT_EQ(out[5], 5 + 10);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 0);
}

TEST(ExportedElementwise, DocumentedCases)
{
    const float a[] = { 1.0f, 2.0f };
    const float b[] = { -3.0f, 0.5f };
    float out[2];
    // The scalar is the weight of the first array: 1 returns a and 0 returns b. For the first
    // element, -3 + 1 * (1 - -3) is 1.
    vQVN_vsCrossfade(a, b, 1.0f, out, 2);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 2.0f);
    vQVN_vsCrossfade(a, b, 0.0f, out, 2);
    EXPECT_EQ(out[0], -3.0f);
    EXPECT_EQ(out[1], 0.5f);

    const double t[] = { -1.0, 0.5 };
    double o[2];
    // The last argument chooses what replaces values below the threshold: zero when true, the
    // threshold itself when false. With a threshold of 0 both give 0, so the calls with 0.25 are
    // the ones that tell the modes apart, -1 becoming 0 or 0.25.
    vQVN_vThreshold(t, 0.0, o, 2, true);
    EXPECT_EQ(o[0], 0.0);
    EXPECT_EQ(o[1], 0.5);
    vQVN_vThreshold(t, 0.0, o, 2, false);
    EXPECT_EQ(o[0], 0.0);
    vQVN_vThreshold(t, 0.25, o, 2, true);
    EXPECT_EQ(o[0], 0.0);
    EXPECT_EQ(o[1], 0.5);
    vQVN_vThreshold(t, 0.25, o, 2, false);
    EXPECT_EQ(o[0], 0.25);
    EXPECT_EQ(o[1], 0.5);

    const float s[] = { -1.0f, 0.25f, 3.0f };
    float sc[3];
    // Only the side of the threshold counts and the input's size is dropped: -1 gives -2 and 3
    // gives 2. An input equal to the threshold, 0.25, falls on the positive side.
    vQVN_vThreshSignedConst(s, 0.25f, 2.0f, sc, 3);
    EXPECT_EQ(sc[0], -2.0f);
    EXPECT_EQ(sc[1], 2.0f);
    EXPECT_EQ(sc[2], 2.0f);

    // The fraction is taken against truncation: -2.75 - (-2) is -0.75, whereas subtracting the
    // floor would give 0.25.
    const float frac[] = { -2.75f, 2.75f };
    vQVN_vFrac(frac, out, 2);
    EXPECT_EQ(out[0], -0.75f) << "keeps the sign of a";
    EXPECT_EQ(out[1], 0.75f);

    const float mags[] = { 3.0f, -2.0f };
    const float signs[] = { -1.0f, 1.0f };
    // The first array gives the magnitude and the second the sign, so the minus of -2 is dropped
    // and the result is 2.
    vQVN_vCopySign(mags, signs, out, 2);
    EXPECT_EQ(out[0], -3.0f);
    EXPECT_EQ(out[1], 2.0f);
    const float base[] = { 2.0f }, exponent[] = { 3.0f };
    // Unequal operands pin down the argument order: 2 to the power 3 is 8, while the reverse would
    // be 9.
    vQVN_vPow(base, exponent, out, 1);
    EXPECT_EQ(out[0], 8.0f);
    const float y[] = { 1.0f }, x[] = { 0.0f };
    // y comes first. With y = 1 and x = 0 the angle is a quarter turn; swapped arguments would
    // give 0.
    vQVN_vAtan2(y, x, out, 1);
    EXPECT_FLOAT_EQ(out[0], 1.5707964f);

    const double angles[] = { 0.0, 1.0, -2.0 };
    double sn[3], cs[3];
    // One call fills two outputs, sines first and then cosines, and both must equal the standard
    // library's results exactly.
    vQVN_vSinCos(angles, sn, cs, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sn[i], std::sin(angles[i]));
        EXPECT_EQ(cs[i], std::cos(angles[i]));
    }
    // Halves go to the even neighbour: 0.5 to 0, and both 1.5 and 2.5 to 2.
    const float halves[] = { 0.5f, 1.5f, 2.5f, -0.5f };
    float r[4];
    vQVN_vRound(halves, r, 4);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_EQ(r[1], 2.0f);
    EXPECT_EQ(r[2], 2.0f);
    EXPECT_EQ(r[3], -0.0f);
}
