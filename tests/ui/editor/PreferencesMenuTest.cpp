/*
 * Checks the preferences menu entry by entry: titles, order, result ids, ticks and enabling. The
 * fixture points the configuration at a temporary folder and then creates the preferences; a test
 * changes some of them, builds a menu and compares the lists that entriesOf and submenuEntries
 * make of it. A menu shows the preferences as they were when it was built, so values are set first
 * and the menu is built anew after a change.
 */
#include "ui/editor/TKQPreferencesMenu.h"

#include "MenuEntries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Prefs = TKQUserPrefs::Prefs;
using OS = juce::SystemStats::OperatingSystemType;

// Preferences of a new user, in a configuration folder of the test's own.
class PreferencesMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the pattern is a mutable string that
        // afterwards holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "qvn-prefsmenu-XXXXXX").string();
        // On failure GoogleTest skips the test body, which would otherwise dereference a null
        // prefs.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // Set before TKQUserPrefs is created, so that it starts from the empty folder and not from
        // the preferences of whoever runs the tests. The variables belong to the whole process and
        // keep their values after the test.
        setenv("HOME", (folder / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        prefs = std::make_unique<TKQUserPrefs>();
    }

    void TearDown() override
    {
        // Destroyed before its folder is deleted, so nothing it does on the way out can bring the
        // folder back.
        prefs.reset();
        std::filesystem::remove_all(folder);
    }

    // The default mode of 1 agrees with a new user's Enabled setting and so adds no reopen note.
    // The final true leaves Enabled choosable; the test that needs it false calls
    // buildPreferencesMenu itself.
    juce::PopupMenu menu(bool darkModeSubmenu = true, int32_t gpuModeInForce = 1) const
    {
        return buildPreferencesMenu(*prefs, darkModeSubmenu, gpuModeInForce, true);
    }

    std::filesystem::path folder;
    // A pointer, because creation has to wait until SetUp has set the environment.
    std::unique_ptr<TKQUserPrefs> prefs;
};
} // namespace

TEST(PreferencesMenuDarkMode, TheSystemsThatHaveADarkModeOfTheirOwn)
{
    // The limits lie at macOS 10.14 and Windows 10. The bare family values MacOSX and Windows name
    // no version and count as having a dark mode, so comparing numbers with the first version that
    // has one would not do for them.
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
    // Hexadecimal keeps JUCE's family bits and version bits apart in a failure message.
    for (const auto& [system, has] : rows)
        EXPECT_EQ(systemHasDarkMode(system), has) << std::hex << system;
}

TEST_F(PreferencesMenu, TopLevelIsSortedByTitleWithTheTogglesTickedWhenOn)
{
    // Gives the list one unticked toggle; the ticks on the others are a new user's defaults.
    prefs->metering.set(TKQUserPrefs::Metering::disabled);
    const std::vector<MenuEntry> withSubmenu {
        submenuTitled("Control Granularity"),
        submenuTitled("Dark Mode"),
        item("Enable Hover Markers", 153, true),
        item("Enable Metering", 91, false),
        item("Enable Scroll Input", 105, true),
        item("Enable Tooltips", 120, true),
        submenuTitled("GPU Acceleration"),
        submenuTitled("Keyboard Focus"),
        submenuTitled("Window Size"),
    };
    EXPECT_EQ(entriesOf(menu(true)), withSubmenu);

    // Without a system dark mode the switch sorts between the granularity and the other toggles.
    auto withSwitch = withSubmenu;
    withSwitch[1] = item("Enable Dark Mode", 352, false);
    EXPECT_EQ(entriesOf(menu(false)), withSwitch);
}

TEST_F(PreferencesMenu, SubmenusNameTheValuesAndTickTheCurrentOne)
{
    // uiScale is a percentage: 140 is matched with Extra Large (1.4x). The GPU setting is left
    // alone, so its tick on Enabled is the default.
    prefs->granularity.set(TKQUserPrefs::Granularity::coarse);
    prefs->doubleClickKeyEntry.set(TKQUserPrefs::DoubleClickKeyEntry::doubleClick);
    prefs->darkMode.set(TKQUserPrefs::DarkMode::on);
    prefs->uiScale.set(140);
    const juce::PopupMenu m = menu();

    EXPECT_EQ(submenuEntries(m, "Control Granularity"),
              (std::vector<MenuEntry> { item("Standard", 136), item("Coarse", 154, true) }));
    EXPECT_EQ(submenuEntries(m, "Keyboard Focus"),
              (std::vector<MenuEntry> { item("Single-Click", 78), item("Double-Click", 92, true) }));
    EXPECT_EQ(submenuEntries(m, "Dark Mode"),
              (std::vector<MenuEntry> { item("Off", 325), item("On", 352, true), item("Auto", 380) }));
    EXPECT_EQ(submenuEntries(m, "GPU Acceleration"),
              (std::vector<MenuEntry> { item("Enabled", 436, true), item("Reduced", 406) }));
    EXPECT_EQ(submenuEntries(m, "Window Size"),
              (std::vector<MenuEntry> { item("Small (0.8x)", 171), item("Standard (1.0x)", 190),
                                        item("Large (1.2x)", 210), item("Extra Large (1.4x)", 231, true),
                                        item("XXL (2.0x)", 253) }));
}

// The switch carries the id of the value it would set, using the ids of the Dark Mode submenu: 352
// (On) while the mode is off or automatic, 325 (Off) while it is on.
TEST_F(PreferencesMenu, TheDarkModeSwitchIsTickedOnlyWhenOnAndChoosingItFlipsIt)
{
    // Auto is not "on": the switch turns it on.
    const std::pair<TKQUserPrefs::DarkMode, MenuEntry> rows[] = {
        { TKQUserPrefs::DarkMode::off, item("Enable Dark Mode", 352, false) },
        { TKQUserPrefs::DarkMode::on, item("Enable Dark Mode", 325, true) },
        { TKQUserPrefs::DarkMode::automatic, item("Enable Dark Mode", 352, false) },
    };
    for (const auto& [mode, expected] : rows)
    {
        prefs->darkMode.set(mode);
        EXPECT_EQ(entriesOf(menu(false))[1], expected) << static_cast<int>(mode);
    }
}

TEST_F(PreferencesMenu, ASizeSetSomeOtherWayIsShownDisabledAfterTheChoices)
{
    // 130 equals none of the five offered scales, so none of them is ticked and an extra entry
    // shows 130 / 100 = 1.3x.
    prefs->uiScale.set(130);
    EXPECT_EQ(submenuEntries(menu(), "Window Size"),
              (std::vector<MenuEntry> { item("Small (0.8x)", 171), item("Standard (1.0x)", 190),
                                        item("Large (1.2x)", 210), item("Extra Large (1.4x)", 231),
                                        item("XXL (2.0x)", 253), separator(), item("Custom (1.3x)", -1, true, false) }));
}

TEST_F(PreferencesMenu, AGpuChoiceThatDiffersFromTheOpenWindowSaysItNeedsANewOne)
{
    struct Row
    {
        TKQUserPrefs::GPUAcceleration stored;
        // 1 agrees with Enabled and 0 with Reduced; where the stored choice disagrees, the ticked
        // entry gets the reopen note.
        int32_t inForce;
        // False disables Enabled, while Reduced stays available.
        bool allowed;
        std::vector<MenuEntry> expected;
    };
    const Row rows[] = {
        { TKQUserPrefs::GPUAcceleration::enabled, 1, true, { item("Enabled", 436, true), item("Reduced", 406) } },
        { TKQUserPrefs::GPUAcceleration::reduced, 1, true, { item("Enabled", 436), item("Reduced (Reopen to Update)", 406, true) } },
        { TKQUserPrefs::GPUAcceleration::enabled, 0, true, { item("Enabled (Reopen to Update)", 436, true), item("Reduced", 406) } },
        { TKQUserPrefs::GPUAcceleration::reduced, 0, true, { item("Enabled", 436), item("Reduced", 406, true) } },
        { TKQUserPrefs::GPUAcceleration::reduced, 0, false, { item("Enabled", 436, false, false), item("Reduced", 406, true) } },
    };
    for (const Row& row : rows)
    {
        prefs->gpuAcceleration.set(row.stored);
        EXPECT_EQ(submenuEntries(buildPreferencesMenu(*prefs, true, row.inForce, row.allowed), "GPU Acceleration"), row.expected)
            << static_cast<int>(row.stored) << " in force " << row.inForce;
    }
}

// Titles come from prefsById, ids and ticks do not: with both preferences erased the menu keeps
// its nine entries, and the tooltips toggle keeps id 120 and its tick.
TEST_F(PreferencesMenu, APreferenceMissingFromTheMapGivesAnEmptyTitleThatSortsFirst)
{
    prefs->prefsById.erase(Prefs::Tooltips);
    prefs->prefsById.erase(Prefs::Granularity);
    const auto entries = entriesOf(menu());
    ASSERT_EQ(entries.size(), 9u);
    // Stable order among equal titles: granularity was built before the tooltips toggle.
    EXPECT_EQ(entries[0], submenuTitled(""));
    EXPECT_EQ(entries[1], item("", 120, true));
    EXPECT_EQ(entries[2], submenuTitled("Dark Mode"));
    // The empty title finds the granularity submenu, since submenuEntries passes over entries that
    // have no submenu, the blank tooltips toggle among them.
    EXPECT_EQ(submenuEntries(menu(), ""), (std::vector<MenuEntry> { item("", 136, true), item("", 154) }));
}
