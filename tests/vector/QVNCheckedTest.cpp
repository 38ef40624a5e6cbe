/*
 * Checks a value wrapper that knows whether it holds a value: reading an invalid one throws, and
 * copying or assigning carries the validity along.
 */
#include "vector/QVNChecked.h"

#include <gtest/gtest.h>

#include <string>

TEST(QVNChecked, ValidValueReadsBackAndInvalidThrows)
{
    const QVNChecked<unsigned int> seven(7u);
    EXPECT_TRUE(seven.isValid());
    EXPECT_EQ(seven.value(), 7u);

    const QVNChecked<unsigned int> none;
    EXPECT_FALSE(none.isValid());
    try
    {
        (void)none.value();
        FAIL() << "expected a throw";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "QVNChecked: value not valid");
    }
}

TEST(QVNChecked, AssignmentCopiesValidity)
{
    QVNChecked<std::string> name(std::string("gain"));
    EXPECT_EQ(name.value(), "gain");
    // Assigning an invalid object also invalidates the target, so the old "gain" can no longer be
    // read.
    name = QVNChecked<std::string>();
    EXPECT_FALSE(name.isValid());
    EXPECT_THROW((void)name.value(), std::runtime_error);

    // 2^40 does not fit in 32 bits, so a narrowed copy would be noticed.
    QVNChecked<long long> big(1LL << 40);
    QVNChecked<long long> copy(big);
    EXPECT_TRUE(copy.isValid());
    EXPECT_EQ(copy.value(), 1LL << 40);
}
