/*
 * Compares the product's fixed tables and strings with literal copies, so that any edit to them
 * has to be made on purpose in both places. Parameters, channel layouts, languages, button ids and
 * display order are checked as data, and the lookup and link functions built on them also by their
 * errors. The tests only read the shared tables and can run in any order.
 */
#include "product/ProductDefinition.h"
#include "product/TKTaskButtonId.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
// Turns the expected exception into its text, so that one comparison checks both that it was
// thrown and what it says. A call that returns normally yields the fallback text and fails the
// comparison; other exception types pass through to the test framework.
template <typename Call>
std::string outOfRangeText(Call call)
{
    try
    {
        call();
    }
    catch (const std::out_of_range& e)
    {
        return e.what();
    }
    return "no std::out_of_range";
}
} // namespace

TEST(ProductTables, DSPParameterTableHoldsTheFiveUnitStepEntries)
{
    struct Row
    {
        const char* key;
        float maxValue;
        float defaultValue;
    };
    const Row rows[] = { { "power", 1, 1 }, { "bd", 6, 6 }, { "da", 3, 2 }, { "ab", 1, 1 }, { "ns", 4, 0 } };
    // This must stop the test on a mismatch, because the loop below indexes the table up to 4.
    ASSERT_EQ(paramSpecs.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        const QVNParamSpec& entry = paramSpecs[i];
        // Adds the row's key to each failure message, as the checks below do not name the row.
        SCOPED_TRACE(rows[i].key);
        EXPECT_EQ(entry.index, i);
        // Compares the characters; EXPECT_EQ would compare the two pointers.
        EXPECT_STREQ(entry.key, rows[i].key);
        EXPECT_EQ(entry.minValue, 0.0f);
        EXPECT_EQ(entry.maxValue, rows[i].maxValue);
        EXPECT_EQ(entry.defaultValue, rows[i].defaultValue);
        EXPECT_EQ(entry.gridStep, (StepRatio { 1, 1 }));
        EXPECT_EQ(entry.coarseStep, (StepRatio { 1, 1 }));
        EXPECT_EQ(entry.standardStep, (StepRatio { 1, 1 }));
        EXPECT_FALSE(entry.threeDigitGrid || entry.threeDigitStepping || entry.finerBelowTen || entry.finerBelowOne
                     || entry.octaveSteps || entry.finerBelowOneAlt);
        EXPECT_EQ(entry.rangeDivisor, -1.0f);
    }
}

TEST(ProductTables, LayoutCodesMapToTheirChannelCounts)
{
    // Comparing the whole map also catches extra codes. The counts are not unique, as codes 3 and
    // 4 both have 4 channels, so a count cannot be turned back into a code. Code -1 is a real key
    // with the value -1, not an error.
    const std::map<int, int> expected { { -1, -1 }, { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 8 }, { 8, 10 }, { 9, 6 }, { 10, 7 }, { 11, 7 }, { 12, 7 }, { 13, 9 }, { 14, 11 }, { 15, 13 }, { 16, 8 }, { 17, 8 }, { 18, 10 }, { 19, 12 }, { 20, 14 }, { 21, 13 }, { 22, 15 }, { 23, 14 }, { 24, 16 } };
    EXPECT_EQ(channelsForLayout, expected);
    EXPECT_EQ(channelCountForLayout(8), 10);
    EXPECT_EQ(channelCountForLayout(-1), -1);
    // One step past either end of the codes throws instead of returning a default. The text, with
    // its two spaces, is libc++'s wording, so the check is tied to that standard library.
    EXPECT_EQ(outOfRangeText([] { channelCountForLayout(25); }), "map::at:  key not found");
    EXPECT_EQ(outOfRangeText([] { channelCountForLayout(-2); }), "map::at:  key not found");
}

TEST(ProductTables, LanguageListsHoldTheLanguageValues)
{
    EXPECT_EQ(TKQLanguage::English, 0);
    EXPECT_EQ(TKQLanguage::Spanish, 6);
    EXPECT_EQ(TKQLanguage::ChineseSimplified, 8);
    EXPECT_EQ(TKQLanguage::Hebrew, 11);
    EXPECT_EQ(TKQLanguage::None, 12);
    // Holds each value from 0 to 12 once, whereas the offered list leaves out 10, 11 and 12. The
    // offered list also puts 7 ahead of 1 and 2, so it is not just a filtered copy of this order.
    EXPECT_EQ(languageOrder, (std::vector<int> { 0, 6, 3, 4, 5, 1, 2, 7, 11, 8, 9, 10, 12 }));
    EXPECT_EQ(offeredLanguages, (std::vector<int> { 0, 6, 3, 4, 5, 7, 1, 2, 8, 9 }));
}

// The numbers are spelled out because inserting or moving an enumerator would shift the ones after
// it.
TEST(ProductTables, TaskButtonIdsAreFixed)
{
    EXPECT_EQ(AdvancedControls, 0);
    EXPECT_EQ(OptionsMenu, 2);
    EXPECT_EQ(CurrentSettings, 3);
    EXPECT_EQ(PrereleaseVersion, 20);
}

TEST(ProductTables, DisplayOrderIsTheInverseOfTheDisplayRows)
{
    // Goes from row to parameter index, while displayRow goes the other way: row 2 shows parameter
    // 4, whose displayRow must therefore be 2.
    EXPECT_EQ(parameterDisplayOrder, (std::vector<int> { 1, 2, 4, 3, 0 }));
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(paramDefinitions[parameterDisplayOrder[row]].displayRow, row);
}

TEST(ProductTables, ProductStringsAreExact)
{
    EXPECT_EQ(productCode, "TS3X");
    EXPECT_EQ(productName, "Tessaline");
    EXPECT_EQ(productVersion, "3.15.0");
    EXPECT_EQ(textFontPath, "/Library/Application Support/Quorvane/.assets/.textv.1");
    EXPECT_EQ(textFont2Path, "/Library/Application Support/Quorvane/.assets/.text2v.1");
    // The version is part of this path and, shortened to 3.15, of the manual link, so a version
    // change touches all three.
    EXPECT_EQ(translationsPath, "/Library/Application Support/Quorvane/v3.15.0/0093_i18n.gz");
    EXPECT_EQ(productSlugs, (std::vector<std::string> { "tessaline" }));
    EXPECT_EQ(displayNames, (std::vector<std::string> { "Qvn Tessaline 3", "Tessaline 3", "T Saline 3", "T Slne 3",
                                                        "TS 3", "TS3", "TS", "T" }));
    for (std::size_t i = 1; i < displayNames.size(); ++i)
        EXPECT_LT(displayNames[i].size(), displayNames[i - 1].size()) << "longest first";
    EXPECT_EQ(defaultPresetUuid, "75d8fd70-ef41-413d-84d0-de2f56dc1ec9");

    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(productPageURL.rfind("https://", 0), 0u);
    EXPECT_TRUE(productPageURL.ends_with("/tessaline"));
    EXPECT_EQ(manualURL, productPageURL + "/manual/3.15");
}

TEST(ProductTables, PrereleaseLinkTakesTheCodeFromItsThirdCharacter)
{
    // The link ends in the product code without its first two characters, so TS3X gives 3X. A code
    // of exactly two characters leaves an empty ending, and a shorter one throws, just as
    // std::string::substr does for a start beyond the end.
    EXPECT_EQ(prereleaseURL(), productPageURL + "/prerelease/3X");
    EXPECT_EQ(prereleaseURLFor("TS"), productPageURL + "/prerelease/");
    EXPECT_THROW(prereleaseURLFor("T"), std::out_of_range);
    EXPECT_THROW(prereleaseURLFor(""), std::out_of_range);
}
