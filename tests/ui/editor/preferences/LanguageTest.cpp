/*
 * Tests how the interface language is chosen, along with the code and English name of each
 * language value. The choice runs in stages: a host code, or the user's locale if the host says
 * nothing specific, is turned into a language, and languageToShow weighs that against the stored
 * preference and the languages on offer. Tables of rows cover each stage, with English as the
 * final fallback.
 */
#include "ui/editor/preferences/TKQLanguageNames.h"

#include <gtest/gtest.h>

#include <string>

using namespace TKQLanguage;

TEST(Language, CodesAndEnglishNamesCoverTheThirteenValuesOnly)
{
    struct Row
    {
        int value;
        const char* code;
        const char* name;
    };
    // The last two rows lie just outside the range on either side and must give empty strings, so
    // callers can pass a stored number that matches no language.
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
    // A preference of None hands the choice to the host code, where a region after the language
    // does not matter: "fr-CA" gives French. Chinese is the exception, since the region or script
    // picks the writing: "zh-TW" is traditional, but "zh_TW" with an underscore is not recognised
    // as such and gives simplified. A preference that is not offered, such as Hebrew, is not shown
    // either.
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

// languageForHostCode does not look at the offered list, so "he-IL" gives Hebrew here. The English
// shown for "he" in the table above therefore comes from languageToShow, not from an unknown code.
TEST(Language, HostCodeRulesSeparateHebrewFromTheFallback)
{
    EXPECT_EQ(languageForHostCode("he-IL"), Hebrew);
    EXPECT_EQ(languageForHostCode("xx"), English);
    EXPECT_EQ(languageForHostCode(traditionalChineseHostCode), ChineseTraditional);
}

// Where the host gives no language (its code is still "en"), the user's locale decides: LC_ALL, then
// LC_MESSAGES, then LANG, the first that is set and not empty; its codeset and modifier do not count.
TEST(Language, WithoutAHostLanguageTheLocaleDecides)
{
    struct Row
    {
        const char* hostCode;
        // Filled in the order LC_ALL, LC_MESSAGES, LANG, with a null pointer for a variable that
        // is not set.
        LocaleVariables locale;
        Language shown;
    };
    // The first variable that is set decides alone. With German in LC_ALL the search does not move
    // on to the Japanese in LC_MESSAGES, and since German is not offered, English is shown.
    // "zh_HK.Big5HKSCS" loses its codeset and leaves Hong Kong, hence traditional. A host code of
    // "en" counts as no answer, so a French locale overrides it, whereas "it" stands.
    const Row rows[] = {
        { "en", { nullptr, nullptr, "fr_FR.UTF-8" }, French },
        { "en", { "", "", "fr_FR.UTF-8" }, French },                       // empty counts as unset
        { "en", { nullptr, "ja_JP.UTF-8", "fr_FR.UTF-8" }, Japanese },     // LC_MESSAGES before LANG
        { "en", { "de_DE.UTF-8", "ja_JP.UTF-8", "fr_FR.UTF-8" }, English }, // LC_ALL first, not offered
        { "en", { nullptr, nullptr, "pt_BR" }, Portuguese },
        { "en", { nullptr, nullptr, "ar_EG.UTF-8" }, Arabic },
        { "en", { nullptr, nullptr, "zh_TW.UTF-8" }, ChineseTraditional },
        { "en", { nullptr, nullptr, "zh_HK.Big5HKSCS" }, ChineseTraditional },
        { "en", { nullptr, nullptr, "zh_CN.GB2312" }, ChineseSimplified },
        { "en", { nullptr, nullptr, "zh_SG" }, ChineseSimplified },
        { "en", { nullptr, nullptr, "ca_ES@valencia" }, English },
        { "en", { nullptr, nullptr, "he_IL.UTF-8" }, English }, // Hebrew is not offered
        { "en", { nullptr, nullptr, "C.UTF-8" }, English },
        { "en", { nullptr, nullptr, "POSIX" }, English },
        { "en", { nullptr, nullptr, nullptr }, English },
        { "it", { nullptr, nullptr, "fr_FR.UTF-8" }, Italian }, // a host that names its language wins
    };
    for (const Row& row : rows)
    {
        // Null is tested first because a std::string must not be built from a null pointer; the
        // quotes let a message tell an empty variable from an unset one.
        const auto text = [](const char* v) { return v == nullptr ? std::string("unset") : '"' + std::string(v) + '"'; };
        EXPECT_EQ(languageToShow(None, hostCodeOrLocale(row.hostCode, row.locale)), row.shown)
            << "host " << row.hostCode << ", LC_ALL " << text(row.locale.all) << ", LC_MESSAGES "
            << text(row.locale.messages) << ", LANG " << text(row.locale.lang);
        // Repeats each row with a stored preference, which neither the host nor the locale may
        // override.
        EXPECT_EQ(languageToShow(Korean, hostCodeOrLocale(row.hostCode, row.locale)), Korean) << "a chosen language stays";
    }
    // The codeset and modifier are cut and the underscore becomes a hyphen. The hyphen matters,
    // because the host code rules take "zh-TW" as traditional but "zh_TW" as simplified.
    EXPECT_EQ(localeHostCode({ nullptr, nullptr, "zh_TW.UTF-8@radical" }), "zh-TW");
}
