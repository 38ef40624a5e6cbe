// Exported reductions, extremes with positions and the yes/no tests.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

#include "VectorTestSupport.h"

namespace
{
// Works out the expected values with plain loops over the elements, then holds the exports to
// them.
template <typename T>
void checkAgainstReference()
{
    for (unsigned n : testLengths(4))
    {
        SCOPED_TRACE(::testing::Message() << typeName<T>() << " n=" << n);
        auto a = randomValues<T>(n, 40 + n);
        // From n = 6 on, slots 1, 2, n - 3 and n - 2 are four different ones (there 1, 2, 3, 4),
        // so 2.5 and -2.5 each occur twice and the first and last position of an extreme differ.
        if (n > 5)
            a[n - 2] = a[1] = T(2.5), a[2] = a[n - 3] = T(-2.5); // repeated extremes
        // The infinities and the zero magnitude are also the answers expected for an empty vector,
        // where the loop below never runs.
        T sum = 0, sq = 0, mx = -std::numeric_limits<T>::infinity(), mn = std::numeric_limits<T>::infinity(),
          mag = 0;
        int firstMax = 0, lastMax = int(n) - 1, firstMin = 0, firstMag = 0, lastMag = int(n) - 1;
        for (unsigned i = 0; i < n; ++i)
        {
            sum += a[i];
            sq += a[i] * a[i];
            if (a[i] > mx)
                mx = a[i], firstMax = int(i);
            if (a[i] < mn)
                mn = a[i], firstMin = int(i);
            if (std::fabs(a[i]) > mag)
                mag = std::fabs(a[i]), firstMag = int(i);
        }
        // Testing i before decrementing lets the unsigned counter run from n - 1 down to 0 without
        // wrapping, and n = 0 skips the loop. The first match from the end is the last position.
        for (unsigned i = n; i-- > 0;)
            if (a[i] == mx)
            {
                lastMax = int(i);
                break;
            }
        for (unsigned i = n; i-- > 0;)
            if (std::fabs(a[i]) == mag)
            {
                lastMag = int(i);
                break;
            }

        T out = 0;
        int index = -7;
        vQVN_sum(a.data(), &out, n);
        EXPECT_TRUE(sameValue(sum, out));
        vQVN_mean(a.data(), &out, n);
        // For n = 0 the reference is 0 / 0, a NaN, which EXPECT_EQ would reject even against
        // another NaN.
        EXPECT_TRUE(sameValue(sum / T(n), out));
        vQVN_rms(a.data(), &out, n);
        EXPECT_TRUE(sameValue(std::sqrt(sq / T(n)), out));
        vQVN_max(a.data(), &out, n);
        EXPECT_EQ(out, mx);
        vQVN_min(a.data(), &out, n);
        EXPECT_EQ(out, mn);
        vQVN_maxMag(a.data(), &out, n);
        EXPECT_EQ(out, mag);
        // An empty vector has no position to report, so the index forms are called only for n > 0.
        if (n == 0)
            continue;
        vQVN_maxIndex(a.data(), &out, &index, vQVN_Index_First, n);
        EXPECT_EQ(out, mx);
        EXPECT_EQ(index, firstMax);
        vQVN_maxIndex(a.data(), &out, &index, vQVN_Index_Last, n);
        EXPECT_EQ(out, mx);
        EXPECT_EQ(index, lastMax);
        vQVN_maxMagIndex(a.data(), &out, &index, vQVN_Index_First, n);
        EXPECT_EQ(out, mag);
        EXPECT_EQ(index, firstMag);
        vQVN_maxMagIndex(a.data(), &out, &index, static_cast<vQVN_Index_Location>(5), n);
        EXPECT_EQ(index, lastMag) << "any nonzero location acts as Last";
        vQVN_minIndex(a.data(), &out, &index, n);
        EXPECT_EQ(out, mn);
        EXPECT_EQ(index, firstMin);
    }
}

// The e results come through the exports and the d results straight from the installed
// implementation, read through gQVNSIMD at each call. The reference is the operation itself, so
// this checks the forwarding and not the arithmetic.
template <typename T>
void checkForwarding()
{
    for (unsigned n : testLengths(4))
    {
        auto a = randomValues<T>(n, n), b = randomValues<T>(n, n + 1), c = randomValues<T>(n, n + 2);
        T e1 = 0, e2 = 0, d1 = 0, d2 = 0;
        vQVN_meanSq(a.data(), &e1, n);
        gQVNSIMD->meanSq(a.data(), &d1, n);
        EXPECT_TRUE(sameValue(d1, e1));
        vQVN_sumSq(a.data(), &e1, n);
        gQVNSIMD->sumSq(a.data(), &d1, n);
        EXPECT_TRUE(sameValue(d1, e1));
        vQVN_dotProduct(a.data(), b.data(), &e1, n);
        gQVNSIMD->dotProduct(a.data(), b.data(), &d1, n);
        EXPECT_TRUE(sameValue(d1, e1));
        vQVN_dotProduct2(a.data(), b.data(), c.data(), &e1, &e2, n);
        gQVNSIMD->dotProduct2(a.data(), b.data(), c.data(), &d1, &d2, n);
        EXPECT_TRUE(sameValue(d1, e1));
        EXPECT_TRUE(sameValue(d2, e2));
    }
}
} // namespace

TEST(ExportedReductions, MatchAPlainScalarReference)
{
    checkAgainstReference<float>();
    checkAgainstReference<double>();
}

TEST(ExportedReductions, ForwardingFormsCallTheCurrentImplementation)
{
    checkForwarding<float>();
    checkForwarding<double>();
}

TEST(ExportedReductions, PositionOfRepeatedExtremes)
{
    const float a[] = { 1, 3, 3, 2 };
    float out = 0;
    int index = -1;
    vQVN_maxIndex(a, &out, &index, vQVN_Index_First, 4);
    EXPECT_EQ(out, 3.0f);
    EXPECT_EQ(index, 1);
    vQVN_maxIndex(a, &out, &index, vQVN_Index_Last, 4);
    EXPECT_EQ(out, 3.0f);
    EXPECT_EQ(index, 2);
    const double m[] = { 2, -5, 5, -5 };
    double dout = 0;
    // The magnitude 5 occurs at 1, 2 and 3 with either sign: First gives 1 and Last gives 3, and
    // the value returned is 5 although both of those elements are -5.
    vQVN_maxMagIndex(m, &dout, &index, vQVN_Index_First, 4);
    EXPECT_EQ(dout, 5.0);
    EXPECT_EQ(index, 1);
    vQVN_maxMagIndex(m, &dout, &index, vQVN_Index_Last, 4);
    EXPECT_EQ(index, 3);
    vQVN_minIndex(m, &dout, &index, 4);
    EXPECT_EQ(dout, -5.0);
    EXPECT_EQ(index, 1);
}

// A null pointer with a count of 0 must not be read. The sum and the extremes give their neutral
// value, such as 0 or -infinity, while the mean has none and becomes NaN. The casts select the
// float form, which a bare nullptr could not.
TEST(ExportedReductions, EmptyVectors)
{
    float out = 1;
    vQVN_sum(static_cast<const float*>(nullptr), &out, 0);
    EXPECT_EQ(out, 0.0f);
    vQVN_mean(static_cast<const float*>(nullptr), &out, 0);
    EXPECT_TRUE(std::isnan(out));
    vQVN_max(static_cast<const float*>(nullptr), &out, 0);
    EXPECT_EQ(out, -std::numeric_limits<float>::infinity());
    vQVN_min(static_cast<const float*>(nullptr), &out, 0);
    EXPECT_EQ(out, std::numeric_limits<float>::infinity());
    vQVN_maxMag(static_cast<const float*>(nullptr), &out, 0);
    EXPECT_EQ(out, 0.0f);
}

TEST(ExportedReductions, YesNoTests)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float zeros[] = { 0.0f, -0.0f };
    const float zeroNaN[] = { 0.0f, nan };
    // 1e-45f rounds to the smallest subnormal float, so code that treats subnormals as zero would
    // give the wrong answer here.
    const float tiny[] = { 0.0f, 1e-45f };
    EXPECT_TRUE(vQVN_isZero(zeros, 2));
    EXPECT_FALSE(vQVN_isZero(zeroNaN, 2));
    EXPECT_FALSE(vQVN_isZero(tiny, 2));
    EXPECT_TRUE(vQVN_isZero(static_cast<const double*>(nullptr), 0));

    // Comparing an array with itself must still be false when it holds a NaN, so equal pointers
    // are no shortcut.
    const double one[] = { nan };
    EXPECT_FALSE(vQVN_equals(one, one, 1));
    const double p[] = { 0.0, 1.0, 2.0 }, q[] = { -0.0, 1.0, 2.0 }, r[] = { 0.0, 1.0, 2.5 };
    EXPECT_TRUE(vQVN_equals(p, q, 3));
    EXPECT_FALSE(vQVN_equals(p, r, 3));
    EXPECT_TRUE(vQVN_equals(p, r, 2));
    EXPECT_TRUE(vQVN_equals(static_cast<const float*>(nullptr), nullptr, 0));

    EXPECT_FALSE(vQVN_containsNaN(static_cast<const float*>(nullptr), 0));
    EXPECT_TRUE(vQVN_containsNaN(zeroNaN, 2));
    EXPECT_FALSE(vQVN_containsNaN(zeroNaN, 1));
    // Infinity shares its all-ones exponent with NaN, so a test of the exponent alone would
    // confuse them.
    const double inf[] = { std::numeric_limits<double>::infinity() };
    EXPECT_FALSE(vQVN_containsNaN(inf, 1));
}
