/*
 * Builds the preferences menu from stored preferences and compares it with plain text listings,
 * one line per entry. A listing line holds the command id, the title, then "(off)" for a disabled
 * entry and "(ticked)" for a ticked one; a submenu shows its title and ">", and a separator shows
 * as "---". The fixture gives each test fresh preferences, the test sets values on them, and the
 * menu is built afterwards, because a menu already built does not follow later changes.
 */
#include "ui/editor/preferences/TKQPreferencesMenu.h"

#include "MenuListing.h"

#include "base/SandboxedHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Prefs = TKQUserPrefs::Prefs;
using OS = juce::SystemStats::OperatingSystemType;
using Lines = std::vector<std::string>;

// Preferences of a new user, in a configuration folder of the test's own.
class PreferencesMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Built here rather than as a member initialiser, when the sandboxed home is already in
        // force, so loading and writing defaults touch the test's folder.
        prefs = std::make_unique<TKQUserPrefs>();
    }

    void TearDown() override
    {
        // The preferences go while the sandbox still exists, so anything they write on destruction
        // stays inside it.
        prefs.reset();
    }

    // The defaults describe an editor whose GPU mode matches the default preference (1 is
    // enabled), so no entry carries the reopen note unless a test asks for it.
    juce::PopupMenu menu(bool darkModeSubmenu = true, int32_t gpuModeInForce = 1) const
    {
        return buildPreferencesMenu(*prefs, darkModeSubmenu, gpuModeInForce, true);
    }

    SandboxedHome home { "qvn-prefsmenu" };
    std::unique_ptr<TKQUserPrefs> prefs;
};
} // namespace

TEST(PreferencesMenuDarkMode, TheSystemsThatHaveADarkModeOfTheirOwn)
{
    // The rows sit on both sides of each version boundary: macOS 10.13 has none and 10.14 has one,
    // Windows 8.1 has none and 10 has one. The bare family values count as having it.
    const std::pair<OS, bool> rows[] = {
        { juce::SystemStats::Linux, true },
        { juce::SystemStats::MacOSX_10_13, false },
        { juce::SystemStats::MacOSX_10_14, true },
        { juce::SystemStats::MacOS_13, true },
        { juce::SystemStats::MacOSX_10_7, false },
        { juce::SystemStats::MacOSX, true }, // a version JUCE does not name
        { juce::SystemStats::Windows8_1, false },
        { juce::SystemStats::Windows10, true },
        { juce::SystemStats::Windows11, true },
        { juce::SystemStats::Windows, true },
        { juce::SystemStats::Android, false },
        { juce::SystemStats::iOS, false },
        { juce::SystemStats::UnknownOS, false },
    };
    for (const auto& [system, has] : rows)
        EXPECT_EQ(systemHasDarkMode(system), has) << std::hex << system;
}

TEST_F(PreferencesMenu, TopLevelIsSortedByTitleWithTheTogglesTickedWhenOn)
{
    // Metering is the one toggle turned off, so a single listing shows both a ticked and an
    // unticked toggle. The ids run 153, 91, 105, 120, which shows that the order comes from the
    // titles.
    prefs->metering.set(TKQUserPrefs::Metering::disabled);
    const Lines withSubmenu {
        "Control Granularity >",
        "Dark Mode >",
        "153 Enable Hover Markers (ticked)",
        "91 Enable Metering",
        "105 Enable Scroll Input (ticked)",
        "120 Enable Tooltips (ticked)",
        "GPU Acceleration >",
        "Keyboard Focus >",
        "Window Size >",
    };
    EXPECT_EQ(menuListing(menu(true)), withSubmenu);

    // Without a system dark mode the switch sorts between the granularity and the other toggles.
    auto withSwitch = withSubmenu;
    // The same index serves both forms, since "Enable Dark Mode" sorts just before "Enable Hover
    // Markers". Its id 352 is that of "On" in the submenu: from the default Auto, choosing the
    // switch turns dark mode on.
    withSwitch[1] = "352 Enable Dark Mode";
    EXPECT_EQ(menuListing(menu(false)), withSwitch);
}

TEST_F(PreferencesMenu, SubmenusNameTheValuesAndTickTheCurrentOne)
{
    prefs->granularity.set(TKQUserPrefs::Granularity::coarse);
    prefs->doubleClickKeyEntry.set(TKQUserPrefs::DoubleClickKeyEntry::doubleClick);
    prefs->darkMode.set(TKQUserPrefs::DarkMode::on);
    prefs->uiScale.set(140);
    // Built after the four changes above; GPU acceleration keeps its default. Entries inside a
    // submenu keep their own order instead of being sorted by title: "Standard" precedes "Coarse".
    const juce::PopupMenu m = menu();

    EXPECT_EQ(subMenuListing(m, "Control Granularity"), (Lines { "136 Standard", "154 Coarse (ticked)" }));
    EXPECT_EQ(subMenuListing(m, "Keyboard Focus"), (Lines { "78 Single-Click", "92 Double-Click (ticked)" }));
    EXPECT_EQ(subMenuListing(m, "Dark Mode"), (Lines { "325 Off", "352 On (ticked)", "380 Auto" }));
    EXPECT_EQ(subMenuListing(m, "GPU Acceleration"), (Lines { "436 Enabled (ticked)", "406 Reduced" }));
    EXPECT_EQ(subMenuListing(m, "Window Size"), (Lines { "171 Small (0.8x)", "190 Standard (1.0x)", "210 Large (1.2x)",
                                                         "231 Extra Large (1.4x) (ticked)", "253 XXL (2.0x)" }));
}

TEST_F(PreferencesMenu, TheDarkModeSwitchIsTickedOnlyWhenOnAndChoosingItFlipsIt)
{
    // Auto is not "on": the switch turns it on.
    const std::pair<TKQUserPrefs::DarkMode, std::string> rows[] = {
        { TKQUserPrefs::DarkMode::off, "352 Enable Dark Mode" },
        { TKQUserPrefs::DarkMode::on, "325 Enable Dark Mode (ticked)" },
        { TKQUserPrefs::DarkMode::automatic, "352 Enable Dark Mode" },
    };
    for (const auto& [mode, expected] : rows)
    {
        // The id names the value a choice would set, not the current one: while on, the entry
        // carries 325 (Off), otherwise 352 (On).
        prefs->darkMode.set(mode);
        EXPECT_EQ(menuListing(menu(false))[1], expected) << static_cast<int>(mode);
    }
}

TEST_F(PreferencesMenu, ASizeSetSomeOtherWayIsShownDisabledAfterTheChoices)
{
    // 130 matches none of the five offered sizes, so none of them is ticked and an extra entry
    // shows 130 / 100 = 1.3x. Its id is -1 and it is disabled, so it informs without being a
    // choice.
    prefs->uiScale.set(130);
    EXPECT_EQ(subMenuListing(menu(), "Window Size"),
              (Lines { "171 Small (0.8x)", "190 Standard (1.0x)", "210 Large (1.2x)", "231 Extra Large (1.4x)",
                       "253 XXL (2.0x)", "---", "-1 Custom (1.3x) (off) (ticked)" }));
}

TEST_F(PreferencesMenu, AGpuChoiceThatDiffersFromTheOpenWindowSaysItNeedsANewOne)
{
    struct Row
    {
        TKQUserPrefs::GPUAcceleration stored;
        int32_t inForce;
        bool allowed;
        Lines expected;
    };
    // The note goes on the stored choice when it differs from the mode in force: reduced (0)
    // stored with 1 in force marks "Reduced". With GPU use not allowed, "Enabled" is greyed out.
    const Row rows[] = {
        { TKQUserPrefs::GPUAcceleration::enabled, 1, true, { "436 Enabled (ticked)", "406 Reduced" } },
        { TKQUserPrefs::GPUAcceleration::reduced, 1, true, { "436 Enabled", "406 Reduced (Reopen to Update) (ticked)" } },
        { TKQUserPrefs::GPUAcceleration::enabled, 0, true, { "436 Enabled (Reopen to Update) (ticked)", "406 Reduced" } },
        { TKQUserPrefs::GPUAcceleration::reduced, 0, true, { "436 Enabled", "406 Reduced (ticked)" } },
        { TKQUserPrefs::GPUAcceleration::reduced, 0, false, { "436 Enabled (off)", "406 Reduced (ticked)" } },
    };
    for (const Row& row : rows)
    {
        prefs->gpuAcceleration.set(row.stored);
        EXPECT_EQ(subMenuListing(buildPreferencesMenu(*prefs, true, row.inForce, row.allowed), "GPU Acceleration"), row.expected)
            << static_cast<int>(row.stored) << " in force " << row.inForce;
    }
}

TEST_F(PreferencesMenu, APreferenceMissingFromTheMapGivesAnEmptyTitleThatSortsFirst)
{
    // Only the map entries go; the preference members remain. Titles and value names come out
    // empty, while the ticks survive because they do not depend on the map.
    prefs->prefsById.erase(Prefs::Tooltips);
    prefs->prefsById.erase(Prefs::Granularity);
    const Lines lines = menuListing(menu());
    // Still nine entries, as in the full menu, so a missing preference drops nothing. The
    // assertion also guards the indexing below.
    ASSERT_EQ(lines.size(), 9u);
    // Stable order among equal titles: granularity was built before the tooltips toggle.
    EXPECT_EQ(lines[0], " >");
    EXPECT_EQ(lines[1], "120  (ticked)");
    EXPECT_EQ(lines[2], "Dark Mode >");
    EXPECT_EQ(subMenuListing(menu(), ""), (Lines { "136  (ticked)", "154 " }));
}
