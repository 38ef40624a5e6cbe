/*
 * Tests both directions between parameter values and a product link: writing the values that
 * differ from their defaults as a query, and pasting such text back into the processor. A paste
 * applies the whole set, so parameters the text does not name return to their defaults, and it
 * forms one undo step. Text that does not name the product or is too long is refused before
 * anything changes. Each case starts from values set outside the undo history, so the history
 * shows the paste alone.
 */
#include "ui/editor/menus/TKQSettingsUrl.h"

#include "plugin/ProcessorInItsOwnHome.h"
#include "product/ProductDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using TKQSettingsUrl::PasteOutcome;
using TKQSettingsUrl::PlainValues;

namespace
{
const juce::String base = juce::String(productPageURL) + "/3.15.0";
// In parameter order: power, bit depth (bd), dither amount (da), auto blanking (ab) and noise
// shaping (ns).
const PlainValues defaults { 1.0f, 6.0f, 2.0f, 1.0f, 0.0f };
// Far from the defaults, so that every reset shows.
const PlainValues unusual { 0.0f, 1.0f, 3.0f, 0.0f, 4.0f };

class SettingsUrl : public ProcessorInItsOwnHome
{
protected:
    // As the host sets them, outside any undo step.
    void set(const PlainValues& values)
    {
        // setValue takes a normalised value, so the plain one is divided by the parameter's
        // maximum: a bit depth of 3 out of 6 is set as 0.5.
        for (size_t i = 0; i < values.size(); ++i)
            processor->parameters[i]->setValue(values[i] / paramSpecs[i].maxValue);
    }

    PlainValues values() const
    {
        PlainValues plain {};
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = processor->parameters[i]->value.load();
        return plain;
    }
};
} // namespace

TEST(SettingsUrlText, NamesTheValuesThatDifferFromTheirDefaults)
{
    // NaN is unequal to everything, its default included, so it counts as changed and is written.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Numbers carry up to six significant digits, so a third becomes 0.333333 and 1234567 becomes
    // 1.23457e+06.
    const std::vector<std::pair<PlainValues, juce::String>> cases {
        { defaults, "" },
        { { 0.0f, 6.0f, 2.0f, 1.0f, 0.0f }, "" }, // power is never written
        { { 1.0f, 4.0f, 2.0f, 1.0f, 2.0f }, "?bd=4&ns=2" },
        { { 0.0f, 0.0f, 0.0f, 0.0f, 4.0f }, "?bd=0&da=0&ab=0&ns=4" },
        { { 1.0f, 2.5f, 1.0f / 3.0f, 1.0f, 1234567.0f }, "?bd=2.5&da=0.333333&ns=1.23457e+06" },
        { { 1.0f, nan, 2.0f, 1.0f, 0.0f }, "?bd=nan" },
    };
    for (const auto& [plain, query] : cases)
        EXPECT_EQ(TKQSettingsUrl::parametersToUrl(plain), base + query) << query;
}

TEST_F(SettingsUrl, PastingSetsTheNamedParametersAndResetsTheOthers)
{
    struct Case
    {
        juce::String tail;
        PlainValues expected;
    };
    // In "?bd=4&ns=2/bd:1" the "&" pass reads bd as 4 and ns as 2, the leading number of "2/bd:1";
    // the "/" pass then finds bd:1 and overwrites the 4. Out-of-range values end at the nearest
    // limit, so 9 becomes 6 and -1 becomes 0, while 2.2 snaps to 2.
    const std::vector<Case> cases {
        { "?bd=4&ns=2", { 1.0f, 4.0f, 2.0f, 1.0f, 2.0f } },
        { "?bd:3/da:0", { 1.0f, 3.0f, 0.0f, 1.0f, 0.0f } },
        { "?bd=4&bd=2", { 1.0f, 2.0f, 2.0f, 1.0f, 0.0f } },         // the last occurrence wins
        { "?bd=x", { 1.0f, 0.0f, 2.0f, 1.0f, 0.0f } },              // no leading number reads 0
        { "?ab&zz=3&=4", { 1.0f, 6.0f, 2.0f, 0.0f, 0.0f } },        // a key without a value reads 0
        { "?bd=4&ns=2/bd:1", { 1.0f, 1.0f, 2.0f, 1.0f, 2.0f } },    // "&" pairs first, then "/" pairs
        { "?bd=9&ns=-1&da=2.2", { 1.0f, 6.0f, 2.0f, 1.0f, 0.0f } }, // the parameters clamp and snap
        { "?power=0&da=1", { 0.0f, 6.0f, 1.0f, 1.0f, 0.0f } },
        { "", defaults }, // the link of the default settings has no query
        { "?", defaults },
        { "?unknown=1", defaults },
    };
    for (const auto& [tail, expected] : cases)
    {
        set(unusual);
        EXPECT_EQ(TKQSettingsUrl::pasteParametersFromText(*processor, base + tail), PasteOutcome::applied) << tail;
        EXPECT_EQ(values(), expected) << tail;
    }
}

TEST_F(SettingsUrl, TextThatDoesNotNameTheProductOrIsTooLongChangesNothing)
{
    // Several megabytes that name the product: a document or a file pasted by mistake, not a link.
    const juce::String megabytes = juce::String::repeatedString(base + "?bd=4&ns=2 ", 300000);
    // The last text does name the product, but its filler alone has the maximum length, so the
    // whole is too long by the length of the base and "?bd=4".
    const std::vector<juce::String> texts {
        "", "?bd=4&ns=2", "https://example.com/other/3.15.0?bd=4", "bd:3/da:0",
        megabytes,
        base + "?bd=4" + juce::String::repeatedString("&", TKQSettingsUrl::maxTextLength),
    };
    for (const auto& text : texts)
    {
        set(unusual);
        EXPECT_FALSE(TKQSettingsUrl::mayHoldSettings(text)) << text;
        EXPECT_EQ(TKQSettingsUrl::pasteParametersFromText(*processor, text), PasteOutcome::refused) << text;
        EXPECT_EQ(values(), unusual) << text;
        // Holds through the whole loop because neither set() nor a refused paste adds an undo
        // step.
        EXPECT_FALSE(processor->undoManager.canUndo()) << text;
    }
    // The product's address may stand anywhere in the text, without a scheme, version or query.
    EXPECT_TRUE(TKQSettingsUrl::mayHoldSettings("see quorvane.com/tessaline please"));
    // The 5 is the length of "?bd=4", which brings the text to exactly the maximum; the limit
    // itself is still accepted. The trailing "&" signs make empty pairs that change nothing.
    const juce::String longest = base + "?bd=4" + juce::String::repeatedString("&", TKQSettingsUrl::maxTextLength - base.length() - 5);
    EXPECT_EQ(longest.length(), TKQSettingsUrl::maxTextLength);
    EXPECT_EQ(TKQSettingsUrl::pasteParametersFromText(*processor, longest), PasteOutcome::applied);
    EXPECT_EQ(processor->parameters[1]->value.load(), 4.0f);
}

TEST_F(SettingsUrl, CopiedSettingsPasteBackWithPowerOn)
{
    const std::vector<PlainValues> settings {
        defaults,
        unusual,
        { 1.0f, 0.0f, 0.0f, 0.0f, 4.0f },
        { 0.0f, 5.0f, 1.0f, 1.0f, 3.0f },
        { 1.0f, 6.0f, 3.0f, 0.0f, 1.0f },
    };
    for (const auto& copied : settings)
    {
        set(copied);
        const juce::String url = TKQSettingsUrl::currentSettingsUrl(*processor);
        EXPECT_EQ(url, TKQSettingsUrl::parametersToUrl(copied));

        set(copied[1] == 6.0f ? PlainValues { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } : defaults);
        // The starting state just set always has another bit depth than the copied one: 0 if the
        // copy has 6, otherwise the default 6. A paste that did nothing would therefore be
        // noticed.
        ASSERT_EQ(TKQSettingsUrl::pasteParametersFromText(*processor, url), PasteOutcome::applied);
        PlainValues expected = copied;
        // The link never carries power, so pasting resets it to its default of on, even where the
        // copied settings had it off.
        expected[0] = 1.0f;
        EXPECT_EQ(values(), expected) << url;
    }
}

TEST_F(SettingsUrl, OneUndoRestoresEverythingAPasteChanged)
{
    set(unusual);
    ASSERT_EQ(TKQSettingsUrl::pasteParametersFromText(*processor, base + "?bd:3/da:0"), PasteOutcome::applied);
    // This paste changes all five parameters, from 0, 1, 3, 0, 4 to 1, 3, 0, 1, 0, yet leaves a
    // single history entry.
    EXPECT_EQ(processor->undoManager.history.size(), 1u);

    ASSERT_TRUE(processor->undoManager.undo());
    EXPECT_EQ(values(), unusual);
    EXPECT_FALSE(processor->undoManager.canUndo());

    ASSERT_TRUE(processor->undoManager.redo());
    EXPECT_EQ(values(), (PlainValues { 1.0f, 3.0f, 0.0f, 1.0f, 0.0f }));
}
