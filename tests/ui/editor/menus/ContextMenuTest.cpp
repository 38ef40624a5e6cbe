/*
 * Compares the context menu, listed line by line, with the text expected in several states. A test
 * fills a content value, passes it to buildContextMenu and lists the result: a number is an item's
 * id, brackets mark a section header, --- a separator, > a submenu, and (off) or (ticked) an
 * item's state. With a target the menu starts with that control's items; without one it ends with
 * the general section and the manual. The last tests cover when pasting is offered and how a very
 * long preset name is cut.
 */
#include "ui/editor/menus/TKQContextMenu.h"
#include "ui/editor/menus/TKQSettingsUrl.h"

#include "MenuListing.h"
#include "product/ProductDefinition.h"
#include "ui/render/TKQLookAndFeelText.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

// The part the menus of modifiedUserPreset() share, with every item enabled. The escapes are
// UTF-8: a curly quote and U+2068 before the name, U+2069 and the closing quote after it. The
// isolates keep a name in a right-to-left script from reordering the text around it.
const Lines settingsAndPresets {
    "[Plugin Settings]",
    "1 Copy as URL to Clipboard",
    "3 Paste From Clipboard",
    "6 Reset All to Defaults",
    "---",
    "[Presets]",
    "15 Reset to \xe2\x80\x9c\xe2\x81\xa8"
    "Warm\xe2\x81\xa9\xe2\x80\x9d Preset",
    "28 Update \xe2\x80\x9c\xe2\x81\xa8"
    "Warm\xe2\x81\xa9\xe2\x80\x9d Preset",
    "21 Create New Preset",
};

Lines concat(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A starting point with nothing switched off: there is something to paste, and a named preset that
// isn't marked as a factory one has been modified. Tests then change what they are about.
TKQContextMenuContent modifiedUserPreset()
{
    TKQContextMenuContent content;
    content.canPaste = true;
    content.recordedPresetName = "Warm";
    content.modified = true;
    content.general.productName = juce::String(productName);
    return content;
}

// A menu of one item whose text shows which callback it came from. One of the texts ends in an
// ellipsis, which is outside ASCII, hence fromUTF8.
juce::PopupMenu menuWith(const char* text)
{
    juce::PopupMenu menu;
    menu.addItem(999, juce::String::fromUTF8(text));
    return menu;
}
} // namespace

TEST(ContextMenu, AControlsMenuStartsWithItsOwnItemsAndHasNoGeneralSection)
{
    struct Case
    {
        const char* what;
        TKQContextMenuContent::TargetItems target;
        Lines own;
    };
    // The four flags are reset enabled, plural, lockable and locked. Power isn't lockable and so
    // has no item 300; the disabled control has the first flag false, which gives (off); the
    // plural flag turns Value into Values.
    const std::vector<Case> cases {
        { "dither amount", { "Dither Amount", true, false, true, false }, { "[Dither Amount]", "45 Show in Plugin Manual", "36 Reset to Factory Default Value", "300 Lock When Switching Presets" } },
        { "locked bit depth", { "Bit Depth", true, false, true, true }, { "[Bit Depth]", "45 Show in Plugin Manual", "36 Reset to Factory Default Value", "300 Lock When Switching Presets (ticked)" } },
        { "power: never locked", { "Master On/Off", true, false, false, false }, { "[Master On/Off]", "45 Show in Plugin Manual", "36 Reset to Factory Default Value" } },
        { "disabled control", { "Noise Shaping", false, false, true, false }, { "[Noise Shaping]", "45 Show in Plugin Manual", "36 Reset to Factory Default Value (off)", "300 Lock When Switching Presets" } },
        { "element of several parameters", { "Bit Scope", true, true, true, false }, { "[Bit Scope]", "45 Show in Plugin Manual", "36 Reset to Factory Default Values", "300 Lock When Switching Presets" } },
    };
    for (const auto& c : cases)
    {
        auto content = modifiedUserPreset();
        content.target = c.target;
        bool builtGeneral = false;
        // Set although the content has a target, so that the test can see whether the builder
        // calls it.
        content.general.diagnosticsMenu = [&] {
            builtGeneral = true;
            return juce::PopupMenu();
        };
        EXPECT_EQ(menuListing(buildContextMenu(content)), concat(concat(c.own, { "---" }), settingsAndPresets)) << c.what;
        EXPECT_FALSE(builtGeneral) << c.what << ": the diagnostics menu restarts the load measurement, so it is built only for the background";
    }
}

TEST(ContextMenu, TheBackgroundsMenuHasTheGeneralSectionAndEndsWithTheManual)
{
    auto content = modifiedUserPreset();
    content.general.offersLanguages = true;
    content.general.languageLabel = "Language";
    content.general.languageMenu = [] { return menuWith("English"); };
    content.general.preferencesMenu = [] { return menuWith("Enable Tooltips"); };
    content.general.diagnosticsMenu = [] { return menuWith("diagnostics"); };
    content.general.midiLearnMenu = [] { return menuWith("MIDI Learn\xe2\x80\xa6"); };
    const juce::PopupMenu menu = buildContextMenu(content);
    EXPECT_EQ(menuListing(menu), concat(settingsAndPresets, { "---", "[General]", "Language >", "Preferences >", "Diagnostics >", "MIDI Learn >", "---", "378 Read Tessaline Manual" }))
        << "no leading separator: JUCE adds none to an empty menu";
    for (const auto& [title, item] : { std::pair { "Language", "English" }, { "Preferences", "Enable Tooltips" }, { "Diagnostics", "diagnostics" }, { "MIDI Learn", "MIDI Learn\xe2\x80\xa6" } })
    {
        const juce::PopupMenu* sub = subMenuNamed(menu, juce::String::fromUTF8(title));
        ASSERT_NE(sub, nullptr) << title;
        EXPECT_EQ(menuListing(*sub), Lines { "999 " + std::string(item) }) << title;
    }

    // The language callback is still set; the flag alone removes the submenu.
    content.general.offersLanguages = false;
    const Lines without = menuListing(buildContextMenu(content));
    EXPECT_EQ(std::count(without.begin(), without.end(), "Language >"), 0) << "one offered language needs no menu";
}

TEST(ContextMenu, PresetAndPasteItemsFollowTheStateTheMenuOpensIn)
{
    struct Case
    {
        const char* what;
        bool canPaste;
        juce::String name;
        bool modified;
        bool factory;
        Lines expected;
    };
    // The name isolated in its quotes.
    const std::string open = "\xe2\x80\x9c\xe2\x81\xa8", close = "\xe2\x81\xa9\xe2\x80\x9d";
    // Paste follows canPaste and reset follows modified. Update also needs a preset that isn't a
    // factory one, so a modified factory preset can be reset but not updated. An empty name gets
    // the quotes without the isolates.
    const std::vector<Case> cases {
        { "unmodified factory preset, nothing to paste", false, "Default", false, true, { "[Plugin Settings]", "1 Copy as URL to Clipboard", "3 Paste From Clipboard (off)", "6 Reset All to Defaults", "---", "[Presets]", "15 Reset to " + open + "Default" + close + " Preset (off)", "28 Update " + open + "Default" + close + " Preset (off)", "21 Create New Preset" } },
        { "modified factory preset: no update", true, "Default", true, true, { "[Plugin Settings]", "1 Copy as URL to Clipboard", "3 Paste From Clipboard", "6 Reset All to Defaults", "---", "[Presets]", "15 Reset to " + open + "Default" + close + " Preset", "28 Update " + open + "Default" + close + " Preset (off)", "21 Create New Preset" } },
        { "no recorded preset: empty quotes", true, "", true, false, { "[Plugin Settings]", "1 Copy as URL to Clipboard", "3 Paste From Clipboard", "6 Reset All to Defaults", "---", "[Presets]", "15 Reset to \xe2\x80\x9c\xe2\x80\x9d Preset", "28 Update \xe2\x80\x9c\xe2\x80\x9d Preset", "21 Create New Preset" } },
    };
    for (const auto& c : cases)
    {
        TKQContextMenuContent content;
        content.target = TKQContextMenuContent::TargetItems { "Bit Depth", true, false, true, false };
        content.canPaste = c.canPaste;
        content.recordedPresetName = c.name;
        content.modified = c.modified;
        content.factoryPreset = c.factory;
        const Lines lines = menuListing(buildContextMenu(content));
        // Leaves out the target's own part, five lines: the header, items 45, 36 and 300, and the
        // separator. For a target that can't be locked it would be four.
        EXPECT_EQ(Lines(lines.begin() + 5, lines.end()), c.expected) << c.what;
    }
}

TEST(ContextMenu, PasteIsOfferedOnlyForTextNamingTheProduct)
{
    struct Case
    {
        const char* text;
        bool offered;
    };
    // The bare product name passes too, so an enabled paste item doesn't mean that the text is a
    // valid settings link.
    const std::vector<Case> cases {
        { "https://www.quorvane.com/tessaline/3.15.0?BitDepth=2", true },
        { "tessaline", true },
        { "", false },
        { "https://www.quorvane.com/Tessaline/3.15.0?BitDepth=2", false }, // case-sensitive
        { "https://example.com/?BitDepth=2", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(clipboardMayHoldSettings(juce::String::fromUTF8(c.text), productSlugs), c.offered) << c.text;

    // Longer than a settings link can be: a document that happens to name the product.
    const juce::String link = "https://www.quorvane.com/tessaline/3.15.0?bd=2";
    // paddedRight fills up to a total length, so this text and the next hold the same link on
    // either side of the limit: exactly maxTextLength characters are accepted, one more is not.
    EXPECT_TRUE(clipboardMayHoldSettings(link.paddedRight(' ', TKQSettingsUrl::maxTextLength), productSlugs));
    EXPECT_FALSE(clipboardMayHoldSettings(link.paddedRight(' ', TKQSettingsUrl::maxTextLength + 1), productSlugs));
    EXPECT_FALSE(clipboardMayHoldSettings(juce::String::repeatedString(link, 100000), productSlugs));
}

// A recorded preset named with a million characters: both items quote the start of the name, isolated, cut with
// "…" to two lines of the menu.
TEST(ContextMenu, PresetItemsCutALongNameToTwoLines)
{
    std::string name;
    // Adds 12 bytes at a time, so the name ends up at 1'000'008 bytes.
    while (name.size() < 1000000)
        name += "lorem ipsum ";
    TKQContextMenuContent content = modifiedUserPreset();
    content.recordedPresetName = juce::String::fromUTF8(name.data(), int(name.size()));
    const juce::PopupMenu menu = buildContextMenu(content);
    const std::pair<int, std::string> leads[] = { { 15, "Reset to \xe2\x80\x9c\xe2\x81\xa8lorem ipsum" }, { 28, "Update \xe2\x80\x9c\xe2\x81\xa8lorem ipsum" } };
    for (const auto& [id, lead] : leads)
    {
        SCOPED_TRACE(lead);
        std::string text;
        // If no item has the id, the text stays empty and the checks below fail.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().itemID == id)
                text = it.getItem().text.toStdString();
        // A starts-with test: searching backwards from position 0 can match nowhere but at the
        // start.
        EXPECT_EQ(text.rfind(lead, 0), 0u);
        const std::string end = "\xe2\x81\xa9\xe2\x80\xa6\xe2\x80\x9d Preset";
        // Has to stop the test on a short text, because the subtraction in the next line would
        // wrap around.
        ASSERT_GT(text.size(), end.size());
        EXPECT_EQ(text.substr(text.size() - end.size()), end);
        TKQParagraph paragraph;
        paragraph.reset(false);
        paragraph.addText(text, plainParagraphStyle(0));
        paragraph.layout(300.0f);
        EXPECT_LE(paragraph.laidOut()->lineNumber(), 2u);
    }
}
