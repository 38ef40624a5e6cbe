/*
 * Checks how preferences are loaded, corrected, named and saved, by placing JSON in the store
 * files, constructing the preferences and reading the files back. Construction alone already
 * writes: missing or unacceptable values are replaced by defaults and stored. Values live in two
 * domains with a file each, one holding nine of the keys and the other the window scale and the
 * advanced pane setting. Later tests cover files that cannot be read or written, including a file
 * locked by someone else, where the change must show at once and reach the disk later.
 */
#include "ui/editor/preferences/TKQUserPrefs.h"

#include "plugin/TKQPreferenceRetry.h"
#include "plugin/TKQPreferenceStore.h"

#include "base/FileUpdateLock.h"
#include "base/HostileEntries.h"
#include "base/LockEntries.h"
#include "base/MessageLoopPoll.h"
#include "base/SandboxedHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace
{
using Prefs = TKQUserPrefs::Prefs;
using json = nlohmann::json;

const std::string makerWide = "com.quorvane";
// Holds UIScale and AlwaysOpenAdvPane; the other nine keys go to the domain above.
const std::string product = "com.quorvane.0093";

// Each test starts from its own empty configuration folder, as a new user would.
class UserPrefs : public ::testing::Test
{
protected:
    // An optional lets a test call TearDown and SetUp itself to get an empty folder in the middle
    // of a loop.
    void SetUp() override { home.emplace("qvn-userprefs"); }

    void TearDown() override { home.reset(); }

    // What a previous session (or a hand edit) left in a domain's file.
    static void store(const std::string& domain, const json& values)
    {
        // Must run before the preferences are constructed, since that is when the file is read.
        // The unnamed stream closes at the end of its statement, so the text is on disk when this
        // returns.
        const auto file = TKQPreferenceStore::fileFor(domain);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << values.dump();
    }

    static json stored(const std::string& domain)
    {
        std::ifstream in(TKQPreferenceStore::fileFor(domain));
        // A missing file reads as an empty object, so callers can use contains() without checking
        // first. Indexing a missing key on the returned temporary yields null, which fails a
        // comparison instead of being undefined.
        return in ? json::parse(in) : json::object();
    }

    std::optional<SandboxedHome> home;
};

TEST_F(UserPrefs, AnEmptyStoreTakesEveryDefaultAndWritesTheElevenKeys)
{
    const TKQUserPrefs prefs;

    // Both sides are parsed JSON, so key order and spacing in the file do not matter. Comparing
    // whole objects also catches a stray extra key or one written into the wrong domain.
    EXPECT_EQ(stored(makerWide), json::parse(R"({"DarkMode": 2, "Metering": 1, "DoubleClickKeyEntry": 0,
        "Scrolling": 1, "Tooltips": 1, "Language": "None", "HoverMarkers": 1, "Granularity": 0,
        "GPUAcceleration": 1})"));
    EXPECT_EQ(stored(product), json::parse(R"({"AlwaysOpenAdvPane": 0, "UIScale": 100})"));

    EXPECT_EQ(prefs.darkMode.getValue(), TKQUserPrefs::DarkMode::automatic);
    EXPECT_EQ(prefs.language.getValue(), TKQLanguage::None);
    EXPECT_EQ(prefs.uiScale.getValue(), 100);
    EXPECT_EQ(prefs.alwaysOpenAdvPane.getValue(), TKQUserPrefs::AlwaysOpenAdvPane::closed);
}

// Stored values of every kind: kept, corrected and written back, or taken as missing.
TEST_F(UserPrefs, StoredValuesAreKeptOrReplacedByTheDefaultWhichIsWrittenBack)
{
    // Null stands for an absent key both before and after, so a row can also demand that nothing
    // was written into a domain.
    struct Row
    {
        Prefs id;
        json makerWideValue; // null: absent
        json productValue;
        const char* valueName;
        json makerWideAfter; // null: absent afterwards
        json productAfter;
    };
    // Enumerated values need a JSON integer in range: 7, 1.5, "1", false and an array all give way
    // to the default. Language names are case sensitive. UIScale keeps odd percentages such as 0,
    // 37 and 5000, but not 1e12. AlwaysOpenAdvPane is also looked up in the first domain when the
    // product has none: 1 there is used and nothing is copied, 4 is rejected and the default 0
    // goes into the product file, and a product value of 0 wins over a 1. UIScale has no such
    // fallback, so 140 in the first domain is ignored.
    const Row rows[] = {
        { Prefs::DarkMode, 7, nullptr, "Auto", 2, nullptr },
        { Prefs::DarkMode, -1, nullptr, "Auto", 2, nullptr },
        { Prefs::DarkMode, 1, nullptr, "On", 1, nullptr },
        { Prefs::DarkMode, 1.5, nullptr, "Auto", 2, nullptr },
        { Prefs::DarkMode, "1", nullptr, "Auto", 2, nullptr },
        { Prefs::Language, "Hebrew", nullptr, "Hebrew", "Hebrew", nullptr },
        { Prefs::Language, "ChineseTraditional", nullptr, "ChineseTraditional", "ChineseTraditional", nullptr },
        { Prefs::Language, "english", nullptr, "None", "None", nullptr },
        { Prefs::Language, "", nullptr, "None", "None", nullptr },
        { Prefs::Language, 3, nullptr, "None", "None", nullptr },
        { Prefs::UIScale, nullptr, 0, "Custom (0.0x)", nullptr, 0 },
        { Prefs::UIScale, nullptr, 37, "Custom (0.4x)", nullptr, 37 },
        { Prefs::UIScale, nullptr, 5000, "Custom (50.0x)", nullptr, 5000 },
        { Prefs::UIScale, nullptr, 1e12, "Standard (1.0x)", nullptr, 100 },
        { Prefs::UIScale, 140, nullptr, "Standard (1.0x)", 140, 100 },
        { Prefs::AlwaysOpenAdvPane, 1, nullptr, "Open in New Instances", 1, nullptr },
        { Prefs::AlwaysOpenAdvPane, 4, nullptr, "Closed in New Instances", 4, 0 },
        { Prefs::AlwaysOpenAdvPane, 1, 0, "Closed in New Instances", 1, 0 },
        { Prefs::AlwaysOpenAdvPane, nullptr, -3, "Closed in New Instances", nullptr, 0 },
        { Prefs::Tooltips, "yes", nullptr, "Enabled", 1, nullptr },
        { Prefs::Tooltips, 0, nullptr, "Disabled", 0, nullptr },
        { Prefs::Metering, json::array({ 1 }), nullptr, "Enabled", 1, nullptr },
        { Prefs::Granularity, 2, nullptr, "Standard", 0, nullptr },
        { Prefs::GPUAcceleration, -1, nullptr, "Enabled", 1, nullptr },
        { Prefs::DoubleClickKeyEntry, 1, nullptr, "Double-Click", 1, nullptr },
        { Prefs::HoverMarkers, false, nullptr, "Enabled", 1, nullptr },
    };
    // Used to place and find values in the raw files. The lookup uses at(), so a row whose id has
    // no key here throws instead of testing an empty name.
    const std::map<Prefs, std::string> keys {
        { Prefs::AlwaysOpenAdvPane, "AlwaysOpenAdvPane" },
        { Prefs::DarkMode, "DarkMode" },
        { Prefs::Metering, "Metering" },
        { Prefs::DoubleClickKeyEntry, "DoubleClickKeyEntry" },
        { Prefs::Tooltips, "Tooltips" },
        { Prefs::UIScale, "UIScale" },
        { Prefs::Language, "Language" },
        { Prefs::HoverMarkers, "HoverMarkers" },
        { Prefs::Granularity, "Granularity" },
        { Prefs::GPUAcceleration, "GPUAcceleration" },
    };
    for (const Row& row : rows)
    {
        // A new folder for each row; otherwise the defaults written back for one row would be read
        // as stored values by the next.
        TearDown();
        SetUp();
        json makerWideValues = json::object();
        json productValues = json::object();
        const std::string key = keys.at(row.id);
        // A null cell leaves the key out entirely, which differs from storing a JSON null under
        // it.
        if (!row.makerWideValue.is_null())
            makerWideValues[key] = row.makerWideValue;
        if (!row.productValue.is_null())
            productValues[key] = row.productValue;
        store(makerWide, makerWideValues);
        store(product, productValues);

        const TKQUserPrefs prefs;
        const std::string context = key + " stored as " + row.makerWideValue.dump() + " / " + row.productValue.dump();
        // Asking through the map and by value name checks the loaded value and its wording
        // together, for every preference type with one expression.
        EXPECT_EQ(prefs.prefsById.at(row.id)->getCurrentValueName(), row.valueName) << context;
        const json makerWideAfter = stored(makerWide);
        const json productAfter = stored(product);
        // An absent key is turned into null to match the row's convention. Reading with [] on
        // these const objects without the contains() check would be undefined.
        EXPECT_EQ(makerWideAfter.contains(key) ? makerWideAfter[key] : json(), row.makerWideAfter) << context;
        EXPECT_EQ(productAfter.contains(key) ? productAfter[key] : json(), row.productAfter) << context;
    }
}

TEST_F(UserPrefs, AStoreFileThatIsNotJsonGivesTheDefaults)
{
    const auto file = TKQPreferenceStore::fileFor(makerWide);
    std::filesystem::create_directories(file.parent_path());
    // The text holds a readable DarkMode of 0 before the break. The result is 2 all the same, so
    // nothing is salvaged from a file that fails to parse, and the whole file is replaced.
    std::ofstream(file) << "{\"DarkMode\": 0, broken";

    const TKQUserPrefs prefs;
    EXPECT_EQ(prefs.darkMode.getValue(), TKQUserPrefs::DarkMode::automatic);
    EXPECT_EQ(stored(makerWide)["DarkMode"], 2);
}

// A folder where either file is expected cannot be read: the defaults hold for this run and
// nothing is written over it.
TEST_F(UserPrefs, AFolderInPlaceOfAStoreFileGivesTheDefaultsAndIsLeftAlone)
{
    // The inner folder makes the outer one non-empty, so a plain removal or a rename onto it
    // cannot succeed, and its survival at the end proves that nothing was cleared away.
    for (const auto& domain : { makerWide, product })
        std::filesystem::create_directories(TKQPreferenceStore::fileFor(domain) / "inside");

    // The optional lets construction happen inside the no-throw assertion while the object stays
    // usable after it.
    std::optional<TKQUserPrefs> prefs;
    ASSERT_NO_THROW(prefs.emplace());
    EXPECT_EQ(prefs->darkMode.getValue(), TKQUserPrefs::DarkMode::automatic);
    EXPECT_EQ(prefs->uiScale.getValue(), 100);
    ASSERT_NO_THROW(prefs->uiScale.set(140));
    // The path is still a folder, so this second object cannot have read 140 from disk: within the
    // process a change outlives the object that made it, even when it could not be stored.
    EXPECT_EQ(TKQUserPrefs().uiScale.getValue(), 140);
    for (const auto& domain : { makerWide, product })
        EXPECT_TRUE(std::filesystem::is_directory(TKQPreferenceStore::fileFor(domain) / "inside")) << domain;
}

TEST_F(UserPrefs, SetWritesIntoTheDomainOfItsScopeAndTheNextPrefsReadIt)
{
    {
        // The inner block ends the first object before the files are inspected and the next one is
        // built.
        TKQUserPrefs prefs;
        prefs.darkMode.set(TKQUserPrefs::DarkMode::off);
        prefs.uiScale.set(140);
        prefs.language.set(TKQLanguage::Korean);
        EXPECT_EQ(prefs.uiScale.getValue(), 140);
    }
    EXPECT_EQ(stored(makerWide)["DarkMode"], 0);
    // Languages are stored by name rather than by number, unlike the other preferences.
    EXPECT_EQ(stored(makerWide)["Language"], "Korean");
    EXPECT_EQ(stored(product)["UIScale"], 140);
    // The scale belongs to the product domain alone; a copy here would be ignored on loading
    // anyway.
    EXPECT_FALSE(stored(makerWide).contains("UIScale"));

    const TKQUserPrefs next;
    EXPECT_EQ(next.darkMode.getCurrentValueName(), "Off");
    EXPECT_EQ(next.uiScale.getCurrentValueName(), "Extra Large (1.4x)");
    EXPECT_EQ(next.language.getCurrentValueName(), "Korean");
}

// A change while another instance holds the file's lock shows at once and reaches the file soon after
// the holder lets go: a timer on the message thread tries again while the editor is open, the editor's
// close tries once more, waiting about a second, and the plug-in instance, which outlives its editor,
// goes on trying. The file stays byte for byte while the holder has it.
TEST_F(UserPrefs, AChangeAHeldLockKeptOutIsStoredSoonAfterTheHolderLetsGo)
{
    // Each value picks the mechanism that has to deliver the change: the timer, the closing
    // attempt, or the retry kept by the instance.
    enum class LetsGo
    {
        whileTheEditorIsOpen,
        whileTheCloseWaits,
        afterTheClose,
    };
    const struct Row
    {
        const char* what;
        LetsGo when;
    } rows[] = {
        { "the holder lets go while the editor is open", LetsGo::whileTheEditorIsOpen },
        { "the holder lets go while the editor's close waits", LetsGo::whileTheCloseWaits },
        { "the holder lets go only after the close, which returns within its bound", LetsGo::afterTheClose },
    };
    // Timers need JUCE's message loop. It spans all rows, so it outlives every object in the loop
    // that may have a timer running.
    const juce::ScopedJuceInitialiser_GUI messageThread;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        // Stands in for the plug-in instance. Holding this pointer keeps the retry going after the
        // preferences are gone, which the last row relies on; it is declared first so that it is
        // destroyed last.
        const auto instance = TKQPreferenceRetry::shared();
        std::optional<TKQUserPrefs> prefs(std::in_place);
        const auto file = TKQPreferenceStore::fileFor(product);
        const HostileEntries::Entry before = HostileEntries::at(file);
        // Construction has already written the defaults, so the file exists with 100 before the
        // lock is taken and the snapshot above has something to compare with.
        ASSERT_EQ(stored(product)["UIScale"], 100);
        // Taken only now, since a lock held earlier would have kept the defaults out of the file
        // too.
        LockEntries::OtherHolder holder(FileUpdateLock::lockFileOf(file));
        ASSERT_TRUE(holder.locked);
        LockEntries::WatchedLockCalls calls;
        // Declared after the object it refers to, so the calls are put back before that object and
        // the holder are destroyed.
        const ScopedFileSystemCalls installed(calls);

        // The lock is held, so this cannot reach the file, yet the new value must be visible on
        // the next line.
        prefs->uiScale.set(200);
        EXPECT_EQ(prefs->uiScale.getCurrentValueName(), "XXL (2.0x)");
        // The change's own try and two of the retry's.
        ASSERT_TRUE(waitUntil([&calls] { return calls.tries >= 3; }));
        EXPECT_EQ(HostileEntries::at(file), before);

        // Reads the file itself rather than the preferences, which report 200 from the moment of
        // the change.
        const auto storedScale = [] { return stored(product)["UIScale"] == 200; };
        if (row.when == LetsGo::whileTheEditorIsOpen)
        {
            holder.letGo();
            EXPECT_TRUE(waitUntil(storedScale));
        }
        // The close below blocks this thread, so the release has to be handed over beforehand; the
        // test cannot call letGo() while it waits.
        if (row.when == LetsGo::whileTheCloseWaits)
            calls.holderToLetGo = &holder;
        const auto start = std::chrono::steady_clock::now();
        // Destroying the preferences is the editor's close. In the first row the value is already
        // stored by now; in the others this makes the final attempt.
        prefs.reset();
        // Generous: the close waits for the holder about a second.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);

        if (row.when == LetsGo::afterTheClose)
        {
            // The closing attempt gave up without touching the file, so whatever stores the value
            // after the release is the retry held by the instance.
            EXPECT_EQ(HostileEntries::at(file), before);
            holder.letGo();
            EXPECT_TRUE(waitUntil(storedScale));
        }
        // Checked without waiting: in the middle row nothing has polled since the close, so the
        // close itself must have stored the value before returning.
        EXPECT_TRUE(storedScale());
        EXPECT_EQ(TKQUserPrefs().uiScale.getValue(), 200);
    }
}

TEST_F(UserPrefs, KeysLabelsAndValueNamesByIdWhateverTheCurrentValue)
{
    struct Row
    {
        Prefs id;
        const char* key;
        const char* label;
        int value;
        const char* valueName;
    };
    // Naming a number does not correct it as loading does. DarkMode 5 reads "On" here, though a
    // stored 7 loads as Auto. Metering -1 counts as enabled, while DoubleClickKeyEntry 2 and
    // Granularity 3 take the name of 0. An unlisted scale is shown to one decimal: 175 gives 1.8x,
    // and -4 gives 0.0x without a minus sign. A language number out of range has an empty name.
    const Row rows[] = {
        { Prefs::AlwaysOpenAdvPane, "AlwaysOpenAdvPane", "Advanced Pane", 0, "Closed in New Instances" },
        { Prefs::AlwaysOpenAdvPane, "AlwaysOpenAdvPane", "Advanced Pane", 7, "Open in New Instances" },
        { Prefs::DarkMode, "DarkMode", "Dark Mode", 0, "Off" },
        { Prefs::DarkMode, "DarkMode", "Dark Mode", 2, "Auto" },
        { Prefs::DarkMode, "DarkMode", "Dark Mode", 5, "On" },
        { Prefs::Metering, "Metering", "Enable Metering", 0, "Disabled" },
        { Prefs::Metering, "Metering", "Enable Metering", -1, "Enabled" },
        { Prefs::DoubleClickKeyEntry, "DoubleClickKeyEntry", "Keyboard Focus", 1, "Double-Click" },
        { Prefs::DoubleClickKeyEntry, "DoubleClickKeyEntry", "Keyboard Focus", 2, "Single-Click" },
        { Prefs::Scrolling, "Scrolling", "Enable Scroll Input", 0, "Disabled" },
        { Prefs::Tooltips, "Tooltips", "Enable Tooltips", 1, "Enabled" },
        { Prefs::UIScale, "UIScale", "Window Size", 80, "Small (0.8x)" },
        { Prefs::UIScale, "UIScale", "Window Size", 100, "Standard (1.0x)" },
        { Prefs::UIScale, "UIScale", "Window Size", 120, "Large (1.2x)" },
        { Prefs::UIScale, "UIScale", "Window Size", 140, "Extra Large (1.4x)" },
        { Prefs::UIScale, "UIScale", "Window Size", 200, "XXL (2.0x)" },
        { Prefs::UIScale, "UIScale", "Window Size", 175, "Custom (1.8x)" },
        { Prefs::UIScale, "UIScale", "Window Size", -4, "Custom (0.0x)" },
        { Prefs::Language, "Language", "Language", 9, "ChineseTraditional" },
        { Prefs::Language, "Language", "Language", 13, "" },
        { Prefs::HoverMarkers, "HoverMarkers", "Enable Hover Markers", 0, "Disabled" },
        { Prefs::Granularity, "Granularity", "Control Granularity", 1, "Coarse" },
        { Prefs::Granularity, "Granularity", "Control Granularity", 3, "Standard" },
        { Prefs::GPUAcceleration, "GPUAcceleration", "GPU Acceleration", 1, "Enabled" },
        { Prefs::GPUAcceleration, "GPUAcceleration", "GPU Acceleration", 0, "Reduced" },
    };
    // Left at its defaults throughout, so the names can only follow from the number passed in.
    const TKQUserPrefs prefs;
    EXPECT_EQ(prefs.prefsById.size(), 11u);
    for (const Row& row : rows)
    {
        const TKQUserPrefs::PrefBase* pref = prefs.prefsById.at(row.id);
        EXPECT_EQ(pref->getKey(), row.key);
        EXPECT_EQ(pref->getLabel(), row.label) << row.key;
        EXPECT_EQ(pref->getValueName(row.value), row.valueName) << row.key << " " << row.value;
    }
    // The valid ids number eleven, and 11 is not among them; at() reports that by throwing, where
    // [] on a non-const map would add a null entry.
    EXPECT_THROW(prefs.prefsById.at(static_cast<Prefs>(11)), std::out_of_range);
}
} // namespace
