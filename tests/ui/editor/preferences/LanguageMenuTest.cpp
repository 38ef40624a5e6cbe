#include "ui/editor/preferences/TKQLanguageMenu.h"

#include "MenuListing.h"
#include "product/ProductDefinition.h"

#include <gtest/gtest.h>

using namespace TKQLanguage;

TEST(LanguageMenu, NativeNamesCoverTheThirteenValuesWithTheirMarks)
{
    const std::pair<int, const char*> rows[] = {
        { 0, "English" },
        { 1, "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4" },
        { 2, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e" },
        { 3, "Portugu\xc3\xaas" },
        { 4, "Fran\xc3\xa7"
             "ais" },
        { 5, "Italiano" },
        { 6, "Espa\xc3\xb1ol" },
        // alef lam ain fatha reh fatha beh kasra yeh fatha shadda teh marbuta
        { 7, "\xd8\xa7\xd9\x84\xd8\xb9\xd9\x8e\xd8\xb1\xd9\x8e\xd8\xa8\xd9\x90\xd9\x8a\xd9\x8e\xd9\x91\xd8\xa9" },
        { 8, "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87" },
        { 9, "\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87" },
        { 10, "Asemic" },
        // ayin hiriq bet sheva resh hiriq yod tav
        { 11, "\xd7\xa2\xd6\xb4\xd7\x91\xd6\xb0\xd7\xa8\xd6\xb4\xd7\x99\xd7\xaa" },
        { 12, "None" },
        { 13, "" },
        { -1, "" },
    };
    for (const auto& [language, name] : rows)
        EXPECT_EQ(getNativeName(language), juce::String::fromUTF8(name)) << language;
}

TEST(LanguageMenu, OffersTheProductLanguagesInOrderAndTicksTheShownOne)
{
    const std::vector<int> order { English, Spanish, Portuguese, French, Italian, Arabic, Korean, Japanese,
                                   ChineseSimplified, ChineseTraditional };
    ASSERT_EQ(offeredLanguages, order);
    // Language l carries command 23 with argument l: l + (l + 23)(l + 24) / 2.
    const std::vector<int> ids { 276, 441, 354, 382, 411, 472, 301, 327, 504, 537 };
    // Hebrew has a name but is not offered, so nothing is ticked for it.
    for (const Language shown : { English, Japanese, ChineseTraditional, Hebrew })
    {
        std::vector<std::string> expected;
        for (size_t i = 0; i < order.size(); ++i)
            expected.push_back(std::to_string(ids[i]) + " " + getNativeName(order[i]).toStdString()
                               + (order[i] == shown ? " (ticked)" : ""));
        EXPECT_EQ(menuListing(buildLanguageMenu(offeredLanguages, shown)), expected) << shown;
    }
}
