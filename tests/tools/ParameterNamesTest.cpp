// How --set finds a parameter by name: as written first, else in any letter case when that names
// one parameter only; an ambiguous name finds all its candidates, so the message can list them.
#include "ParameterNames.h"

#include <gtest/gtest.h>

namespace
{
struct NameCase
{
    const char* name;
    std::vector<std::size_t> found;
};

TEST(ParameterNames, ExactNamesFirstThenAnyCaseWhenUnique)
{
    const std::vector<std::string> names { "Bit Depth", "Gain", "GAIN", "gain", "Mix", "MIDI CC 7|1" };
    const NameCase cases[] {
        { "Bit Depth", { 0 } },
        { "bit depth", { 0 } },
        { "BIT DEPTH", { 0 } },
        { "Gain", { 1 } }, // written exactly as one of three: that one
        { "gAIN", { 1, 2, 3 } },
        { "mix", { 4 } },
        { "midi cc 7|1", { 5 } },
        { "Bit  Depth", {} },
        { "Bit Dept", {} },
        { "Bit Depth ", {} },
        { "", {} },
    };
    for (const auto& row : cases)
        EXPECT_EQ(parametersNamed(names, row.name), row.found) << '"' << row.name << '"';
    EXPECT_EQ(candidateNames(names, parametersNamed(names, "gAIN")), "Gain | GAIN | gain");
}
} // namespace
