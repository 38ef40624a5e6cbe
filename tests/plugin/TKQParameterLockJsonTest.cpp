/*
 * Checks the JSON form of the five parameter lock flags, an object with the keys "0" to "4", both
 * written and read back.
 */
#include "plugin/TKQParameterLockJson.h"

#include <gtest/gtest.h>

namespace
{
using Locks = std::array<bool, 5>;

TEST(TKQParameterLockJson, WritesTheFiveFlagsCompactly)
{
    EXPECT_EQ(TKQParameterLockJson::write({ false, true, false, false, false }),
              R"({"0":false,"1":true,"2":false,"3":false,"4":false})");
    const Locks all { true, true, true, true, true };
    EXPECT_EQ(TKQParameterLockJson::read(TKQParameterLockJson::write(all)), all);
}

TEST(TKQParameterLockJson, ReadingStopsAtTheFirstMissingOrNonBooleanFlag)
{
    struct Case
    {
        const char* text;
        Locks expected;
    };
    // Flags are looked up by key from "0" upwards, so the order in the text and extra keys do not
    // matter. Reading ends at the first gap and leaves the rest false: without "0" nothing is
    // taken, and the number 1 or the string "true" does not count as a flag.
    const Case cases[] = {
        { "", {} },
        { "{", {} },
        { "null", {} },
        { "[true,true]", {} },
        { "true", {} },
        { R"({"0":true,"1":1,"2":true})", { true, false, false, false, false } },
        { R"({"1":true,"2":true,"3":true,"4":true})", {} },
        { R"({"4":true,"3":false,"2":true,"1":false,"0":true,"extra":1})", { true, false, true, false, true } },
        { R"({"0":true,"1":true,"2":"true","3":true,"4":true})", { true, true, false, false, false } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKQParameterLockJson::read(c.text), c.expected) << c.text;
}
} // namespace
