/*
 * Pins how language values map to codes and English names, and how the language to show follows
 * from a stored preference and a host's code. The tables run literal inputs through the functions
 * of TKQLanguage. No state passes between the tests, so their order does not matter.
 */
#include "ui/editor/TKQLanguageNames.h"

#include <gtest/gtest.h>

#include <string>

using namespace TKQLanguage;

TEST(Language, CodesAndEnglishNamesCoverTheThirteenValuesOnly)
{
    struct Row
    {
        // An int rather than a Language, so the table can hold 13 and -1, which lie outside the
        // named values and must give empty strings.
        int value;
        const char* code;
        const char* name;
    };
    const Row rows[] = {
        { 0, "en", "English" },
        { 1, "ko", "Korean" },
        { 2, "ja", "Japanese" },
        { 3, "pt", "Portuguese" },
        { 4, "fr", "French" },
        { 5, "it", "Italian" },
        { 6, "es", "Spanish" },
        { 7, "ar", "Arabic" },
        { 8, "zh-Hans", "ChineseSimplified" },
        { 9, "zh-Hant", "ChineseTraditional" },
        { 10, "zxx", "Asemic" },
        { 11, "he", "Hebrew" },
        { 12, "none", "None" },
        { 13, "", "" },
        { -1, "", "" },
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(getLanguageCode(static_cast<Language>(row.value)), row.code) << row.value;
        EXPECT_EQ(getLanguageName(static_cast<Language>(row.value)), row.name) << row.value;
    }
}

TEST(Language, ShownLanguageFollowsThePreferenceThenTheHostCodeWithinTheOfferedList)
{
    struct Row
    {
        Language preference;
        const char* hostCode;
        Language shown;
    };
    // With None the host code decides, matched by its start: "fr-CA" gives French. The separator
    // matters for Chinese, where "zh-TW" is traditional but "zh_TW" falls to simplified.
    const Row rows[] = {
        { Japanese, "fr", Japanese },
        { Japanese, "", Japanese },
        { None, "en", English },
        { None, "fr-CA", French },
        { None, "pt_BR", Portuguese },
        { None, "ko", Korean },
        { None, "ja-JP", Japanese },
        { None, "it", Italian },
        { None, "es-419", Spanish },
        { None, "ar", Arabic },
        { None, "f", English },
        { None, "", English },
        { None, "EN", English },
        { None, "de", English },
        { None, "he", English }, // Hebrew is not offered
        { None, "zh-CHS", ChineseSimplified },
        { None, "zh-Hans-CN", ChineseSimplified },
        { None, "zh", ChineseSimplified },
        { None, "zh-Hant", ChineseTraditional },
        { None, "zh-Hant-TW", ChineseTraditional },
        { None, "zh-TW", ChineseTraditional },
        { None, "zh_TW", ChineseSimplified },
        { None, "zh-HK", ChineseTraditional },
        { None, "zh-CHT", ChineseSimplified },
        { Asemic, "en", English },
        { Hebrew, "he", English },
        { ChineseTraditional, "en", ChineseTraditional },
    };
    for (const Row& row : rows)
        EXPECT_EQ(languageToShow(row.preference, row.hostCode), row.shown)
            << getLanguageName(row.preference) << " with host code \"" << row.hostCode << "\"";
}

// In the table above Hebrew and an unknown code both end in English. Calling the host rule
// directly shows that "he-IL" is recognised before the offered list drops it.
TEST(Language, HostCodeRulesSeparateHebrewFromTheFallback)
{
    EXPECT_EQ(languageForHostCode("he-IL"), Hebrew);
    EXPECT_EQ(languageForHostCode("xx"), English);
    EXPECT_EQ(languageForHostCode(traditionalChineseHostCode), ChineseTraditional);
}
