/*
 * Checks the static helpers behind the toolbar actions and the path a link takes to the browser.
 * Preset stepping and menu placement are plain calculations compared with expected values. The
 * link tests put a FakeBrowserLauncher in place first, pass a URL to openInBrowser and then look
 * at what was run. Each link gets a new launcher, so one link's run cannot pass for another's.
 */
#include "ui/editor/toolbars/TKQToolbarActions.h"

#include "ui/controls/FakeBrowserLauncher.h"
#include "ui/controls/widgets/TKQOpenInBrowser.h"
#include "ui/editor/menus/TKQSettingsUrl.h"

#include "product/ProductDefinition.h"

#include <gtest/gtest.h>

#include <optional>

TEST(ToolbarActions, PresetSteppingWrapsAtBothEndsAndNeedsACurrentPreset)
{
    struct Row
    {
        size_t count;
        bool hasCurrent;
        uint32_t current;
        int step;
        std::optional<uint32_t> loaded;
    };
    // The last three rows have no answer: no current preset, an empty list, and a current index of
    // 3 in a list of 3, where the last valid index is 2.
    const Row rows[] = {
        { 5, true, 2, 1, 3 },
        { 5, true, 2, -1, 1 },
        { 5, true, 4, 1, 0 },  // next after the last: the first
        { 5, true, 0, -1, 4 }, // previous before the first: the last
        { 1, true, 0, 1, 0 },
        { 1, true, 0, -1, 0 },
        { 5, false, 2, 1, std::nullopt },
        { 0, true, 0, 1, std::nullopt },
        { 3, true, 3, -1, std::nullopt },
    };
    for (const Row& row : rows)
    {
        const auto index = TKQToolbarActions::steppedPresetIndex(row.count, row.hasCurrent, row.current, row.step);
        ASSERT_EQ(index.isValid(), row.loaded.has_value()) << row.count << " " << row.current << " " << row.step;
        if (row.loaded)
        {
            EXPECT_EQ(index.value(), *row.loaded) << row.count << " " << row.current << " " << row.step;
        }
    }
}

TEST(ToolbarActions, MenusOpenAtTheirButtonAndTheOptionsMenuJustBelowItsTaskButton)
{
    EXPECT_EQ(TKQToolbarActions::menuAreaOf(toolbarItemSpec(12)), juce::Rectangle<int>(86, 290, 19, 22));
    EXPECT_EQ(TKQToolbarActions::menuAreaOf(toolbarItemSpec(19)), juce::Rectangle<int>(181, 290, 19, 22));
    EXPECT_EQ(TKQToolbarActions::positionBelow(toolbarItemSpec(OptionsMenu)), juce::Point<int>(395, 310));
}

TEST(ToolbarActions, EveryLinkReachesTheBrowserLauncherAsOneArgument)
{
    TKQSettingsUrl::PlainValues changed {};
    changed = { 1.0f, 3.0f, 1.0f, 0.0f, 2.0f };
    const juce::String links[] = {
        manualURL,
        prereleaseURL(),
        TKQSettingsUrl::parametersToUrl(changed),
    };
    // Without both characters in the settings link, the loop would not show that text a shell
    // treats specially still arrives whole.
    ASSERT_TRUE(links[2].contains("?") && links[2].contains("&")) << links[2];
    for (const juce::String& link : links)
    {
        FakeBrowserLauncher launcher;
        ASSERT_TRUE(openInBrowser(juce::URL(link))) << link;
        EXPECT_EQ(launcher.waitForRun(), juce::StringArray(link));
    }
}

TEST(ToolbarActions, ALinkThatCouldReachAShellIsRefusedAndNothingRuns)
{
    for (const char* link : { "https://www.quorvane.com/$(touch x)", "https://www.quorvane.com/a\"b", "https://www.quorvane.com/a'b" })
    {
        FakeBrowserLauncher launcher;
        EXPECT_FALSE(openInBrowser(juce::URL(link))) << link;
        // Refused before anything is started, so there is nothing to wait for.
        EXPECT_FALSE(launcher.output().exists()) << link;
        // x is the file that touch would create if a shell expanded the first link.
        EXPECT_FALSE(launcher.scratch("x").exists()) << link;
    }
}
