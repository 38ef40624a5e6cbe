/*
 * Checks the array container's ownership, alignment and element access. Storage has to follow the
 * alignment of the currently installed backend, so the helper asks the dispatcher for it at each
 * call. Pointer comparisons before and after an operation show whether storage was kept, replaced
 * or shared. The last test switches the backend and has to restore it for the tests that follow.
 */
#include "vector/QVNArray.h"
#include "vector/QVNDispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace
{
bool alignedToBackend(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % vQVN_alignment() == 0; }
} // namespace

TEST(QVNArray, EmptyArrayHasNoStorage)
{
    QVNArray<float> a(0, true);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.begin(), a.end());

    QVNArray<double> b;
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.data(), nullptr);
}

TEST(QVNArray, ZeroFilledAndAligned)
{
    QVNArray<float> a(5, true);
    ASSERT_EQ(a.size(), 5u);
    EXPECT_TRUE(alignedToBackend(a.data()));
    for (float v : a)
    {
        EXPECT_EQ(v, 0.0f);
        // -0.0 compares equal to 0.0, so the sign is checked separately to require all-positive
        // zeros.
        EXPECT_FALSE(std::signbit(v));
    }
}

TEST(QVNArray, AtChecksTheIndex)
{
    QVNArray<int> a(5, 0);
    a[4] = 9;
    EXPECT_EQ(a.at(4), 9);
    // Cut down to 32 bits, the last two indices would become 0 and 1, both valid here. The check
    // must therefore use the full width of size_t.
    for (size_t bad : { size_t(5), size_t(1) << 32, (size_t(1) << 32) + 1 })
    {
        try
        {
            (void)a.at(bad);
            FAIL() << "index " << bad << " accepted";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ(e.what(), "QVNArray::at() : index is out of range");
        }
    }
}

TEST(QVNArray, AssignmentReusesStorageOnlyForEqualCounts)
{
    QVNArray<float> target(3, 1.0f);
    const float* storage = target.data();

    // Equal counts: the values are copied into the existing block, so pointers taken earlier stay
    // valid.
    target = QVNArray<float>(3, 2.0f);
    EXPECT_EQ(target.data(), storage);
    EXPECT_EQ(target[2], 2.0f);

    const QVNArray<float> four(4, 3.0f);
    // A different count needs a new block, which must be the target's own and aligned like any
    // other.
    target = four;
    EXPECT_EQ(target.size(), 4u);
    EXPECT_NE(target.data(), four.data());
    EXPECT_TRUE(alignedToBackend(target.data()));
    EXPECT_EQ(target[3], 3.0f);

    // Assigning an array to itself must not release or clear the elements it is about to read.
    auto& self = target;
    target = self;
    EXPECT_EQ(target.size(), 4u);
    EXPECT_EQ(target[0], 3.0f);

    target = QVNArray<float>();
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(target.data(), nullptr);
}

TEST(QVNArray, CopyIsDeep)
{
    QVNArray<short> a(6, short(-3));
    QVNArray<short> b(a);
    b[0] = 5;
    EXPECT_EQ(a[0], -3);
    EXPECT_EQ(b[5], -3);
    EXPECT_NE(a.data(), b.data());
}

TEST(QVNArray, FillReachesEveryElementOfEachType)
{
    // Counts such as 7, 9 and 17 are not multiples of four, so a fill that works in whole vectors
    // also has to handle the leftover elements.
    QVNArray<float> f(7, false);
    f.fill(2.5f);
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(f[i], 2.5f) << i;

    QVNArray<double> d(5, 0.0);
    d.fill(-1.25);
    EXPECT_EQ(d.back(), -1.25);

    QVNArray<unsigned int> u(9, 7u);
    EXPECT_EQ(u[8], 7u);
    QVNArray<int> i(3, -4);
    EXPECT_EQ(i[1], -4);
    QVNArray<char> c(4, char(-1));
    EXPECT_EQ(c.back(), -1);
    QVNArray<short> s(17, short(300));
    EXPECT_EQ(s[16], 300);
}

TEST(QVNArray, ClearKeepsStorage)
{
    QVNArray<double> a(9, 4.0);
    const double* storage = a.data();
    // Unlike freeArray, this zeroes the elements and leaves both count and block alone.
    a.clear();
    EXPECT_EQ(a.data(), storage);
    EXPECT_EQ(a.size(), 9u);
    for (double v : a)
        EXPECT_EQ(v, 0.0);
}

TEST(QVNArray, FreeAndAllocate)
{
    QVNArray<float> a(4, 1.0f);
    a.freeArray();
    EXPECT_EQ(a.size(), 0u);
    EXPECT_THROW((void)a.at(0), std::out_of_range);

    // The return value is false when storage for 8 elements was obtained and true for a count of
    // 0, which leaves the array empty with a null pointer.
    EXPECT_FALSE(a.allocateArray(8));
    EXPECT_EQ(a.size(), 8u);
    EXPECT_TRUE(alignedToBackend(a.data()));

    EXPECT_TRUE(a.allocateArray(0));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_THROW((void)a.at(0), std::out_of_range);
}

TEST(QVNArray, FrontBackAndPointerConversion)
{
    // Reads back as -1 because char is signed on this platform.
    QVNArray<char> one(1, char(0xFF));
    EXPECT_EQ(one.front(), -1);
    EXPECT_EQ(one.back(), -1);

    QVNArray<float> a(2, 1.0f);
    float* p = a;
    const QVNArray<float>& ca = a;
    const float* cp = ca;
    EXPECT_EQ(p, a.data());
    EXPECT_EQ(cp, a.data());
    // A temporary does not hand out its storage.
    static_assert(!std::is_convertible_v<QVNArray<float>&&, const float*>);
    // The conversion is refused for rvalues, since the pointer would dangle once the temporary is
    // destroyed.
    static_assert(!std::is_convertible_v<QVNArray<float>&&, float*>);
}

TEST(QVNArray, AllocationFollowsTheCurrentAlignment)
{
    // Level 5 is the 16-byte backend, so a new array only has to meet that alignment.
    ASSERT_TRUE(vQVN_vSSETestInit(5, false));
    QVNArray<double> a(3, true);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % 16, 0u);
    // Reinstalls the running processor's backend; the forced one would otherwise stay in place for
    // later tests.
    ASSERT_TRUE(vQVN_wrapperReset());
}
